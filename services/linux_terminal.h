/*
 * Declares a terminal that reports no console: console writes are dropped and the size is a
 * default one, which leaves the standard streams and the key wait.
 */
#pragma once
// Placeholder until the terminal lands.
#include "services/terminal.h"

namespace tarnvel {

void InstallSignalHandling();

class LinuxTerminal : public Terminal {
 public:
  bool StdinIsConsole() override;
  bool StdoutIsConsole() override;
  void WriteStdout(std::string_view bytes) override;
  bool HasConsole() override { return false; }
  ScreenSize ConsoleSize() override { return {}; }
  void WriteConsole(std::string_view) override {}
  void AwaitKey() override;
};

}  // namespace tarnvel
