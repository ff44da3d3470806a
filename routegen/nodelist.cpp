#include <string_view>

#include "dos/run/run_error.h"
#include "routegen/raise_sites.h"
#include "routegen/route_generator.h"

namespace tarnvel {
namespace {

constexpr std::size_t kHeadLength = 9;
constexpr std::size_t kFieldColumn = 6;

constexpr long kNodelistBaseLine = 2;

}  // namespace

void RouteGenerator::FindNodelist() {
  Step step(run_.activity, "searching for the nodelist");
  notes_.NoteLine(step, kNodelistBaseLine, state_.NodelistBase);
  const Text pattern = Join({state_.NodelistBase, ".*"}, site::kNodelistPattern);
  nodelist_search_ = run_.search.SearchDirectory(pattern, site::kSearchNodelist);
  state_.NodelistName = Normalise(nodelist_search_.found);
}

void RouteGenerator::OpenNodelist() {
  Step step(run_.activity, "opening the nodelist");
  notes_.NoteLine(step, kNodelistBaseLine, state_.NodelistBase);
  notes_.NoteWhyNoNodelist(step, nodelist_search_, old_route_list_);
  state_.InputFileNumber = static_cast<std::int16_t>(run_.open_files.NextFileNumber());
  // The search's pattern, for telling of the other files it matched.
  const Text pattern = state_.NodelistBase + ".*";
  state_.NodelistBase =
      Join({state_.NodelistBase, ".", Right(state_.NodelistName, 3, site::kNodelistExtension)},
           site::kNodelistName);
  const OpenFile& nodelist =
      run_.input.OpenForReading(state_.NodelistBase, state_.InputFileNumber, site::kOpenNodelist);
  warnings_.NodelistOpened(pattern, nodelist_search_, nodelist);
  summary_.nodelist = FileNamed(run_.names, nodelist);
}

// The keyword may stand anywhere in the first 9 characters, so a comment such
// as ";ZONE,3" counts; the field is taken from column 6 all the same.
void RouteGenerator::ScanNodelist() {
  LineInput& input = run_.input;
  const Step step(run_.activity, "reading the nodelist");
  while (!input.AtEndOfFile(state_.InputFileNumber, site::kNodelistEndTest)) {
    input.ReadLine(state_.InputFileNumber, state_.CurrentLine, site::kReadNodelistLine);
    const std::string_view line = WithoutBlanks(state_.CurrentLine);
    TakeLineHead(line);
    warnings_.LineRead(state_.CurrentLine, state_.LineHead);
    const bool zone = Find(1, state_.LineHead, "ZONE,", site::kFindZoneKeyword) > 0;
    const bool host = Find(1, state_.LineHead, "HOST,", site::kFindHostKeyword) > 0;
    if (!zone && !host) continue;
    if (!state_.LineHead.starts_with(zone ? "ZONE," : "HOST,")) {
      warnings_.KeywordFurtherIn(state_.CurrentLine, zone);
    }
    if (zone) {
      ExtractField(line, state_.CurrentZone);
      screen_.ShowZone(state_.CurrentZone);
    }
    if (host) {
      ExtractField(line, state_.CurrentNet);
      screen_.ShowHost(state_.CurrentZone, state_.CurrentNet);
      route_lines_.Append(state_.CurrentZone, state_.CurrentNet);
      warnings_.RouteLineAppended(route_lines_.line(), state_.CurrentZone, state_.CurrentNet);
    }
  }
  {
    const Step look(run_.activity, "looking at the route list after its last line");
    run_.output.LookAtLastWrite();
  }
  warnings_.ScanEnded(old_route_list_);
}

// The field of the line as normalised (line is the line without its blanks)
// from column 6 up to the first comma at or after it. A comma in column 6
// itself leaves the target as it was; a line with no comma from column 6 on
// gives the rest of the line, so that a last field without a comma behind it
// still counts. Only the field is put in capitals: the rest of the line is
// never looked at again.
void RouteGenerator::ExtractField(std::string_view line, Text& target) {
  if (line.size() < kFieldColumn) {
    target.clear();
    return;
  }
  const std::size_t from = kFieldColumn - 1;
  // A zone or a net is a few digits: the comma after it is looked for byte
  // by byte rather than searched for through the rest of the line.
  std::size_t comma = from;
  while (comma < line.size() && line[comma] != ',') ++comma;
  if (comma == from) return;
  AssignCapitals(target, line.substr(from, comma - from));
}

// The first 9 characters of the line as normalised (line is the line
// without its blanks), taken without normalising the whole line: nearly
// every line is neither a zone nor a host line, and its other bytes are
// never looked at again.
void RouteGenerator::TakeLineHead(std::string_view line) {
  AssignCapitals(state_.LineHead, line.substr(0, kHeadLength));
}

}  // namespace tarnvel
