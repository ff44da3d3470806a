/*
 * Keeps one context, reset in place, so references to it stay valid.
 */
#include "dos/run_context.h"

namespace tarnvel {
namespace {

RunContext current;

}  // namespace

void StartRun(const Platform& platform) {
  current = RunContext();
  current.platform = platform;
}

RunContext& CurrentRun() { return current; }

}  // namespace tarnvel
