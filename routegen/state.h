#pragma once

// The state of a run, shared by its steps. It lives from the start of the
// program to its end; every text starts empty and every number at 0.

#include <cstdint>

#include "dos/text.h"

namespace tarnvel {

extern Text ConfigName;     // the configuration file named on the command line
extern Text NetworkName;    // configuration line 1, as read
extern Text NodelistBase;   // configuration line 2; from its open on, the nodelist's full name
extern Text RouteSuffix;    // configuration line 3, as read
extern Text RouteListPath;  // configuration line 4, as read
extern Text NodelistName;   // the nodelist file the search found, normalised
extern std::int16_t InputFileNumber;  // the configuration file, then the nodelist
extern Text CurrentLine;              // the nodelist line being processed, normalised
                                      // once it is a zone or host line
extern Text LineHead;                 // its first 9 characters
extern Text CurrentZone;              // zone of the last zone line
extern Text CurrentNet;               // net of the last host line

// Back to the start values, for a new run in the same process.
void ResetState();

}  // namespace tarnvel
