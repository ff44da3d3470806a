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

}  // namespace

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
  console.PlaceCursor(kZoneRow, 1, site::kZoneLabelPlace);
  console.PrintLine("Found Zone : ");
  console.PlaceCursor(kZoneRow, kValueColumn, site::kZoneValuePlace);
  console.SetForeground(kValueColour, site::kZoneValueColour);
  console.PrintLine(Join({state_.CurrentZone, ":"}, site::kZoneText));
}

void RouteGenerator::ShowHost() {
  dos_.activity.NoteStep("showing the host");
  Console& console = dos_.console;
  ScreenUpdate update(console);
  console.PlaceCursor(kHostRow, 1, site::kHostLabelPlace);
  console.SetForeground(kLabelColour, site::kHostLabelColour);
  console.PrintLine("Found Host : ");
  console.PlaceCursor(kHostRow, kValueColumn, site::kHostFieldPlace);
  console.SetForeground(kValueColour, site::kHostValueColour);
  console.PrintLine(kHostField);
  console.PlaceCursor(kHostRow, kValueColumn, site::kHostValuePlace);
  console.PrintLine(Join({state_.CurrentZone, ":", state_.CurrentNet, "\\"}, site::kHostText));
}

void RouteGenerator::ShowCompletion() {
  dos_.activity.NoteStep("showing the completion message");
  Console& console = dos_.console;
  ScreenUpdate update(console);
  console.SetForeground(kCompletionColour, site::kCompletionColour);
  console.PlaceCursor(kCompletionRow, 1, site::kCompletionPlace);
  console.PrintLine("Processing Completed!");
}

}  // namespace tarnvel
