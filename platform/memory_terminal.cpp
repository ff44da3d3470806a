/*
 * Records key waits and key silencing in members, touching no terminal.
 */
#include "platform/memory_terminal.h"

namespace tarnvel {

void MemoryTerminal::AwaitKey() {
  ++keys_awaited;
  console_bytes_at_key = console_bytes.size();
}

void MemoryTerminal::SilenceKeys() {
  keys_silenced = stdin_is_console;
  // Once true, this stays true even if a later call clears keys_silenced.
  keys_were_silenced = keys_were_silenced || keys_silenced;
}

}  // namespace tarnvel
