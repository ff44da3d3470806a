#include "routegen/nodelist.h"

#include <algorithm>
#include <string_view>

#include "dos/file_service.h"
#include "dos/run_activity.h"
#include "dos/run_error.h"
#include "routegen/progress.h"
#include "routegen/route_list.h"
#include "routegen/state.h"

namespace tarnvel {
namespace {

constexpr std::size_t kHeadLength = 9;
constexpr std::size_t kFieldColumn = 6;

// The field from column 6 up to the first comma at or after it. A comma in
// column 6 itself leaves the target as it was; a line with no comma from
// column 6 on gives the rest of the line, so that a last field without a
// comma behind it still counts.
void ExtractField(Text& target) {
  if (CurrentLine.size() < kFieldColumn) {
    target.clear();
    return;
  }
  const std::size_t from = kFieldColumn - 1;
  const std::size_t comma = CurrentLine.find(',', from);
  if (comma == from) return;
  target.assign(CurrentLine, from, comma == Text::npos ? Text::npos : comma - from);
}

// The first 9 characters of the line as normalised, taken without
// normalising the whole line: nearly every line is neither a zone nor a
// host line, and its other bytes are never looked at again.
void TakeLineHead() {
  const std::size_t first = CurrentLine.find_first_not_of(' ');
  if (first == Text::npos) {
    LineHead.clear();
    return;
  }
  const std::size_t end = CurrentLine.find_last_not_of(' ') + 1;
  AssignCapitals(LineHead,
                 std::string_view(CurrentLine).substr(first, std::min(kHeadLength, end - first)));
}

}  // namespace

void FindNodelist() {
  NoteStep("searching for the nodelist");
  NodelistName = Normalise(SearchDirectory(Join({NodelistBase, ".*"})));
}

void OpenNodelist() {
  NoteStep("opening the nodelist");
  // After an empty search the name opened has no extension and is rarely
  // there; what the search passed over tells the sysop why.
  if (NodelistName.empty()) NoteHint(kFileNotFound, {LastSearchLookAlikes()});
  InputFileNumber = static_cast<std::int16_t>(NextFileNumber());
  NodelistBase = Join({NodelistBase, ".", Right(NodelistName, 3)});
  OpenForReading(NodelistBase, InputFileNumber);
}

// The keyword may stand anywhere in the first 9 characters, so a comment such
// as ";ZONE,3" counts; the field is taken from column 6 all the same.
void ScanNodelist() {
  NoteStep("reading the nodelist");
  while (!AtEndOfFile(InputFileNumber)) {
    ReadLine(InputFileNumber, CurrentLine);
    TakeLineHead();
    const bool zone = Find(1, LineHead, "ZONE,") > 0;
    const bool host = Find(1, LineHead, "HOST,") > 0;
    if (zone || host) NormaliseInPlace(CurrentLine);
    if (zone) {
      ExtractField(CurrentZone);
      ShowZone();
    }
    if (host) {
      ExtractField(CurrentNet);
      ShowHost();
      AppendRouteLine();
    }
    // Showing and appending are steps of their own; the scan goes on.
    if (zone || host) NoteStep("reading the nodelist");
  }
}

}  // namespace tarnvel
