#include "dos/run_error.h"
#include "routegen/command_line.h"
#include "routegen/raise_sites.h"
#include "routegen/route_generator.h"

namespace tarnvel {

// The lines are taken by position, with no end test: a file of fewer than
// four lines ends the run at the read of the first missing one.
void RouteGenerator::ReadConfiguration() {
  RunActivity& activity = dos_.activity;
  LineInput& input = dos_.files.input;
  activity.NoteStep("opening the configuration file");
  if (state_.ConfigName.empty()) activity.NoteHint(kBadFileNameOrNumber, {kUsageLine});
  NoteConfigurationName();
  state_.InputFileNumber = static_cast<std::int16_t>(dos_.files.table.NextFileNumber());
  input.OpenForReading(Normalise(state_.ConfigName), state_.InputFileNumber,
                       site::kOpenConfiguration);
  const OpenFile& opened = *dos_.files.table.Find(state_.InputFileNumber);
  configuration_ = {opened.resolved, opened.host_path, opened.info};
  activity.NoteStep("reading the configuration file");
  activity.NoteHint(kInputPastEnd, {"a configuration file has four lines, each ended by CR LF "
                                    "(LF line ends? convert with unix2dos)"});
  input.ReadLine(state_.InputFileNumber, state_.NetworkName, site::kReadNetworkName);
  input.ReadLine(state_.InputFileNumber, state_.NodelistBase, site::kReadNodelistBase);
  input.ReadLine(state_.InputFileNumber, state_.RouteSuffix, site::kReadRouteSuffix);
  input.ReadLine(state_.InputFileNumber, state_.RouteListPath, site::kReadRouteListPath);
  WarnOfByteOrderMark();
  dos_.files.table.CloseFile(state_.InputFileNumber, site::kCloseConfiguration);
}

// The name is the first word of the command line: an option word given
// with others or misspelt, and a name with a blank, end up here.
void RouteGenerator::NoteConfigurationName() {
  const Text& name = state_.ConfigName;
  if (name.starts_with('-')) {
    dos_.activity.NoteCause({dos_.activity.Shown(name),
                             " is taken as a configuration file: the options are -V, --version, "
                             "-h and --help, each alone; a file of that name is given as ./",
                             dos_.activity.Shown(name)});
  } else if (Normalise(dos_.command_line).size() > name.size()) {
    dos_.activity.NoteCause(
        {"the name ends at the first blank; the rest of the command line is "
         "ignored"});
  }
}

// Line 4 is noted at every route line: what it says of its text is made
// again only when the text differs from the last one of that line.
void RouteGenerator::NoteConfigurationLine(long line, const Text& text) {
  RunActivity& activity = dos_.activity;
  activity.NoteOrigin(line, state_.ConfigName);
  LineCause& known = line_causes_[static_cast<std::size_t>(line - 1)];
  if (!known.text || *known.text != text) {
    known.text = text;
    known.cause = CauseOfConfigurationLine(line, text);
  }
  if (!known.cause.empty()) activity.NoteCause({known.cause});
}

// What a configuration line's text tells of why the name in it is wrong;
// empty when it tells nothing.
Text RouteGenerator::CauseOfConfigurationLine(long line, const Text& text) const {
  constexpr std::size_t kQuoted = 40;
  const RunActivity& activity = dos_.activity;
  if (text.empty()) return "the line is empty";
  if (text.back() == ' ' || text.back() == '\t') {
    return Text("the line ends with a ") + (text.back() == ' ' ? "blank" : "tab") +
           ", which is taken as part of the name";
  }
  if (text.find(',') == Text::npos) return {};
  // Commas separate the fields of a nodelist line.
  return "line " + std::to_string(line) + " is \"" + activity.Shown(text.substr(0, kQuoted)) +
         (text.size() > kQuoted ? "...\"" : "\"") +
         ", a nodelist line: " + activity.Shown(state_.ConfigName) +
         " is probably a nodelist, not a configuration file";
}

}  // namespace tarnvel
