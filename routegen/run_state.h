#pragma once

// The state of a run, shared by its steps. It lives from the start of the
// run to its end; every text starts empty and every number at 0.

#include <cstdint>

#include "dos/run/text.h"

namespace tarnvel {

struct RunState {
  Text ConfigName;     // the configuration file named on the command line
  Text NetworkName;    // configuration line 1, as read
  Text NodelistBase;   // configuration line 2; from its open on, the nodelist's full name
  Text RouteSuffix;    // configuration line 3, as read
  Text RouteListPath;  // configuration line 4, as read
  Text NodelistName;   // the nodelist file the search found, normalised
  std::int16_t InputFileNumber = 0;  // the configuration file, then the nodelist
  Text CurrentLine;                  // the nodelist line being processed, as read
  Text LineHead;                     // its first 9 characters
  Text CurrentZone;                  // zone of the last zone line
  Text CurrentNet;                   // net of the last host line
};

}  // namespace tarnvel
