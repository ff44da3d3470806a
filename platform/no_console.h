#pragma once

#include <string_view>

#include "platform/terminal.h"

namespace tarnvel {

// The console of a run that shows nothing and asks for nothing, a dry run:
// there is no console, standard input and output are never taken for one
// (so no key prompt waits), what the run writes to standard output is
// dropped, and the terminal's modes are left alone.
class NoConsole : public ConsoleDevice, public Keyboard {
 public:
  bool StdoutIsConsole() override { return false; }
  void WriteStdout(std::string_view /*bytes*/) override {}
  bool HasConsole() override { return false; }
  bool AddressesCursor() override { return false; }
  WindowSize ConsoleSize() override { return WindowSize{}; }
  void WriteConsole(std::string_view /*bytes*/) override {}
  void RestoreModes() override {}
  bool WasContinued() override { return false; }
  void SetSignalEnd(std::string_view /*console_bytes*/) override {}

  bool StdinIsConsole() override { return false; }
  void SilenceKeys() override {}
  bool AwaitKey() override { return true; }
};

}  // namespace tarnvel
