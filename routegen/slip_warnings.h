#pragma once

// What a run that goes on tells the sysop on standard error when it
// probably did not do what was meant. The steps tell it what they meet as
// they go; it keeps the tally of the scan and the configuration file as it
// was opened, and notes each warning in the run's warnings where what it
// tells is known: of the configuration once read, of the nodelist once open,
// of a line as it is read, and of the rest at the end of the scan.
// warnings.cpp tells of what the run read, route_list_warnings.cpp of the
// route list it wrote. None of it changes what the run does.

#include <optional>
#include <string>
#include <string_view>

#include "dos/run/text.h"
#include "dos/run_time.h"
#include "routegen/run_state.h"

namespace tarnvel {

class SlipWarnings {
 public:
  // The nodelist, the route list's texts and the configuration's name are
  // taken from state as the steps leave it.
  SlipWarnings(RunTime& run, const RunState& state) : run_(run), state_(state) {}
  SlipWarnings(const SlipWarnings&) = delete;
  SlipWarnings& operator=(const SlipWarnings&) = delete;

  // The configuration file is read, and still open.
  void ConfigurationRead(const OpenFile& configuration);
  // The nodelist is open, found by the search for pattern.
  void NodelistOpened(const Text& pattern, const SearchResult& search, const OpenFile& nodelist);
  // A nodelist line is read; head is its first 9 characters as normalised.
  void LineRead(const Text& line, const Text& head);
  // The line just read, as read, is taken as a zone or a host line by a
  // keyword that does not begin it.
  void KeywordFurtherIn(const Text& line, bool zone);
  // The route line, with its CR LF, is appended for the host line just read,
  // of zone and net.
  void RouteLineAppended(std::string_view route_line, const Text& zone, const Text& net);
  // The nodelist is read to its end, and still open; old_route_list is what
  // the start of the run deleted.
  void ScanEnded(const std::optional<Deletion>& old_route_list);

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
  // The configuration file as it was opened: the route list may be that
  // very file.
  struct OpenedFile {
    Text resolved;
    std::string host_path;
    HostInfo info;
  };
  void TallyNodediffLine(std::string_view line);
  void WarnOfByteOrderMark(std::string_view first_bytes);
  void WarnOfNameClash();
  Text ShownNodelist();
  void WarnOfNoHostLine();
  void WarnOfNodediff();
  void WarnOfMarkBeforeTheEnd();
  void WarnOfOldRouteList(const std::optional<Deletion>& deletion);
  void WarnOfRouteListAsConfiguration(const std::optional<Deletion>& deletion);
  void WarnOfEmptyNumbers();
  void WarnOfMarksInRouteLines();
  void WarnOfLineFeeds();
  void WarnOfSuffix();
  void WarnOfRenamedRouteList(const std::optional<Deletion>& deletion);
  void WarnOfCutRouteListName();
  void WarnOfLostRouteLines();

  RunTime& run_;
  const RunState& state_;
  ScanTally tally_;
  OpenedFile configuration_;
};

}  // namespace tarnvel
