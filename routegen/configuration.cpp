#include "routegen/configuration.h"

#include "dos/file_service.h"
#include "dos/run_activity.h"
#include "dos/run_error.h"
#include "routegen/command_line.h"
#include "routegen/state.h"

namespace tarnvel {

// The lines are taken by position, with no end test: a file of fewer than
// four lines ends the run at the read of the first missing one.
void ReadConfiguration() {
  NoteStep("opening the configuration file");
  if (ConfigName.empty()) NoteHint(kBadFileNameOrNumber, {kUsageLine});
  InputFileNumber = static_cast<std::int16_t>(NextFileNumber());
  OpenForReading(Normalise(ConfigName), InputFileNumber);
  NoteStep("reading the configuration file");
  NoteHint(kInputPastEnd, {"a configuration file has four lines, each ended by CR LF "
                           "(LF line ends? convert with unix2dos)"});
  ReadLine(InputFileNumber, NetworkName);
  ReadLine(InputFileNumber, NodelistBase);
  ReadLine(InputFileNumber, RouteSuffix);
  ReadLine(InputFileNumber, RouteListPath);
  CloseFile(InputFileNumber);
}

}  // namespace tarnvel
