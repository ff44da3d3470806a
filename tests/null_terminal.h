#pragma once

// A terminal for whole runs in the test process: no console, standard output
// redirected, its bytes kept for the test to read.

#include <string>
#include <string_view>

#include "platform/terminal.h"

namespace tarnvel::testing {

class NullTerminal : public Terminal {
 public:
  bool StdinIsConsole() override { return false; }
  bool StdoutIsConsole() override { return false; }
  void WriteStdout(std::string_view bytes) override { stdout_bytes.append(bytes); }
  void WriteStderr(std::string_view bytes) override { stderr_bytes.append(bytes); }
  bool LocaleIsUtf8() override { return false; }
  bool HasConsole() override { return false; }
  bool AddressesCursor() override { return false; }
  ScreenSize ConsoleSize() override { return {}; }
  void WriteConsole(std::string_view) override {}
  bool AwaitKey() override { return true; }
  void SilenceKeys() override {}
  void RestoreModes() override {}
  bool WasContinued() override { return false; }
  void SetSignalEnd(std::string_view) override {}
  void HoldStderrLine(std::string_view line) override { held_line = line; }
  void WriteHeldStderrLine() override { stderr_bytes += held_line; }

  std::string stdout_bytes;
  std::string stderr_bytes;
  std::string held_line;
};

}  // namespace tarnvel::testing
