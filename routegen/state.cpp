/*
 * Defines three of the texts the run's steps share.
 */
#include "routegen/state.h"

namespace tarnvel {

Text NetworkName;
Text CurrentZone;
Text CurrentNet;

}  // namespace tarnvel
