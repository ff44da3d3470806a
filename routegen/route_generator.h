#pragma once

// The program's own steps, as one object over the run-time of a run: it
// owns the state the steps share, and reaches the files, the console and
// the record of what the run is doing through the run-time it is given.
// MainSequence is the run, step by step. The steps hand what they tell the
// sysop to the notes of the configuration and the warnings, what they show
// to the progress screen, and the route lines to their writer.

#include <optional>
#include <string_view>

#include "dos/run_time.h"
#include "routegen/configuration_notes.h"
#include "routegen/progress.h"
#include "routegen/route_line_writer.h"
#include "routegen/run_state.h"
#include "routegen/run_summary.h"
#include "routegen/slip_warnings.h"

namespace tarnvel {

class RouteGenerator {
 public:
  explicit RouteGenerator(RunTime& run) : run_(run) { summary_.names_in_utf8 = run.names.utf8; }
  RouteGenerator(const RouteGenerator&) = delete;
  RouteGenerator& operator=(const RouteGenerator&) = delete;

  // What the run has done with its files so far.
  const RunSummary& summary() const { return summary_; }

  // The run, from the command line to the normal end.
  [[noreturn]] void MainSequence();

 private:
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
  // Opens NodelistBase + "." + the last three characters of NodelistName.
  void OpenNodelist();
  // Reads the nodelist to its end; every host line is shown and appended.
  void ScanNodelist();
  // The first part of ReadConfiguration, a step of its own: the file, open.
  const OpenFile& OpenConfiguration();
  // The first part of RemoveOldRouteList, a step of its own: whether the
  // search for the old route list, named name, finds one.
  bool FindOldRouteList(const Text& name);
  void ExtractField(std::string_view line, Text& target);
  void TakeLineHead(std::string_view line);

  RunTime& run_;
  RunState state_;
  RunSummary summary_;
  // The old route list deleted at the start of the run, if any: it may have
  // been the nodelist itself, or the configuration file.
  std::optional<Deletion> old_route_list_;
  // What the search for the nodelist saw, for telling why none was found or
  // that several were.
  SearchResult nodelist_search_;
  // What a failed step tells of the configuration line behind its name.
  ConfigurationNotes notes_{run_.names, state_};
  // What a run that goes on tells the sysop of what it met.
  SlipWarnings warnings_{run_, state_};
  // What the run shows as it goes.
  ProgressScreen screen_{run_};
  RouteLineWriter route_lines_{run_, state_, notes_, summary_};
};

}  // namespace tarnvel
