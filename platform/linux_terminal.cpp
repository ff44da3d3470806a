#include "platform/linux_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace tarnvel {
namespace {

// What a signal handler needs to put the terminal back and take it again.
// Only plain values, set before they are relied on, so a handler can read
// them.
volatile std::sig_atomic_t console_fd = -1;
volatile std::sig_atomic_t console_written = 0;
// saved_modes: the modes before the run. wanted_modes: the modes the program
// works in while modes_wanted is set; modes_applied says they are in effect.
termios saved_modes;
termios wanted_modes;
volatile std::sig_atomic_t modes_wanted = 0;
volatile std::sig_atomic_t modes_applied = 0;
volatile std::sig_atomic_t continued = 0;

// CAN ends any control sequence a write was cut off in; then the scrolling
// region is reset (the cursor kept where it is), and the colours and the
// cursor are given back: everything the painter sets.
constexpr char kPutBack[] =
    "\x18\x1b"
    "7\x1b[r\x1b"
    "8\x1b[0m\x1b[?25h";

// The short fixed pause before typed-ahead keys are discarded.
constexpr timespec kKeyPause{0, 200'000'000};
// The bytes of one key (an escape sequence) arrive together; anything later
// than this is another key.
constexpr int kKeyBytesWithinMs = 50;

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Only the foreground job may set the modes; a job in the background that
// tried would be stopped.
bool InForeground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

void ApplyWantedModes() {
  if (modes_wanted && InForeground() && tcsetattr(STDIN_FILENO, TCSANOW, &wanted_modes) == 0) {
    modes_applied = 1;
  }
}

void WantModes(const termios& modes) {
  modes_wanted = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  wanted_modes = modes;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  modes_wanted = 1;
  ApplyWantedModes();
}

// Safe in a signal handler, as everything it calls.
void PutTerminalBack() {
  if (modes_applied) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    modes_applied = 0;
  }
  if (console_written && console_fd >= 0) {
    [[maybe_unused]] ssize_t ignored = write(console_fd, kPutBack, sizeof kPutBack - 1);
  }
}

// Lets the signal do what it does by default, from inside its handler.
void RaiseByDefault(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal_number);
}

void EndWithTerminalBack(int signal_number) {
  PutTerminalBack();
  RaiseByDefault(signal_number);
}

void InstallHandler(int signal_number, void (*handler)(int));

// Ctrl-Z: the shell gets the terminal as it was; when the program is
// continued it takes the terminal again and the console is painted afresh.
void StopWithTerminalBack(int signal_number) {
  const int saved_errno = errno;
  PutTerminalBack();
  RaiseByDefault(signal_number);
  InstallHandler(signal_number, StopWithTerminalBack);
  ApplyWantedModes();
  continued = 1;
  errno = saved_errno;
}

void InstallHandler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int blocked : {SIGTERM, SIGHUP, SIGTSTP}) sigaddset(&action.sa_mask, blocked);
  sigaction(signal_number, &action, nullptr);
}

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

// Every key is just a key: no line editing, no echo, no signal or flow
// control keys.
bool CursorAddressable(const char* term) {
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

// The modes before the run, taken the first time the program changes them.
bool modes_saved = false;

void SaveModes(const termios& modes) {
  if (modes_saved) return;
  saved_modes = modes;
  modes_saved = true;
}

termios KeyModes(termios modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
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
  console_fd = console_fd_;
}

LinuxTerminal::~LinuxTerminal() {
  console_fd = -1;
  if (owns_console_fd_) close(console_fd_);
}

bool LinuxTerminal::StdinIsConsole() { return stdin_is_console_; }

bool LinuxTerminal::StdoutIsConsole() { return stdout_is_console_; }

void LinuxTerminal::WriteStdout(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); }

void LinuxTerminal::WriteStderr(std::string_view bytes) { WriteAll(STDERR_FILENO, bytes); }

bool LinuxTerminal::HasConsole() { return console_fd_ >= 0; }

bool LinuxTerminal::AddressesCursor() { return addresses_cursor_; }

ScreenSize LinuxTerminal::ConsoleSize() {
  winsize size{};
  if (console_fd_ < 0 || ioctl(console_fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 ||
      size.ws_row == 0) {
    return ScreenSize{};
  }
  return ScreenSize{size.ws_col, size.ws_row};
}

void LinuxTerminal::WriteConsole(std::string_view bytes) {
  if (console_fd_ < 0) return;
  console_written = 1;
  WriteAll(console_fd_, bytes);
}

void LinuxTerminal::AwaitKey() {
  termios modes;
  const bool have_modes = tcgetattr(STDIN_FILENO, &modes) == 0;
  if (have_modes) {
    SaveModes(modes);
    WantModes(KeyModes(modes));
  }
  Pause(kKeyPause);
  tcflush(STDIN_FILENO, TCIFLUSH);
  if (ReadByte(STDIN_FILENO)) DiscardRestOfKey(STDIN_FILENO);
  if (have_modes) WantModes(modes);
}

void LinuxTerminal::SilenceKeys() {
  termios modes;
  if (!stdin_is_console_ || tcgetattr(STDIN_FILENO, &modes) != 0) return;
  SaveModes(modes);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  WantModes(modes);
}

void LinuxTerminal::RestoreModes() {
  modes_wanted = 0;
  PutTerminalBack();
  modes_saved = false;
}

bool LinuxTerminal::WasContinued() {
  const bool was = continued != 0;
  continued = 0;
  return was;
}

void InstallSignalHandling() {
  for (int ignored : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ}) std::signal(ignored, SIG_IGN);
  for (int ending : {SIGTERM, SIGHUP}) InstallHandler(ending, EndWithTerminalBack);
  InstallHandler(SIGTSTP, StopWithTerminalBack);
}

}  // namespace tarnvel
