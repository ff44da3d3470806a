// What a run that goes on tells the sysop on standard error when it probably
// did not do what was meant: a name matched several host entries, the
// nodelist's base matched several files, a line counted as a zone or host
// line by a keyword further in, the nodelist gave no route line at all, or
// the route list lost lines to another program. None of it changes what the
// run does.

#include <algorithm>
#include <string>
#include <string_view>

#include "routegen/route_generator.h"

namespace tarnvel {
namespace {

// Lines named one by one before the rest are only counted; names likewise.
constexpr long kKeywordLinesNamed = 5;
constexpr std::size_t kOtherFilesNamed = 3;
// How much of a line is shown: enough to find it in the file.
constexpr std::size_t kLineStartShown = 40;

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

// Names and nodelist text as the diagnostic line shows names; host names as
// the host has them.
Text ShownLineStart(const RunActivity& activity, std::string_view line) {
  Text shown = "\"" + activity.Shown(line.substr(0, kLineStartShown));
  if (line.size() > kLineStartShown) shown += "...";
  return shown + "\"";
}

Text ShownFile(const RunActivity& activity, std::string_view dos_name, std::string_view host_path) {
  Text shown = activity.Shown(dos_name);
  if (host_path.empty()) return shown;
  return shown + " (" + Text(host_path) + ")";
}

}  // namespace

void RouteGenerator::WarnOfSeveralNodelists(const Text& pattern) {
  const FileTable::Matches& matches = dos_.files.table.LastSearchMatches();
  if (matches.others.empty()) return;
  Text what = "several files match " +
              ShownFile(dos_.activity, Normalise(pattern), matches.directory) + ": ";
  what += matches.taken;
  what += " is read, not ";
  const std::size_t named = std::min(matches.others.size(), kOtherFilesNamed);
  for (std::size_t i = 0; i < named; ++i) {
    if (i > 0) what += ", ";
    what += matches.others[i];
  }
  if (matches.others.size() > named) {
    what += " and " + std::to_string(matches.others.size() - named) + " more";
  }
  dos_.warnings.Note(what,
                     "the first file the directory lists is read, which need not be the newest: "
                     "keep only the nodelist to read there");
}

void RouteGenerator::WarnOfKeywordFurtherIn(ScanTally& tally, bool zone) {
  if (++tally.keyword_further_in > kKeywordLinesNamed) return;
  const std::string_view kind = zone ? "zone" : "host";
  Text what = "nodelist line " + std::to_string(tally.lines) + " " +
              ShownLineStart(dos_.activity, state_.CurrentLine) + " was taken as a " + Text(kind) +
              " line although it does not begin with " + (zone ? "Zone," : "Host,");
  dos_.warnings.Note(what,
                     "\"Zone,\" or \"Host,\" anywhere in the first 9 characters of a line makes "
                     "it one, and its number is taken from column 6");
}

void RouteGenerator::WarnAtScanEnd(const ScanTally& tally) {
  WarnOfNameClash();
  if (tally.keyword_further_in > kKeywordLinesNamed) {
    dos_.warnings.Note(std::to_string(tally.keyword_further_in - kKeywordLinesNamed) +
                           " more nodelist lines were taken as zone or host lines although they "
                           "do not begin with Zone, or Host,",
                       "only the first 5 are named");
  }
  if (tally.host_lines == 0) {
    WarnOfNoHostLine(tally);
  } else {
    WarnOfLineFeeds(tally);
    WarnOfLostRouteLines();
  }
}

// The route line just written ends in CR LF; a line feed before that end
// splits it for any program that reads the list line by line.
void RouteGenerator::TallyRouteLine(ScanTally& tally) const {
  const std::string_view body = std::string_view(line_buffer_).substr(0, line_buffer_.size() - 2);
  if (body.find('\n') == std::string_view::npos) return;
  if (tally.line_feed_lines++ == 0) tally.first_line_feed_at = tally.lines;
}

void RouteGenerator::WarnOfLineFeeds(const ScanTally& tally) {
  if (tally.line_feed_lines == 0) return;
  const bool one = tally.line_feed_lines == 1;
  dos_.warnings.Note(std::to_string(tally.line_feed_lines) +
                         (one ? " route line holds a line feed inside it, from nodelist line "
                              : " route lines hold a line feed inside them, the first from "
                                "nodelist line ") +
                         std::to_string(tally.first_line_feed_at),
                     "a program that reads the route list line by line sees more lines than "
                     "there are nets: give the nodelist CR LF line ends (unix2dos)");
}

// Host names that differ only in case or beyond the 8.3 form look the same
// to the run; where the exact name or its small letters is not among them,
// the directory's listing order chose. The first such name of the run is
// told: a sysop who renames its entries sees the next one on the next run.
void RouteGenerator::WarnOfNameClash() {
  const std::optional<NameClash>& clash = dos_.files.table.FirstNameClash();
  if (!clash) return;
  Text what = ShownFile(dos_.activity, clash->dos_name, {}) + " matches more than one entry of " +
              Text(clash->directory) + ": " + Text(clash->taken) + " is used, not ";
  const std::size_t named = std::min(clash->others.size(), kOtherFilesNamed);
  for (std::size_t i = 0; i < named; ++i) {
    if (i > 0) what += ", ";
    what += Text(clash->others[i]);
  }
  if (clash->others.size() > named) {
    what += " and " + std::to_string(clash->others.size() - named) + " more";
  }
  dos_.warnings.Note(what,
                     "they have the same DOS form, and the first one the folder lists is used, "
                     "which need not stay so: rename the others");
}

// The likely reason goes first: an archive by its signature (an ARC begins
// with the end-of-data mark and reads as empty), then an empty file, then
// LF line ends (a file of a few lines, the last holding line feeds), then a
// pointlist.
void RouteGenerator::WarnOfNoHostLine(const ScanTally& tally) {
  const OpenFile* nodelist = dos_.files.table.Find(state_.InputFileNumber);
  const Text what = "the nodelist " +
                    (nodelist ? ShownFile(dos_.activity, nodelist->resolved, nodelist->host_path)
                              : ShownFile(dos_.activity, state_.NodelistBase, {})) +
                    " has no host line, so no route list was written";
  Text hint;
  if (const std::string_view kind =
          ArchiveKind(dos_.files.input.FirstBytes(state_.InputFileNumber));
      !kind.empty()) {
    hint = "it is an archive (" + Text(kind) +
           " by its first bytes): unpack it, and keep archives away from the nodelist's base name";
  } else if (tally.lines == 0) {
    hint = "the file is empty";
  } else if (state_.CurrentLine.find('\n') != Text::npos) {
    hint = "it has LF line ends, so it was read as " + std::to_string(tally.lines) +
           (tally.lines == 1 ? " line" : " lines") + ": convert it with unix2dos";
  } else if (tally.boss_line) {
    hint = "it is a pointlist (Boss lines, no Host lines): line 2 should name the nodelist";
  } else {
    hint = "no line has \"Host,\" in its first 9 characters: check that line 2 names a nodelist";
  }
  dos_.warnings.Note(what, hint);
}

// The appends saw, at each open, whether the file still held this run's
// earlier lines; a change after the last append is not seen.
void RouteGenerator::WarnOfLostRouteLines() {
  const FileOutput& output = dos_.files.output;
  if (output.WritesKept() == output.WritesMade()) return;
  dos_.warnings.Note("the route list " + ShownFile(dos_.activity, output.WrittenFile(), {}) +
                         " lost lines during the run: it holds " +
                         std::to_string(output.WritesKept()) + " of the " +
                         std::to_string(output.WritesMade()) + " lines written",
                     "another program removed, cut or replaced it between two lines: run again "
                     "when nothing else writes it");
}

}  // namespace tarnvel
