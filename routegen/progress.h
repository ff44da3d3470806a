#pragma once

// The progress screen of a run: the header, the zone and host of the lines
// the scan takes, and the completion message, each a step of its own. A
// terminal smaller than the screen ends the run at the first place outside
// it, and the step tells the sysop how far the route list got.

#include "dos/run/text.h"
#include "dos/run_time.h"

namespace tarnvel {

class ProgressScreen {
 public:
  explicit ProgressScreen(RunTime& run) : run_(run) {}
  ProgressScreen(const ProgressScreen&) = delete;
  ProgressScreen& operator=(const ProgressScreen&) = delete;

  // Before the nodelist is opened: a cleared screen, the header colour set.
  void Start();
  // Row 1: "Processing <network> Nodelist File...", then an empty row.
  void ShowHeader(const Text& network);
  // Row 3: the zone of the zone line just read.
  void ShowZone(const Text& zone);
  // Row 4: zone and net of the host line just read.
  void ShowHost(const Text& zone, const Text& net);
  // Row 8: "Processing Completed!".
  void ShowCompletion();

 private:
  // The cursor is placed inside the screen, or the step tells the sysop the
  // terminal's size and what the screen needs.
  void PlaceCursor(Step& step, int row, int column, RaiseSite site);
  // What the step tells when the terminal has no row or no column for row.
  void NoteScreenTooSmall(Step& step, int row);

  RunTime& run_;
  // The value shown for every host line, in a text that keeps its room.
  Text host_value_;
};

}  // namespace tarnvel
