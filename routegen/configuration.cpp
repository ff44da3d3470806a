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

}  // namespace tarnvel
