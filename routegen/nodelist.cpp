#include <algorithm>
#include <string_view>

#include "dos/run/run_error.h"
#include "routegen/raise_sites.h"
#include "routegen/route_generator.h"

namespace tarnvel {
namespace {

constexpr std::size_t kHeadLength = 9;
constexpr std::size_t kFieldColumn = 6;

constexpr long kNodelistBaseLine = 2;
constexpr std::size_t kExtensionLength = 3;

}  // namespace

void RouteGenerator::FindNodelist() {
  Step step(dos_.activity, "searching for the nodelist");
  NoteConfigurationLine(step, kNodelistBaseLine, state_.NodelistBase);
  const Text pattern = Join({state_.NodelistBase, ".*"}, site::kNodelistPattern);
  nodelist_search_ = dos_.search.SearchDirectory(pattern, site::kSearchNodelist);
  state_.NodelistName = Normalise(nodelist_search_.found);
}

void RouteGenerator::OpenNodelist() {
  Step step(dos_.activity, "opening the nodelist");
  NoteConfigurationLine(step, kNodelistBaseLine, state_.NodelistBase);
  NoteWhyNoNodelist(step);
  state_.InputFileNumber = static_cast<std::int16_t>(dos_.open_files.NextFileNumber());
  // The search's pattern, for telling of the other files it matched.
  const Text pattern = state_.NodelistBase + ".*";
  state_.NodelistBase =
      Join({state_.NodelistBase, ".", Right(state_.NodelistName, 3, site::kNodelistExtension)},
           site::kNodelistName);
  const OpenFile& nodelist =
      dos_.input.OpenForReading(state_.NodelistBase, state_.InputFileNumber, site::kOpenNodelist);
  WarnOfSeveralNodelists(pattern, nodelist);
  summary_.nodelist = FileNamed(nodelist);
}

// The name opened is line 2, a dot and the last three characters of the name
// the search found, so an empty search or another length of extension gives
// a name that is rarely there. What the search saw comes first, then what
// the configuration shows of a slip behind it.
void RouteGenerator::NoteWhyNoNodelist(Step& step) {
  const ShownNames& names = dos_.names;
  const Text& found = state_.NodelistName;
  Text why;
  if (found.empty()) {
    if (old_route_list_ && nodelist_search_.WouldFind(old_route_list_->resolved)) {
      why = "the route list of line 4, " + names.Shown(old_route_list_->resolved) +
            ", deleted at the start of the run, was the nodelist: give the route list a name of "
            "its own";
    } else {
      why = nodelist_search_.FoundNothing(names);
    }
  } else {
    const std::size_t dot = found.rfind('.');
    const std::size_t length = dot == Text::npos ? 0 : found.size() - dot - 1;
    if (length == kExtensionLength) return;
    why = "the nodelist found, " + names.Shown(found) + ", has an extension of " +
          std::to_string(length) + (length == 1 ? " character" : " characters") +
          " where 3 are needed";
  }
  if (why.empty()) return;
  if (!configuration_slip_.empty()) why += "; " + configuration_slip_;
  step.NoteCause(why);
}

// The keyword may stand anywhere in the first 9 characters, so a comment such
// as ";ZONE,3" counts; the field is taken from column 6 all the same.
void RouteGenerator::ScanNodelist() {
  LineInput& input = dos_.input;
  const Step step(dos_.activity, "reading the nodelist");
  ScanTally tally;
  while (!input.AtEndOfFile(state_.InputFileNumber, site::kNodelistEndTest)) {
    input.ReadLine(state_.InputFileNumber, state_.CurrentLine, site::kReadNodelistLine);
    ++tally.lines;
    if (tally.lines <= 2) TallyNodediffLine(tally);
    TakeLineHead();
    const bool zone = Find(1, state_.LineHead, "ZONE,", site::kFindZoneKeyword) > 0;
    const bool host = Find(1, state_.LineHead, "HOST,", site::kFindHostKeyword) > 0;
    // A pointlist has Boss lines where a nodelist has Host lines; once a
    // host line is seen, that no longer matters.
    if (tally.host_lines == 0 && state_.LineHead.starts_with("BOSS,")) tally.boss_line = true;
    if (!zone && !host) continue;
    if (!state_.LineHead.starts_with(zone ? "ZONE," : "HOST,")) {
      WarnOfKeywordFurtherIn(tally, zone);
    }
    NormaliseInPlace(state_.CurrentLine);
    if (zone) {
      ExtractField(state_.CurrentZone);
      ShowZone();
    }
    if (host) {
      ++tally.host_lines;
      ExtractField(state_.CurrentNet);
      ShowHost();
      AppendRouteLine();
      TallyRouteLine(tally);
    }
  }
  WarnAtScanEnd(tally);
}

// The field from column 6 up to the first comma at or after it. A comma in
// column 6 itself leaves the target as it was; a line with no comma from
// column 6 on gives the rest of the line, so that a last field without a
// comma behind it still counts.
void RouteGenerator::ExtractField(Text& target) {
  const Text& line = state_.CurrentLine;
  if (line.size() < kFieldColumn) {
    target.clear();
    return;
  }
  const std::size_t from = kFieldColumn - 1;
  const std::size_t comma = line.find(',', from);
  if (comma == from) return;
  target.assign(line, from, comma == Text::npos ? Text::npos : comma - from);
}

// The first 9 characters of the line as normalised, taken without
// normalising the whole line: nearly every line is neither a zone nor a
// host line, and its other bytes are never looked at again.
void RouteGenerator::TakeLineHead() {
  const Text& line = state_.CurrentLine;
  const std::size_t first = line.find_first_not_of(' ');
  if (first == Text::npos) {
    state_.LineHead.clear();
    return;
  }
  const std::size_t end = line.find_last_not_of(' ') + 1;
  AssignCapitals(state_.LineHead,
                 std::string_view(line).substr(first, std::min(kHeadLength, end - first)));
}

}  // namespace tarnvel
