#include "routegen/command_line.h"

#include "routegen/state.h"
#include "services/platform.h"

namespace tarnvel {

// Only the blank separates words: a tab stays part of the first word.
void ReadCommandLine() {
  const Text command = Normalise(CommandLineText());
  ConfigName = command.substr(0, command.find(' '));
}

}  // namespace tarnvel
