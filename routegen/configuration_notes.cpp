#include "routegen/configuration_notes.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace tarnvel {
namespace {

constexpr std::size_t kQuoted = 40;
constexpr long kNodelistBaseLine = 2;
constexpr std::size_t kExtensionLength = 3;

// What a configuration file holds, told with a file written another way.
constexpr std::string_view kFourLines =
    "a configuration file is the four values alone, in this order: network name, nodelist "
    "base, route suffix, route list";

// A nodelist's lines: fields between commas, and comments whose flag
// (;A to all, ;S to sysops, ;U, ;F, ;E) stands alone or before a blank.
bool IsNodelistLine(std::string_view text) {
  if (text.find(',') != std::string_view::npos) return true;
  return text.size() >= 2 && text[0] == ';' &&
         std::string_view("ASUFE").find(text[1]) != std::string_view::npos &&
         (text.size() == 2 || text[2] == ' ');
}

// A line meant as a comment, as other programs' configurations have them.
bool IsComment(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  return first != std::string_view::npos && (text[first] == ';' || text[first] == '#');
}

// "NODELIST=d:\net\nodelist", "Network name = Fido": a name of letters,
// digits, blanks, dots, dashes and underscores before the first "=".
bool IsKeyValue(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return false;
  bool letter = false;
  for (char c : text.substr(0, equals)) {
    const bool is_letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    letter = letter || is_letter;
    if (!is_letter && !(c >= '0' && c <= '9') &&
        std::string_view(" ._-").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return letter;
}

// A DOS path where a name or the suffix should stand.
bool IsPath(std::string_view text) {
  const std::size_t first = std::min(text.find_first_not_of(' '), text.size());
  text.remove_prefix(first);
  return text.find('\\') != std::string_view::npos || (text.size() >= 2 && text[1] == ':');
}

// The extension of a name's last component, "" for none.
std::string_view ExtensionOf(std::string_view name) {
  const std::string_view last = name.substr(std::min(name.find_last_of("\\/:") + 1, name.size()));
  const std::size_t dot = last.find('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return last.substr(dot + 1);
}

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// What the day-numbered nodelists of the networks carry: NODELIST.214.
bool IsDayNumber(std::string_view extension) {
  return !extension.empty() && extension.find_first_not_of("0123456789") == std::string_view::npos;
}

// UTF-16 by its byte-order mark, or by the zero byte beside each ASCII
// character of the network's name. Its zero bytes are dropped as the lines
// are read, so only the first bytes show it.
bool IsUtf16(std::string_view first) {
  if (first.starts_with("\xFF\xFE") || first.starts_with("\xFE\xFF")) return true;
  if (first.size() < 4) return false;
  return (first[0] != '\0' && first[1] == '\0' && first[3] == '\0') ||
         (first[0] == '\0' && first[1] != '\0' && first[2] == '\0');
}

}  // namespace

// The name is the first word of the command line: an option word given
// with others or misspelt, and a name with a blank, end up here.
void ConfigurationNotes::NoteName(Step& step, const Text& command_line) const {
  const Text& name = state_.ConfigName;
  if (name.starts_with('-')) {
    step.NoteCause(names_.Shown(name) +
                   " is taken as a configuration file: the options are -V, --version, -h and "
                   "--help, each alone; a file of that name is given as ./" +
                   names_.Shown(name));
  } else if (Normalise(command_line).size() > name.size()) {
    step.NoteCause("the name ends at the first blank; the rest of the command line is ignored");
  }
}

// Line 4 is noted at every route line: what it says of its text is made
// again only when the text differs from the last one of that line.
void ConfigurationNotes::NoteLine(Step& step, long line, const Text& text) {
  step.NoteOrigin(line, state_.ConfigName);
  LineCause& known = line_causes_[static_cast<std::size_t>(line - 1)];
  if (!known.text || *known.text != text) {
    known.text = text;
    known.cause = CauseOfLine(line, text);
  }
  if (!known.cause.empty()) step.NoteCause(known.cause);
}

void ConfigurationNotes::FindSlip(std::string_view first_bytes) { slip_ = SlipOf(first_bytes); }

// What the whole configuration shows of a file written another way than
// the four values in order: a UTF-16 file, a nodelist, comments, key=value
// lines, a path where a name goes, lines 2 and 4 swapped. Empty when it
// shows nothing.
Text ConfigurationNotes::SlipOf(std::string_view first_bytes) const {
  if (IsUtf16(first_bytes)) {
    return names_.Shown(state_.ConfigName) +
           " is UTF-16 text: save it as plain text with CR LF line ends";
  }
  const std::array<const Text*, 4> lines = {&state_.NetworkName, &state_.NodelistBase,
                                            &state_.RouteSuffix, &state_.RouteListPath};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsNodelistLine(*lines[i])) return NodelistLineCause(static_cast<long>(i + 1), *lines[i]);
  }
  const auto slip = [&](std::size_t i, std::string_view what) {
    return LineQuoted(static_cast<long>(i + 1), *lines[i]) + ", " + Text(what) + ": " +
           Text(kFourLines);
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsComment(*lines[i])) return slip(i, "a comment");
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsKeyValue(*lines[i])) return slip(i, "a key=value line");
  }
  if (IsPath(state_.NetworkName)) return slip(0, "a path where the network name goes");
  if (IsPath(state_.RouteSuffix)) return slip(2, "a path where the route suffix goes");
  // A nodelist's base given with an extension is its own slip; a name like
  // ROUTES.LST there, beside a line 4 without one, is the route list.
  const std::string_view extension = ExtensionOf(state_.NodelistBase);
  if (!extension.empty() && !IsDayNumber(extension) && !HasWildcard(extension) &&
      ExtensionOf(state_.RouteListPath).empty()) {
    return "line 2 has an extension and line 4 none, as if the two were swapped: " +
           Text(kFourLines);
  }
  return {};
}

// 'line 4 is "Host,101,Mainz"', the line cut to a length that still finds
// it in the file.
Text ConfigurationNotes::LineQuoted(long line, const Text& text) const {
  return "line " + std::to_string(line) + " is \"" + names_.Shown(text.substr(0, kQuoted)) +
         (text.size() > kQuoted ? "...\"" : "\"");
}

Text ConfigurationNotes::NodelistLineCause(long line, const Text& text) const {
  return LineQuoted(line, text) + ", a nodelist line: " + names_.Shown(state_.ConfigName) +
         " is probably a nodelist, not a configuration file";
}

// What a configuration line's text tells of why the name in it is wrong;
// empty when it tells nothing. What the whole file shows comes first: a
// line out of place is the slip, not the name it gives.
Text ConfigurationNotes::CauseOfLine(long line, const Text& text) const {
  if (IsNodelistLine(text)) return NodelistLineCause(line, text);
  if (!slip_.empty()) return slip_;
  if (text.empty()) return "the line is empty";
  if (text.back() == ' ' || text.back() == '\t') {
    return Text("the line ends with a ") + (text.back() == ' ' ? "blank" : "tab") +
           ", which is taken as part of the name";
  }
  // The search adds ".*" to line 2 itself.
  if (line == kNodelistBaseLine && (!ExtensionOf(text).empty() || HasWildcard(text))) {
    return "line 2 gives the nodelist's base, without an extension or a wildcard: the search "
           "adds .*";
  }
  return {};
}

// The name opened is line 2, a dot and the last three characters of the name
// the search found, so an empty search or another length of extension gives
// a name that is rarely there. What the search saw comes first, then what
// the configuration shows of a slip behind it.
void ConfigurationNotes::NoteWhyNoNodelist(Step& step, const SearchResult& search,
                                           const std::optional<Deletion>& old_route_list) const {
  const Text& found = state_.NodelistName;
  Text why;
  if (found.empty()) {
    if (old_route_list && search.WouldFind(old_route_list->resolved)) {
      why = "the route list of line 4, " + names_.Shown(old_route_list->resolved) +
            ", deleted at the start of the run, was the nodelist: give the route list a name of "
            "its own";
    } else {
      why = search.FoundNothing(names_);
    }
  } else {
    const std::size_t dot = found.rfind('.');
    const std::size_t length = dot == Text::npos ? 0 : found.size() - dot - 1;
    if (length == kExtensionLength) return;
    why = "the nodelist found, " + names_.Shown(found) + ", has an extension of " +
          std::to_string(length) + (length == 1 ? " character" : " characters") +
          " where 3 are needed";
  }
  if (why.empty()) return;
  if (!slip_.empty()) why += "; " + slip_;
  step.NoteCause(why);
}

}  // namespace tarnvel
