#pragma once

// A terminal in memory, for tests: what a run writes is recorded, and the
// facts a run asks about are set by the test.

#include <string>

#include "services/terminal.h"

namespace tarnvel {

class MemoryTerminal : public Terminal {
 public:
  bool stdin_is_console = true;
  bool stdout_is_console = true;
  bool has_console = true;
  ScreenSize size;

  std::string stdout_bytes;
  std::string stderr_bytes;
  std::string console_bytes;
  int keys_awaited = 0;
  // How much had reached the console when the last key was awaited.
  std::size_t console_bytes_at_key = 0;

  bool StdinIsConsole() override { return stdin_is_console; }
  bool StdoutIsConsole() override { return stdout_is_console; }
  void WriteStdout(std::string_view bytes) override { stdout_bytes += bytes; }
  void WriteStderr(std::string_view bytes) override { stderr_bytes += bytes; }
  bool HasConsole() override { return has_console; }
  ScreenSize ConsoleSize() override { return size; }
  void WriteConsole(std::string_view bytes) override { console_bytes += bytes; }
  void AwaitKey() override;
};

}  // namespace tarnvel
