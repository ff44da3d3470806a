#include "routegen/progress.h"

#include <string>

#include "dos/run/run_error.h"
#include "routegen/raise_sites.h"

namespace tarnvel {
namespace {

enum Colour {
  kCompletionColour = 10,
  kHeaderColour = 11,
  kLabelColour = 12,
  kValueColour = 15,
};

constexpr int kZoneRow = 3;
constexpr int kHostRow = 4;
constexpr int kCompletionRow = 8;
constexpr int kValueColumn = 15;
// The host value field is blanked before each value, so a shorter net leaves
// nothing of a longer one within it.
constexpr std::string_view kHostField = "                        ";

constexpr int kScreenColumns = kValueColumn;
constexpr int kScreenRows = kCompletionRow;

}  // namespace

// A terminal smaller than the screen (a split pane) ends the run at the
// first place outside it; the route list is complete only when that is the
// completion message, and there is one only when a host line was met. The
// cursor is placed three times for every host line: taken into each step.
[[gnu::always_inline]] inline void ProgressScreen::PlaceCursor(Step& step, int row, int column,
                                                               RaiseSite site) {
  Console& console = run_.console;
  const Screen& screen = console.screen();
  if (row > screen.Rows() || column > screen.Columns()) NoteScreenTooSmall(step, row);
  console.PlaceCursor(row, column, site);
}

// Kept out of line: it is told once in a run at most, and the cursor is
// placed three times for every host line.
[[gnu::noinline]] void ProgressScreen::NoteScreenTooSmall(Step& step, int row) {
  const Screen& screen = run_.console.screen();
  const long written = run_.output.Written().made();
  std::string_view route_list = "; the route list is not complete";
  if (written == 0) {
    route_list = row == kCompletionRow
                     ? "; the nodelist has no host line, so no route list was written"
                     : "; no route line was written yet";
  } else if (row == kCompletionRow) {
    route_list = "; the route list itself is complete";
  }
  step.NoteHint(
      kIllegalFunctionCall,
      HintText({"the terminal has ", std::to_string(screen.Columns()), " columns and ",
                std::to_string(screen.Rows()), " rows, and the screen needs ",
                std::to_string(kScreenColumns), " by ", std::to_string(kScreenRows), route_list}));
}

void ProgressScreen::Start() {
  const Step step(run_.activity, "clearing the screen");
  Console& console = run_.console;
  ScreenUpdate update(console);
  console.ClearScreen();
  console.SetForeground(kHeaderColour, site::kHeaderColour);
}

void ProgressScreen::ShowHeader(const Text& network) {
  const Step step(run_.activity, "showing the header");
  Console& console = run_.console;
  ScreenUpdate update(console);
  console.PrintLine(Join({"Processing ", network, " Nodelist File..."}, site::kHeaderText));
  console.PrintFixedLine("");
  console.SetForeground(kLabelColour, site::kLabelColour);
}

// The zone value is not blanked first: a shorter zone leaves the tail of a
// longer one standing.
void ProgressScreen::ShowZone(const Text& zone) {
  Step step(run_.activity, "showing the zone");
  Console& console = run_.console;
  ScreenUpdate update(console);
  console.SetForeground(kLabelColour, site::kZoneLabelColour);
  PlaceCursor(step, kZoneRow, 1, site::kZoneLabelPlace);
  console.PrintFixedLine("Found Zone : ");
  PlaceCursor(step, kZoneRow, kValueColumn, site::kZoneValuePlace);
  console.SetForeground(kValueColour, site::kZoneValueColour);
  console.PrintLine(Join({zone, ":"}, site::kZoneText));
}

void ProgressScreen::ShowHost(const Text& zone, const Text& net) {
  Step step(run_.activity, "showing the host");
  Console& console = run_.console;
  ScreenUpdate update(console);
  PlaceCursor(step, kHostRow, 1, site::kHostLabelPlace);
  console.SetForeground(kLabelColour, site::kHostLabelColour);
  console.PrintFixedLine("Found Host : ");
  PlaceCursor(step, kHostRow, kValueColumn, site::kHostFieldPlace);
  console.SetForeground(kValueColour, site::kHostValueColour);
  console.PrintFixedLine(kHostField);
  PlaceCursor(step, kHostRow, kValueColumn, site::kHostValuePlace);
  JoinInto(host_value_, {zone, ":", net, "\\"}, site::kHostText);
  console.PrintLine(host_value_);
}

void ProgressScreen::ShowCompletion() {
  Step step(run_.activity, "showing the completion message");
  Console& console = run_.console;
  ScreenUpdate update(console);
  console.SetForeground(kCompletionColour, site::kCompletionColour);
  PlaceCursor(step, kCompletionRow, 1, site::kCompletionPlace);
  console.PrintFixedLine("Processing Completed!");
}

}  // namespace tarnvel
