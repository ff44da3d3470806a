#pragma once

// The program's own steps, as one object over the run-time of a run: it
// owns the state the steps share, and reaches the files, the console and
// the steps the run has open through the run-time it is given; each step
// opens a Step for what it does.
// MainSequence is the run, step by step; the steps are public for tests
// that run one of them on a state they set up.

#include <array>
#include <optional>
#include <string>

#include "dos/run_time.h"
#include "routegen/run_state.h"
#include "routegen/run_summary.h"

namespace tarnvel {

class RouteGenerator {
 public:
  explicit RouteGenerator(RunTime& dos) : dos_(dos) { summary_.names_in_utf8 = dos.names.utf8; }
  RouteGenerator(const RouteGenerator&) = delete;
  RouteGenerator& operator=(const RouteGenerator&) = delete;

  RunState& state() { return state_; }
  // What the run has done with its files so far.
  const RunSummary& summary() const { return summary_; }

  // The run, from the command line to the normal end.
  [[noreturn]] void MainSequence();

  // ConfigName := the first word of the command line, normalised.
  void ReadCommandLine();
  // The four lines of the configuration file into NetworkName,
  // NodelistBase, RouteSuffix and RouteListPath, each exactly as written.
  void ReadConfiguration();
  // Deletes the route list file of an earlier run, if the search finds one.
  // From the search on, the run holds the lock of the route list's
  // directory, so that two runs writing the same route list (a cron run and
  // one by hand) take turns rather than mix their lines.
  void RemoveOldRouteList();
  // NodelistName := the first file that NodelistBase + ".*" finds,
  // normalised.
  void FindNodelist();
  // Before the nodelist is opened: a cleared screen, the header colour set.
  void StartProgressScreen();
  // Opens NodelistBase + "." + the last three characters of NodelistName.
  void OpenNodelist();
  // Row 1: "Processing <network> Nodelist File...", then an empty row.
  void ShowHeader();
  // Reads the nodelist to its end; every host line is shown and appended.
  void ScanNodelist();
  // Row 3: the zone of the zone line just read.
  void ShowZone();
  // Row 4: zone and net of the host line just read.
  void ShowHost();
  // Appends "#" zone ":" net "/" suffix CR LF for the current host line.
  // The file is opened and closed twice and never held open between lines,
  // so all lines written so far are on disk at any moment.
  void AppendRouteLine();
  // Row 8: "Processing Completed!".
  void ShowCompletion();

 private:
  // Route lines of one kind: how many, and the nodelist line of the first.
  struct LineTally {
    long lines = 0;
    long first_at = 0;
    void Count(long at) {
      if (lines++ == 0) first_at = at;
    }
  };
  // What the scan met that a run which goes on should tell the sysop.
  struct ScanTally {
    long lines = 0;
    long host_lines = 0;
    long keyword_further_in = 0;
    bool boss_line = false;
    // Whether line 1 is a comment, and line 2 when it is a nodediff's
    // command after one.
    bool first_line_comment = false;
    Text nodediff_command;
    // Route lines that hold a line feed or an end-of-data mark before their
    // end, and those with an empty zone or net.
    LineTally line_feeds;
    LineTally marks;
    LineTally empty_numbers;
    bool empty_zone = false;
    bool empty_net = false;
  };

  // The first part of ReadConfiguration, a step of its own.
  void OpenConfiguration();
  // The first part of RemoveOldRouteList, a step of its own: whether the
  // search for the old route list, named name, finds one.
  bool FindOldRouteList(const Text& name);
  void ExtractField(Text& target);
  void TakeLineHead();
  void TallyNodediffLine(ScanTally& tally) const;
  void TallyRouteLine(ScanTally& tally) const;
  // The warnings, each where what it tells is known.
  void WarnOfByteOrderMark();
  void WarnOfSeveralNodelists(const Text& pattern, const OpenFile& nodelist);
  void WarnOfKeywordFurtherIn(ScanTally& tally, bool zone);
  void WarnAtScanEnd(const ScanTally& tally);
  void WarnOfNameClash();
  Text ShownNodelist();
  void WarnOfNoHostLine(const ScanTally& tally);
  void WarnOfNodediff(const ScanTally& tally);
  void WarnOfMarkBeforeTheEnd();
  void WarnOfOldRouteList(const ScanTally& tally);
  void WarnOfRouteListAsConfiguration();
  void WarnOfEmptyNumbers(const ScanTally& tally);
  void WarnOfMarksInRouteLines(const ScanTally& tally);
  void WarnOfLineFeeds(const ScanTally& tally);
  void WarnOfSuffix();
  void WarnOfRenamedRouteList();
  void WarnOfCutRouteListName();
  void WarnOfLostRouteLines();
  // The step uses the name of configuration line line, whose text is text:
  // the sysop is told which line it is and what is wrong with it.
  void NoteConfigurationLine(Step& step, long line, const Text& text);
  Text CauseOfConfigurationLine(long line, const Text& text) const;
  Text SlipOfConfiguration(std::string_view first_bytes) const;
  Text LineQuoted(long line, const Text& text) const;
  Text NodelistLineCause(long line, const Text& text) const;
  void NoteConfigurationName(Step& step);
  void NoteWhyNoNodelist(Step& step);
  // The cursor is placed inside the screen, or the step tells the sysop the
  // terminal's size and what the screen needs.
  void PlaceCursor(Step& step, int row, int column, RaiseSite site);
  // A file the run worked on, for the summary.
  RunFileName FileNamed(std::string_view resolved, std::string_view host_path) const;
  RunFileName FileNamed(const OpenFile& file) const;

  RunTime& dos_;
  RunState state_;
  RunSummary summary_;
  // A configuration text as normalised for its use. The route list's name
  // and the suffix are normalised at every append and do not change during
  // a run, so the result is made again only for a text that differs from
  // the last one.
  struct Normalised {
    const Text& Of(const Text& text);

    Text source;
    Text result;  // Normalise(source); both start empty, as Normalise("") is
  };

  // What the search for the nodelist saw, for telling why none was found or
  // that several were.
  SearchResult nodelist_search_;
  // The old route list deleted at the start of the run, if any: it may have
  // been the nodelist itself, or the configuration file.
  std::optional<Deletion> old_route_list_;
  // The configuration file as it was opened: the route list may be that
  // very file.
  struct OpenedFile {
    Text resolved;
    std::string host_path;
    HostInfo info;
  };
  OpenedFile configuration_;
  // What each of the four configuration lines tells of a wrong name, for
  // the text it was last worked out for.
  struct LineCause {
    std::optional<Text> text;
    Text cause;
  };
  std::array<LineCause, 4> line_causes_;
  // What the configuration as a whole shows of a file written another way
  // than the four values in order; empty for none.
  Text configuration_slip_;
  Normalised route_list_name_;
  Normalised route_suffix_;
  // The route line is made afresh for every line, in a buffer that keeps its
  // room, so that an append allocates nothing.
  Text line_buffer_;
};

}  // namespace tarnvel
