#pragma once

namespace tarnvel {

// ConfigName := the first word of the command line, normalised.
void ReadCommandLine();

}  // namespace tarnvel
