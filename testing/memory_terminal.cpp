/*
 * Records key waits and silencing in plain fields; restoring the modes drops the signal end but
 * leaves keys_were_silenced for later assertions.
 */
#include "testing/memory_terminal.h"

namespace tarnvel {

bool MemoryTerminal::AwaitKey() {
  ++keys_awaited;
  console_bytes_at_key = console_bytes.size();
  return true;
}

void MemoryTerminal::SilenceKeys() {
  keys_silenced = stdin_is_console;
  keys_were_silenced = keys_were_silenced || keys_silenced;
}

void MemoryTerminal::RestoreModes() {
  keys_silenced = false;
  signal_end.clear();
}

}  // namespace tarnvel
