#include "services/linux_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>

namespace tarnvel {
namespace {

// What a terminating signal needs to put the terminal back. Only plain
// values, set before they are relied on, so the handler can read them.
volatile std::sig_atomic_t console_fd = -1;
volatile std::sig_atomic_t console_written = 0;
volatile std::sig_atomic_t modes_changed = 0;
termios saved_modes;

// CAN ends any control sequence a write was cut off in; then the colours and
// the cursor are given back.
constexpr char kPutBack[] = "\x18\x1b[0m\x1b[?25h";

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

void PutTerminalBack(int signal_number) {
  if (modes_changed) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  if (console_written && console_fd >= 0) {
    [[maybe_unused]] ssize_t ignored = write(console_fd, kPutBack, sizeof kPutBack - 1);
  }
  std::signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal_number);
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
termios KeyModes(termios modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

}  // namespace

LinuxTerminal::LinuxTerminal()
    : stdin_is_console_(isatty(STDIN_FILENO) != 0), stdout_is_console_(isatty(STDOUT_FILENO) != 0) {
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
    saved_modes = modes;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    modes_changed = 1;
    const termios key_modes = KeyModes(modes);
    tcsetattr(STDIN_FILENO, TCSANOW, &key_modes);
  }
  Pause(kKeyPause);
  tcflush(STDIN_FILENO, TCIFLUSH);
  if (ReadByte(STDIN_FILENO)) DiscardRestOfKey(STDIN_FILENO);
  if (have_modes) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    modes_changed = 0;
  }
}

void WriteStandardOutput(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); }

void InstallSignalHandling() {
  for (int ignored : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ}) std::signal(ignored, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = PutTerminalBack;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  for (int ending : {SIGTERM, SIGHUP}) sigaction(ending, &action, nullptr);
}

}  // namespace tarnvel
