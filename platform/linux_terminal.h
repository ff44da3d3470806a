#pragma once

// The Linux terminal: standard output and input of the process, and the
// controlling terminal as the console the progress screen is drawn on.

#include <string>

#include "platform/terminal.h"

namespace tarnvel {

class LinuxTerminal : public Terminal {
 public:
  // The console is standard output when it is a terminal, else /dev/tty when
  // it opens for writing, else there is none.
  LinuxTerminal();
  ~LinuxTerminal() override;
  LinuxTerminal(const LinuxTerminal&) = delete;
  LinuxTerminal& operator=(const LinuxTerminal&) = delete;

  bool StdinIsConsole() override;
  bool StdoutIsConsole() override;
  void WriteStdout(std::string_view bytes) override;
  void WriteStderr(std::string_view bytes) override;
  bool LocaleIsUtf8() override;
  bool HasConsole() override;
  bool AddressesCursor() override;
  ScreenSize ConsoleSize() override;
  void WriteConsole(std::string_view bytes) override;
  bool AwaitKey() override;
  void SilenceKeys() override;
  void RestoreModes() override;
  bool WasContinued() override;
  void SetSignalEnd(std::string_view console_bytes) override;
  void HoldStderrLine(std::string_view line) override;
  void WriteHeldStderrLine() override;

 private:
  // What standard input and output are does not change during a run.
  bool stdin_is_console_ = false;
  bool stdout_is_console_ = false;
  bool addresses_cursor_ = false;
  int console_fd_ = -1;
  bool owns_console_fd_ = false;
  std::string held_line_;
};
}  // namespace tarnvel
