/*
 * Records a key wait and returns at once, without blocking.
 */
#include "services/memory_terminal.h"

namespace tarnvel {

void MemoryTerminal::AwaitKey() {
  ++keys_awaited;
  console_bytes_at_key = console_bytes.size();
}

}  // namespace tarnvel
