// What a run that goes on tells the sysop on standard error when it probably
// did not do what was meant: a configuration saved with a byte-order mark,
// a name that matched several host entries, the nodelist's base matching
// several files, a line counted as a zone or host line by a keyword further
// in, a nodelist that gave no route line at all, a nodediff read as the
// nodelist, or a stray end-of-data mark that cut the nodelist short. None of
// it changes what the run does.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "routegen/raise_sites.h"
#include "routegen/slip_warnings.h"
#include "routegen/warning_text.h"

namespace tarnvel {
namespace {

// Lines named one by one before the rest are only counted; names likewise.
constexpr long kKeywordLinesNamed = 5;
constexpr std::size_t kOtherFilesNamed = 3;
constexpr std::size_t kLongestNodediffCount = 5;

// Archives by the signatures their first bytes carry. A nodelist is plain
// text, so none of these begins one.
std::string_view ArchiveKind(std::string_view first) {
  const auto at = [&](std::size_t index) {
    return index < first.size() ? static_cast<unsigned char>(first[index]) : -1;
  };
  if (first.starts_with("PK\x03\x04") || first.starts_with("PK\x05\x06")) return "ZIP";
  if (first.starts_with("Rar!\x1A\x07")) return "RAR";
  if (first.starts_with("7z\xBC\xAF\x27\x1C")) return "7z";
  if (at(0) == 0x1F && at(1) == 0x8B) return "gzip";
  if (at(0) == 0x60 && at(1) == 0xEA) return "ARJ";
  if (first.size() >= 7 && first.substr(2, 2) == "-l" && first[6] == '-') return "LHA";
  // An ARC member header: the mark, then a method from 1 up.
  if (at(0) == 0x1A && at(1) >= 0x01 && at(1) <= 0x14) return "ARC";
  return {};
}

std::string_view HostName(std::string_view host_path) {
  return host_path.substr(host_path.rfind('/') + 1);
}

}  // namespace

void SlipWarnings::ConfigurationRead(const OpenFile& configuration) {
  configuration_ = {configuration.resolved, configuration.host_path, configuration.info};
  WarnOfByteOrderMark(run_.input.FirstBytes(configuration.number));
}

// An editor that saves "UTF-8 with BOM" puts the mark before line 1, and the
// line is taken as it stands.
void SlipWarnings::WarnOfByteOrderMark(std::string_view first_bytes) {
  if (!first_bytes.starts_with("\xEF\xBB\xBF")) return;
  run_.warnings.Note("the configuration file " +
                         ShownFile(run_.names, configuration_.resolved, configuration_.host_path) +
                         " begins with a UTF-8 byte-order mark (EF BB BF), which is then part of "
                         "the network's name",
                     "save the file without the mark, as plain text rather than \"UTF-8 with "
                     "BOM\"");
}

// The file read is the one the open took: the look-up of the name made from
// the search's find takes an entry of exactly that name first, which need
// not be the entry that the search met first.
void SlipWarnings::NodelistOpened(const Text& pattern, const SearchResult& search,
                                  const OpenFile& nodelist) {
  if (search.taken.empty()) return;
  const std::string_view read = HostName(nodelist.host_path);
  std::vector<std::string_view> others;
  if (search.taken != read) others.emplace_back(search.taken);
  for (const std::string& other : search.others) {
    if (other != read) others.emplace_back(other);
  }
  if (others.empty()) return;
  Text what = "several files match " +
              ShownFile(run_.names, Normalise(pattern), search.host_directory) + ": ";
  what += read;
  what += " is read, not ";
  const std::size_t named = std::min(others.size(), kOtherFilesNamed);
  for (std::size_t i = 0; i < named; ++i) {
    if (i > 0) what += ", ";
    what += others[i];
  }
  if (others.size() > named) what += " and " + std::to_string(others.size() - named) + " more";
  run_.warnings.Note(what,
                     "the first file the directory lists is read, which need not be the newest: "
                     "keep only the nodelist to read there");
}

void SlipWarnings::LineRead(const Text& line, const Text& head) {
  if (++tally_.lines <= 2) TallyNodediffLine(line);
  // A pointlist has Boss lines where a nodelist has Host lines; once a
  // host line is seen, that no longer matters.
  if (tally_.host_lines == 0 && head.starts_with("BOSS,")) tally_.boss_line = true;
}

void SlipWarnings::KeywordFurtherIn(const Text& line, bool zone) {
  if (++tally_.keyword_further_in > kKeywordLinesNamed) return;
  const std::string_view kind = zone ? "zone" : "host";
  Text what = "nodelist line " + std::to_string(tally_.lines) + " " +
              ShownLineStart(run_.names, line) + " was taken as a " + Text(kind) +
              " line although it does not begin with " + (zone ? "Zone," : "Host,");
  run_.warnings.Note(what,
                     "\"Zone,\" or \"Host,\" anywhere in the first 9 characters of a line makes "
                     "it one, and its number is taken from column 6");
}

// A nodediff begins with the first line of the nodelist it edits, a
// comment, and goes on with a command: A (add), C (copy) or D (delete) and a
// count of lines. Its added lines are nodelist lines, host lines among them.
void SlipWarnings::TallyNodediffLine(std::string_view line) {
  if (tally_.lines == 1) {
    tally_.first_line_comment = line.starts_with(';');
    return;
  }
  const std::size_t first = line.find_first_not_of(' ');
  if (!tally_.first_line_comment || first == std::string_view::npos) return;
  const std::string_view command = line.substr(first, line.find_last_not_of(' ') + 1 - first);
  const std::string_view count = command.substr(1);
  if (std::string_view("ACD").find(command[0]) == std::string_view::npos || count.empty() ||
      count.size() > kLongestNodediffCount ||
      count.find_first_not_of("0123456789") != std::string_view::npos) {
    return;
  }
  tally_.nodediff_command = command;
}

// The kinds that tell of the route lines written come after those that
// tell of what was read; a run without route lines has only the latter.
void SlipWarnings::ScanEnded(const std::optional<Deletion>& old_route_list) {
  WarnOfNameClash();
  if (tally_.keyword_further_in > kKeywordLinesNamed) {
    run_.warnings.Note(std::to_string(tally_.keyword_further_in - kKeywordLinesNamed) +
                           " more nodelist lines were taken as zone or host lines although they "
                           "do not begin with Zone, or Host,",
                       "only the first 5 are named");
  }
  if (tally_.host_lines == 0) WarnOfNoHostLine();
  WarnOfNodediff();
  WarnOfMarkBeforeTheEnd();
  WarnOfOldRouteList(old_route_list);
  WarnOfRouteListAsConfiguration(old_route_list);
  if (tally_.host_lines == 0) return;
  WarnOfEmptyNumbers();
  WarnOfMarksInRouteLines();
  WarnOfLineFeeds();
  WarnOfSuffix();
  WarnOfRenamedRouteList(old_route_list);
  WarnOfCutRouteListName();
  WarnOfLostRouteLines();
}

Text SlipWarnings::ShownNodelist() {
  const OpenFile* nodelist = run_.open_files.Find(state_.InputFileNumber);
  return nodelist ? ShownFile(run_.names, nodelist->resolved, nodelist->host_path)
                  : ShownFile(run_.names, state_.NodelistBase, {});
}

// Host names that differ only in case or beyond the 8.3 form look the same
// to the run; where the exact name or its small letters is not among them,
// the directory's listing order chose. The first such name of the run is
// told: a sysop who renames its entries sees the next one on the next run.
void SlipWarnings::WarnOfNameClash() {
  const std::optional<NameClash>& clash = run_.file_names.FirstNameClash();
  if (!clash) return;
  Text what = ShownFile(run_.names, clash->dos_name, {}) + " matches more than one entry of " +
              Text(clash->directory) + ": " + Text(clash->taken) + " is used, not ";
  const std::size_t named = std::min(clash->others.size(), kOtherFilesNamed);
  for (std::size_t i = 0; i < named; ++i) {
    if (i > 0) what += ", ";
    what += Text(clash->others[i]);
  }
  if (clash->others.size() > named) {
    what += " and " + std::to_string(clash->others.size() - named) + " more";
  }
  run_.warnings.Note(what,
                     "they have the same DOS form, and the first one the folder lists is used, "
                     "which need not stay so: rename the others");
}

// The likely reason goes first: an archive by its signature (an ARC begins
// with the end-of-data mark and reads as empty), then an empty file, then
// LF line ends (a file of a few lines, the last holding line feeds), then a
// pointlist.
void SlipWarnings::WarnOfNoHostLine() {
  const Text what =
      "the nodelist " + ShownNodelist() + " has no host line, so no route list was written";
  Text hint;
  if (const std::string_view kind = ArchiveKind(run_.input.FirstBytes(state_.InputFileNumber));
      !kind.empty()) {
    hint = "it is an archive (" + Text(kind) +
           " by its first bytes): unpack it, and keep archives away from the nodelist's base name";
  } else if (tally_.lines == 0) {
    hint = "the file is empty";
  } else if (state_.CurrentLine.find('\n') != Text::npos) {
    hint = "it has LF line ends, so it was read as " + Counted(tally_.lines, "line", "lines") +
           ": convert it with unix2dos";
  } else if (tally_.boss_line) {
    hint = "it is a pointlist (Boss lines, no Host lines): line 2 should name the nodelist";
  } else {
    hint = "no line has \"Host,\" in its first 9 characters: check that line 2 names a nodelist";
  }
  run_.warnings.Note(what, hint);
}

void SlipWarnings::WarnOfNodediff() {
  if (tally_.nodediff_command.empty()) return;
  run_.warnings.Note("the nodelist " + ShownNodelist() +
                         " looks like a nodediff: its first line is a comment and its second the "
                         "command \"" +
                         run_.names.Shown(tally_.nodediff_command) + "\"",
                     "apply it to the last nodelist first, with a nodelist processor, and read "
                     "the nodelist that gives");
}

// A mark in the middle of the file ends its data for every DOS program; the
// padding some leave after the mark at the end is no data. An archive's
// bytes are no text at all: the no-host-line warning names it.
void SlipWarnings::WarnOfMarkBeforeTheEnd() {
  LineInput& input = run_.input;
  if (!ArchiveKind(input.FirstBytes(state_.InputFileNumber)).empty()) return;
  const auto mark = input.DataAfterTheMark(state_.InputFileNumber, site::kNodelistEndTest);
  if (!mark) return;
  run_.warnings.Note("the data of the nodelist " + ShownNodelist() +
                         " end at an end-of-data mark (^Z) at offset " +
                         std::to_string(mark->offset) + ", in line " + std::to_string(mark->line) +
                         ", and the rest of the file (" +
                         Counted(mark->bytes_after, "byte", "bytes") + ") was not read",
                     "a ^Z ends a file for a DOS program: take the stray one out, or fetch the "
                     "nodelist again");
}

}  // namespace tarnvel
