#include "routegen/progress.h"

#include "dos/console.h"
#include "dos/run_activity.h"
#include "routegen/state.h"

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

void StartProgressScreen() {
  NoteStep("clearing the screen");
  ScreenUpdate update;
  ClearScreen();
  SetForeground(kHeaderColour);
}

void ShowHeader() {
  NoteStep("showing the header");
  ScreenUpdate update;
  PrintLine(Join({"Processing ", NetworkName, " Nodelist File..."}));
  PrintLine("");
  SetForeground(kLabelColour);
}

// The zone value is not blanked first: a shorter zone leaves the tail of a
// longer one standing.
void ShowZone() {
  NoteStep("showing the zone");
  ScreenUpdate update;
  SetForeground(kLabelColour);
  PlaceCursor(kZoneRow, 1);
  PrintLine("Found Zone : ");
  PlaceCursor(kZoneRow, kValueColumn);
  SetForeground(kValueColour);
  PrintLine(Join({CurrentZone, ":"}));
}

void ShowHost() {
  NoteStep("showing the host");
  ScreenUpdate update;
  PlaceCursor(kHostRow, 1);
  SetForeground(kLabelColour);
  PrintLine("Found Host : ");
  PlaceCursor(kHostRow, kValueColumn);
  SetForeground(kValueColour);
  PrintLine(kHostField);
  PlaceCursor(kHostRow, kValueColumn);
  PrintLine(Join({CurrentZone, ":", CurrentNet, "\\"}));
}

void ShowCompletion() {
  NoteStep("showing the completion message");
  ScreenUpdate update;
  SetForeground(kCompletionColour);
  PlaceCursor(kCompletionRow, 1);
  PrintLine("Processing Completed!");
}

}  // namespace tarnvel
