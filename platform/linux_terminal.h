#pragma once

// The Linux terminal: standard output and input of the process, and the
// controlling terminal as the console the progress screen is drawn on; and
// the process's standard error.

#include <string>

#include "platform/terminal.h"

namespace tarnvel {

class LinuxTerminal : public ConsoleDevice, public Keyboard {
 public:
  // The console is standard output when it is a terminal, else /dev/tty when
  // it opens for writing, else there is none.
  LinuxTerminal();
  ~LinuxTerminal() override;
  LinuxTerminal(const LinuxTerminal&) = delete;
  LinuxTerminal& operator=(const LinuxTerminal&) = delete;

  bool StdoutIsConsole() override;
  void WriteStdout(std::string_view bytes) override;
  bool HasConsole() override;
  bool AddressesCursor() override;
  WindowSize ConsoleSize() override;
  void WriteConsole(std::string_view bytes) override;
  void RestoreModes() override;
  bool WasContinued() override;
  void SetSignalEnd(std::string_view console_bytes) override;

  bool StdinIsConsole() override;
  void SilenceKeys() override;
  bool AwaitKey() override;

 private:
  // What standard input and output are does not change during a run.
  bool stdin_is_console_ = false;
  bool stdout_is_console_ = false;
  bool addresses_cursor_ = false;
  int console_fd_ = -1;
  bool owns_console_fd_ = false;
};

// The process's standard error, whatever the terminal: a held line is also
// written by a signal that ends the program.
class LinuxErrorStream : public ErrorStream {
 public:
  LinuxErrorStream() = default;
  ~LinuxErrorStream() override;
  LinuxErrorStream(const LinuxErrorStream&) = delete;
  LinuxErrorStream& operator=(const LinuxErrorStream&) = delete;

  bool LocaleIsUtf8() override;
  void WriteStderr(std::string_view bytes) override;
  void HoldStderrLine(std::string_view line) override;
  void WriteHeldStderrLine() override;

 private:
  std::string held_line_;
};

}  // namespace tarnvel
