#pragma once

// A terminal in memory, for tests, all three parts in one: what a run writes
// is recorded, and the facts a run asks about are set by the test. Made
// without a console, it is the terminal of a whole run in the test process:
// standard input and output redirected, nothing to draw on.

#include <string>
#include <utility>

#include "platform/terminal.h"

namespace tarnvel {

class MemoryTerminal : public ConsoleDevice, public Keyboard, public ErrorStream {
 public:
  enum class Console { kPresent, kNone };
  explicit MemoryTerminal(Console console = Console::kPresent)
      : stdin_is_console(console == Console::kPresent),
        stdout_is_console(console == Console::kPresent),
        has_console(console == Console::kPresent),
        addresses_cursor(console == Console::kPresent) {}

  bool stdin_is_console = true;
  bool stdout_is_console = true;
  bool has_console = true;
  bool addresses_cursor = true;
  bool locale_is_utf8 = false;
  WindowSize size{80, 25};
  // Set by the test: the next question finds the program stopped and
  // continued.
  bool continued = false;

  std::string stdout_bytes;
  std::string stderr_bytes;
  std::string console_bytes;
  int keys_awaited = 0;
  // How much had reached the console when the last key was awaited.
  std::size_t console_bytes_at_key = 0;
  // Whether keys are silenced now, and whether they ever were.
  bool keys_silenced = false;
  bool keys_were_silenced = false;
  // What a signal would write to the console, and on standard error.
  std::string signal_end;
  std::string held_stderr_line;

  bool StdoutIsConsole() override { return stdout_is_console; }
  void WriteStdout(std::string_view bytes) override { stdout_bytes += bytes; }
  bool HasConsole() override { return has_console; }
  bool AddressesCursor() override { return addresses_cursor; }
  WindowSize ConsoleSize() override { return size; }
  void WriteConsole(std::string_view bytes) override { console_bytes += bytes; }
  void RestoreModes() override;
  bool WasContinued() override { return std::exchange(continued, false); }
  void SetSignalEnd(std::string_view console_bytes) override { signal_end = console_bytes; }

  bool StdinIsConsole() override { return stdin_is_console; }
  void SilenceKeys() override;
  bool AwaitKey() override;

  bool LocaleIsUtf8() override { return locale_is_utf8; }
  void WriteStderr(std::string_view bytes) override { stderr_bytes += bytes; }
  void HoldStderrLine(std::string_view line) override { held_stderr_line = line; }
  void WriteHeldStderrLine() override { stderr_bytes += std::exchange(held_stderr_line, ""); }
};

}  // namespace tarnvel
