// What a run that goes on tells the sysop on standard error when the route
// list it wrote is probably not what was meant: the old route list was a
// symbolic link, another name or the configuration file itself, the route
// lines hold an empty number, a mark, a line feed or a suffix that looks
// like a slip, the name was cut to 8.3, or lines were lost to another
// program. None of it changes what the run does.

#include <algorithm>
#include <string>
#include <string_view>

#include "routegen/slip_warnings.h"
#include "routegen/warning_text.h"

namespace tarnvel {
namespace {

constexpr std::size_t kLongestBase = 8;
constexpr std::size_t kLongestExtension = 3;

std::string_view HostName(std::string_view host_path) {
  return host_path.substr(host_path.rfind('/') + 1);
}

// ", from nodelist line 4" for one line, ", the first from ..." for more.
Text FirstFrom(long lines, long first_at) {
  return Text(lines == 1 ? ", from" : ", the first from") + " nodelist line " +
         std::to_string(first_at);
}

}  // namespace

// The route line just written ends in CR LF; a line feed or a mark before
// that end, or an empty number, is a surprise for whoever reads the list.
void SlipWarnings::RouteLineAppended(std::string_view route_line, const Text& zone,
                                     const Text& net) {
  ++tally_.host_lines;
  const std::string_view body = route_line.substr(0, route_line.size() - 2);
  if (body.find('\n') != std::string_view::npos) tally_.line_feeds.Count(tally_.lines);
  if (body.find(kEndOfData) != std::string_view::npos) tally_.marks.Count(tally_.lines);
  const bool no_zone = zone.empty();
  const bool no_net = net.empty();
  if (no_zone || no_net) tally_.empty_numbers.Count(tally_.lines);
  tally_.empty_zone = tally_.empty_zone || no_zone;
  tally_.empty_net = tally_.empty_net || no_net;
}

// The start deletes the link, not the file it leads to, and the appends
// never write through a link.
void SlipWarnings::WarnOfOldRouteList(const std::optional<Deletion>& deletion) {
  if (!deletion || deletion->entry.kind != HostKind::kSymbolicLink) return;
  run_.warnings.Note(
      "the old route list " + ShownFile(run_.names, deletion->resolved, deletion->host_path) +
          " was a symbolic link: the link was deleted" +
          (tally_.host_lines > 0 ? " and the route list written as a file in its place"
                                 : ", and no route list was written"),
      "the file it pointed to is unchanged: have the program that reads the route list read "
      "this file, as a file written is never written through a link");
}

// The configuration was read and closed before the start deleted the old
// route list, so naming it in line 4 destroys it without a failure.
void SlipWarnings::WarnOfRouteListAsConfiguration(const std::optional<Deletion>& deletion) {
  const WriteRecord& written = run_.output.Written();
  const bool deleted = deletion && SameHostFile(deletion->entry, configuration_.info);
  if (!deleted && !(written.made() > 0 && SameHostFile(written.info(), configuration_.info))) {
    return;
  }
  const Text what = "the route list " +
                    (deleted ? ShownFile(run_.names, deletion->resolved, deletion->host_path)
                             : ShownFile(run_.names, written.resolved(), written.host_path())) +
                    " is the configuration file the run read, so " +
                    (deleted ? "its four lines are gone" : "route lines went into it");
  run_.warnings.Note(what, deleted ? "write the four lines again, and give line 4 a file of its own"
                                   : "give line 4 a file of its own");
}

void SlipWarnings::WarnOfEmptyNumbers() {
  const LineTally& empty = tally_.empty_numbers;
  if (empty.lines == 0) return;
  const std::string_view number = !tally_.empty_net    ? " an empty zone"
                                  : !tally_.empty_zone ? " an empty net number"
                                                       : " an empty zone or net number";
  Text hint;
  if (tally_.empty_zone) {
    hint =
        "a host line before any zone line gets no zone, as in a nodelist segment or a list "
        "from before zones: put the Zone line it belongs to at the top";
  }
  if (tally_.empty_net) {
    if (!hint.empty()) hint += "; ";
    hint += "a host line with no number after \"Host,\" gets no net: give it its number";
  }
  run_.warnings.Note(Counted(empty.lines, "route line has", "route lines have") + Text(number) +
                         FirstFrom(empty.lines, empty.first_at),
                     hint);
}

// An append goes in at a mark among the last bytes of the file: a line that
// holds one is continued from there by the next, which is this run's own
// doing and no loss.
void SlipWarnings::WarnOfMarksInRouteLines() {
  const LineTally& marks = tally_.marks;
  if (marks.lines == 0) return;
  const bool in_suffix = Normalise(state_.RouteSuffix).find(kEndOfData) != Text::npos;
  run_.warnings.Note(
      Counted(marks.lines, "route line holds", "route lines hold") + " an end-of-data mark (^Z)" +
          FirstFrom(marks.lines, marks.first_at) +
          ", so each line after one of them went in at its mark, over the rest "
          "of it",
      "a DOS program reads the route list only up to its first mark: take the "
      "^Z out of " +
          (in_suffix ? "the route suffix, line 3 of " + run_.names.Shown(state_.ConfigName)
                     : Text("the nodelist")));
}

void SlipWarnings::WarnOfLineFeeds() {
  const LineTally& line_feeds = tally_.line_feeds;
  if (line_feeds.lines == 0) return;
  run_.warnings.Note(Counted(line_feeds.lines, "route line holds a line feed inside it",
                             "route lines hold a line feed inside them") +
                         FirstFrom(line_feeds.lines, line_feeds.first_at),
                     "a program that reads the route list line by line sees more lines than "
                     "there are nets: give the nodelist CR LF line ends (unix2dos)");
}

// The suffix as it stands in the route lines: a path there is the route
// list's name, and the slash before it is written anyway.
void SlipWarnings::WarnOfSuffix() {
  const Text suffix = Normalise(state_.RouteSuffix);
  const Text shown = "the route suffix \"" + run_.names.Shown(suffix) + "\" (line 3 of " +
                     run_.names.Shown(state_.ConfigName) + ")";
  if (suffix.find_first_of("\\:") != Text::npos) {
    const WriteRecord& written = run_.output.Written();
    run_.warnings.Note(shown + " looks like a file name, and the route list was written as " +
                           ShownFile(run_.names, written.resolved(), written.host_path()),
                       "lines 3 and 4 swapped? line 3 is what follows the net in every route "
                       "line, as ALL, and line 4 the route list's file");
  } else if (suffix.starts_with('/')) {
    run_.warnings.Note(shown + " begins with a slash, so every route line has two after the net",
                       "the slash before the suffix is written anyway: drop it from line 3");
  }
}

// A file the appends make is made under its DOS form, in capitals: an old
// route list of another name is gone, and a reader of that name finds none.
void SlipWarnings::WarnOfRenamedRouteList(const std::optional<Deletion>& deletion) {
  const WriteRecord& written = run_.output.Written();
  if (!deletion || deletion->host_path == written.host_path()) return;
  run_.warnings.Note(
      "the old route list " + Text(deletion->host_path) + " was deleted and the route list " +
          ShownFile(run_.names, written.resolved(), written.host_path()) + " written",
      "a program that reads " + Text(HostName(deletion->host_path)) +
          " no longer finds it: have it read " + Text(HostName(written.host_path())));
}

// The last component of line 4 as written, which has one dot at most (the
// run fails on two); a final dot alone, which DOS drops, cuts nothing.
void SlipWarnings::WarnOfCutRouteListName() {
  std::string_view line = state_.RouteListPath;
  line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
  line.remove_suffix(line.size() - (line.find_last_not_of(' ') + 1));
  const std::string_view name = line.substr(line.find_last_of("\\/:") + 1);
  const std::size_t dot = name.find('.');
  const std::size_t base = std::min(dot, name.size());
  const std::size_t extension = dot == std::string_view::npos ? 0 : name.size() - dot - 1;
  if (base <= kLongestBase && extension <= kLongestExtension) return;
  const WriteRecord& written = run_.output.Written();
  run_.warnings.Note("line 4 of " + run_.names.Shown(state_.ConfigName) + " names \"" +
                         run_.names.Shown(name) +
                         "\", which DOS cuts to 8.3: the route list was written as " +
                         ShownFile(run_.names, written.resolved(), written.host_path()),
                     "a DOS name has at most 8 characters, a dot and 3 more: give line 4 such a "
                     "name, or have the program that reads the route list read " +
                         Text(HostName(written.host_path())));
}

// The appends saw, at each open, whether the file still held this run's
// earlier lines, and a look after the last one whether it still held them
// all; a change after that look is not seen.
void SlipWarnings::WarnOfLostRouteLines() {
  const WriteRecord& written = run_.output.Written();
  if (written.kept() == written.made()) return;
  run_.warnings.Note("the route list " + ShownFile(run_.names, written.resolved(), {}) +
                         " lost lines during the run: it holds " + std::to_string(written.kept()) +
                         " of the " + std::to_string(written.made()) + " lines written",
                     "another program removed, cut or replaced it between two lines: run again "
                     "when nothing else writes it");
}

}  // namespace tarnvel
