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
  activity.NoteStep("reading the configuration file");
  activity.NoteHint(kInputPastEnd, {"a configuration file has four lines, each ended by CR LF "
                                    "(LF line ends? convert with unix2dos)"});
  input.ReadLine(state_.InputFileNumber, state_.NetworkName, site::kReadNetworkName);
  input.ReadLine(state_.InputFileNumber, state_.NodelistBase, site::kReadNodelistBase);
  input.ReadLine(state_.InputFileNumber, state_.RouteSuffix, site::kReadRouteSuffix);
  input.ReadLine(state_.InputFileNumber, state_.RouteListPath, site::kReadRouteListPath);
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

void RouteGenerator::NoteConfigurationLine(long line, const Text& text) {
  constexpr std::size_t kQuoted = 40;
  RunActivity& activity = dos_.activity;
  activity.NoteOrigin(line, state_.ConfigName);
  if (text.empty()) {
    activity.NoteCause({"the line is empty"});
  } else if (text.back() == ' ' || text.back() == '\t') {
    activity.NoteCause({"the line ends with a ", text.back() == ' ' ? "blank" : "tab",
                        ", which is taken as part of the name"});
  } else if (text.find(',') != Text::npos) {
    // Commas separate the fields of a nodelist line.
    const Text quoted = activity.Shown(text.substr(0, kQuoted));
    activity.NoteCause({"line ", std::to_string(line), " is \"", quoted,
                        text.size() > kQuoted ? "...\"" : "\"",
                        ", a nodelist line: ", activity.Shown(state_.ConfigName),
                        " is probably a nodelist, not a configuration file"});
  }
}

}  // namespace tarnvel
