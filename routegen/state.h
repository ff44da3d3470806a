#pragma once

// Module-level state of the run (placeholder: only what the display steps read).

#include "services/text.h"

namespace tarnvel {

extern Text NetworkName;
extern Text CurrentZone;
extern Text CurrentNet;

}  // namespace tarnvel
