/*
 * Opens the file named by state_.ConfigName and reads its values into state_, where the later
 * steps find them. Both methods share state_.InputFileNumber: OpenConfiguration sets it,
 * ReadConfiguration reads and closes by it.
 */
#include "dos/run/run_error.h"
#include "routegen/command_line.h"
#include "routegen/raise_sites.h"
#include "routegen/route_generator.h"

namespace tarnvel {

// The lines are taken by position, with no end test: a file of fewer than
// four lines ends the run at the read of the first missing one.
void RouteGenerator::ReadConfiguration() {
  LineInput& input = run_.input;
  const OpenFile& configuration = OpenConfiguration();
  Step step(run_.activity, "reading the configuration file");
  // Noted before the reads, because a failing read leaves this method at once.
  step.NoteHint(kInputPastEnd,
                "a configuration file has four lines, each ended by CR LF (LF line ends? convert "
                "with unix2dos)");
  input.ReadLine(state_.InputFileNumber, state_.NetworkName, site::kReadNetworkName);
  input.ReadLine(state_.InputFileNumber, state_.NodelistBase, site::kReadNodelistBase);
  input.ReadLine(state_.InputFileNumber, state_.RouteSuffix, site::kReadRouteSuffix);
  input.ReadLine(state_.InputFileNumber, state_.RouteListPath, site::kReadRouteListPath);
  // Has to follow all four reads, since the slip is judged from the values in state_, and precede
  // the close, since it asks for the open file's first bytes.
  notes_.FindSlip(input.FirstBytes(state_.InputFileNumber));
  warnings_.ConfigurationRead(configuration);
  run_.open_files.CloseFile(state_.InputFileNumber, site::kCloseConfiguration);
}

const OpenFile& RouteGenerator::OpenConfiguration() {
  Step step(run_.activity, "opening the configuration file");
  // The hint alone does not end the run; the open below is still tried.
  if (state_.ConfigName.empty()) step.NoteHint(kBadFileNameOrNumber, kUsageLine);
  notes_.NoteName(step, run_.command_line);
  state_.InputFileNumber = static_cast<std::int16_t>(run_.open_files.NextFileNumber());
  const OpenFile& opened = run_.input.OpenForReading(
      Normalise(state_.ConfigName), state_.InputFileNumber, site::kOpenConfiguration);
  // Reached only after a successful open, so the summary never names a configuration that failed
  // to open.
  summary_.configuration = FileNamed(run_.names, opened);
  return opened;
}

}  // namespace tarnvel
