#include "routegen/configuration.h"

#include "routegen/state.h"
#include "services/file_service.h"

namespace tarnvel {

// The lines are taken by position, with no end test: a file of fewer than
// four lines ends the run at the read of the first missing one.
void ReadConfiguration() {
  InputFileNumber = static_cast<std::int16_t>(NextFileNumber());
  OpenForReading(Normalise(ConfigName), InputFileNumber);
  ReadLine(InputFileNumber, NetworkName);
  ReadLine(InputFileNumber, NodelistBase);
  ReadLine(InputFileNumber, RouteSuffix);
  ReadLine(InputFileNumber, RouteListPath);
  CloseFile(InputFileNumber);
}

}  // namespace tarnvel
