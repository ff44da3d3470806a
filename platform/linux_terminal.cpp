#include "platform/linux_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/linux_signals.h"

namespace tarnvel {
namespace {

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The short fixed pause before typed-ahead keys are discarded.
constexpr timespec kKeyPause{0, 200'000'000};

// The bytes of one key (an escape sequence) arrive together; anything later
// than this is another key.
constexpr int kKeyBytesWithinMs = 50;

void Pause(timespec length) {
  while (nanosleep(&length, &length) != 0 && errno == EINTR) {
  }
}

// Blocks for one byte; false at the end of input or on an error.
bool ReadByte(int fd) {
  char byte;
  for (;;) {
    const ssize_t got = read(fd, &byte, 1);
    if (got == 1) return true;
    if (got < 0 && errno == EINTR) continue;
    return false;
  }
}

void DiscardRestOfKey(int fd) {
  pollfd ready{fd, POLLIN, 0};
  char bytes[64];
  while (poll(&ready, 1, kKeyBytesWithinMs) == 1 && (ready.revents & POLLIN) != 0) {
    if (read(fd, bytes, sizeof bytes) <= 0) return;
  }
}

bool CursorAddressable(const char* term) {
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

// The character set is the part of the locale's name after the dot, from the
// first variable that is set and not empty, as the C library picks it; the
// program never calls setlocale, so it reads the names itself.
bool LocaleNamesUtf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string_view locale(value);
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return false;
    std::string charset;
    for (char c : locale.substr(dot + 1, locale.find('@') - dot - 1)) {
      if (c != '-') charset += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return charset == "utf8";
  }
  return false;
}

}  // namespace

LinuxTerminal::LinuxTerminal()
    : stdin_is_console_(isatty(STDIN_FILENO) != 0),
      stdout_is_console_(isatty(STDOUT_FILENO) != 0),
      addresses_cursor_(CursorAddressable(std::getenv("TERM"))) {
  if (stdout_is_console_) {
    console_fd_ = STDOUT_FILENO;
  } else {
    console_fd_ = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    owns_console_fd_ = console_fd_ >= 0;
  }
  ShareConsoleWithHandlers(console_fd_);
}

LinuxTerminal::~LinuxTerminal() {
  ShareConsoleWithHandlers(-1);
  if (owns_console_fd_) close(console_fd_);
}

bool LinuxTerminal::StdoutIsConsole() { return stdout_is_console_; }

void LinuxTerminal::WriteStdout(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); }

bool LinuxTerminal::HasConsole() { return console_fd_ >= 0; }

bool LinuxTerminal::AddressesCursor() { return addresses_cursor_; }

WindowSize LinuxTerminal::ConsoleSize() {
  winsize size{};
  if (console_fd_ < 0 || ioctl(console_fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 ||
      size.ws_row == 0) {
    return WindowSize{};
  }
  return WindowSize{size.ws_col, size.ws_row};
}

void LinuxTerminal::WriteConsole(std::string_view bytes) {
  if (console_fd_ < 0) return;
  NoteConsoleWritten();
  WriteAll(console_fd_, bytes);
}

void LinuxTerminal::RestoreModes() {
  WantModes(TerminalModes::kShell);
  // The cursor now stands where the shell goes on.
  SetSignalEnd("");
  if (ConsoleWritten() && console_fd_ >= 0) WriteAll(console_fd_, PutBackBytes());
}

bool LinuxTerminal::WasContinued() { return TakeContinued(); }

void LinuxTerminal::SetSignalEnd(std::string_view console_bytes) {
  SetSignalEndBytes(console_bytes);
}

bool LinuxTerminal::StdinIsConsole() { return stdin_is_console_; }

void LinuxTerminal::SilenceKeys() {
  if (stdin_is_console_) WantModes(TerminalModes::kSilent);
}

bool LinuxTerminal::AwaitKey() {
  const TerminalModes before = WantedModes();
  WantModes(TerminalModes::kKeys);
  Pause(kKeyPause);
  const KeyWait wait = WaitForKeyInFront();
  if (wait == KeyWait::kKeyReady && ReadByte(STDIN_FILENO)) DiscardRestOfKey(STDIN_FILENO);
  WantModes(before);
  return wait != KeyWait::kContinued;
}

LinuxErrorStream::~LinuxErrorStream() { ForgetHeldLine(); }

bool LinuxErrorStream::LocaleIsUtf8() { return LocaleNamesUtf8(); }

void LinuxErrorStream::WriteStderr(std::string_view bytes) { WriteAll(STDERR_FILENO, bytes); }

void LinuxErrorStream::HoldStderrLine(std::string_view line) {
  held_line_ = line;
  HoldLineForHandlers(line);
}

void LinuxErrorStream::WriteHeldStderrLine() {
  ForgetHeldLine();
  WriteAll(STDERR_FILENO, held_line_);
  held_line_.clear();
}

}  // namespace tarnvel
