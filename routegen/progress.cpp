#include <string>

#include "dos/run/run_error.h"
#include "routegen/raise_sites.h"
#include "routegen/route_generator.h"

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
// completion message, and there is one only when a host line was met.
void RouteGenerator::PlaceCursor(int row, int column, RaiseSite site) {
  Console& console = dos_.console;
  const Screen& screen = console.screen();
  if (row > screen.Rows() || column > screen.Columns()) {
    const long written = dos_.files.output.Written().made();
    std::string_view route_list = "; the route list is not complete";
    if (written == 0) {
      route_list = row == kCompletionRow
                       ? "; the nodelist has no host line, so no route list was written"
                       : "; no route line was written yet";
    } else if (row == kCompletionRow) {
      route_list = "; the route list itself is complete";
    }
    dos_.activity.NoteHint(
        kIllegalFunctionCall,
        {"the terminal has ", std::to_string(screen.Columns()), " columns and ",
         std::to_string(screen.Rows()), " rows, and the screen needs ",
         std::to_string(kScreenColumns), " by ", std::to_string(kScreenRows), route_list});
  }
  console.PlaceCursor(row, column, site);
}

void RouteGenerator::StartProgressScreen() {
  dos_.activity.NoteStep("clearing the screen");
  Console& console = dos_.console;
  ScreenUpdate update(console);
  console.ClearScreen();
  console.SetForeground(kHeaderColour, site::kHeaderColour);
}

void RouteGenerator::ShowHeader() {
  dos_.activity.NoteStep("showing the header");
  Console& console = dos_.console;
  ScreenUpdate update(console);
  console.PrintLine(
      Join({"Processing ", state_.NetworkName, " Nodelist File..."}, site::kHeaderText));
  console.PrintLine("");
  console.SetForeground(kLabelColour, site::kLabelColour);
}

// The zone value is not blanked first: a shorter zone leaves the tail of a
// longer one standing.
void RouteGenerator::ShowZone() {
  dos_.activity.NoteStep("showing the zone");
  Console& console = dos_.console;
  ScreenUpdate update(console);
  console.SetForeground(kLabelColour, site::kZoneLabelColour);
  PlaceCursor(kZoneRow, 1, site::kZoneLabelPlace);
  console.PrintLine("Found Zone : ");
  PlaceCursor(kZoneRow, kValueColumn, site::kZoneValuePlace);
  console.SetForeground(kValueColour, site::kZoneValueColour);
  console.PrintLine(Join({state_.CurrentZone, ":"}, site::kZoneText));
}

void RouteGenerator::ShowHost() {
  dos_.activity.NoteStep("showing the host");
  Console& console = dos_.console;
  ScreenUpdate update(console);
  PlaceCursor(kHostRow, 1, site::kHostLabelPlace);
  console.SetForeground(kLabelColour, site::kHostLabelColour);
  console.PrintLine("Found Host : ");
  PlaceCursor(kHostRow, kValueColumn, site::kHostFieldPlace);
  console.SetForeground(kValueColour, site::kHostValueColour);
  console.PrintLine(kHostField);
  PlaceCursor(kHostRow, kValueColumn, site::kHostValuePlace);
  console.PrintLine(Join({state_.CurrentZone, ":", state_.CurrentNet, "\\"}, site::kHostText));
}

void RouteGenerator::ShowCompletion() {
  dos_.activity.NoteStep("showing the completion message");
  Console& console = dos_.console;
  ScreenUpdate update(console);
  console.SetForeground(kCompletionColour, site::kCompletionColour);
  PlaceCursor(kCompletionRow, 1, site::kCompletionPlace);
  console.PrintLine("Processing Completed!");
}

}  // namespace tarnvel
