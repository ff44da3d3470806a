#include "platform/linux_signals.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <string_view>

namespace tarnvel {
namespace {

// What the signal handlers need to put the terminal back, take it again and
// write their last words. These are globals only because a handler must
// reach them: plain values and buffers, each set before it is relied on.
volatile std::sig_atomic_t console_fd = -1;
volatile std::sig_atomic_t console_written = 0;

// The modes the program works in: the shell's own, keys silenced for the
// run, or those of the key prompt.
volatile std::sig_atomic_t wanted_modes = static_cast<int>(TerminalModes::kShell);
// The modes the terminal had when the program last took it, to give back.
termios shell_modes;
volatile std::sig_atomic_t modes_taken = 0;
// The program wants the terminal but found another job in the foreground;
// until it gets there, each display step looks whether it has.
volatile std::sig_atomic_t waiting_for_front = 0;
std::atomic<int> continued{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets it");

// Each buffer is empty while the program fills it, so a handler never
// writes half of an old text and half of a new one.
struct HandlerBytes {
  char bytes[32];
  volatile std::sig_atomic_t size = 0;
};
// Where a signal that ends or stops the program leaves the cursor.
HandlerBytes signal_end;
// The failed run's line for standard error while it waits to be written, so
// that a signal that ends the run first still writes it. A global only
// because the handler must reach it.
char held_line[16384];
volatile std::sig_atomic_t held_line_size = 0;

// CAN ends any control sequence a write was cut off in; then the scrolling
// region is reset (the cursor kept where it is), and the colours and the
// cursor are given back: everything the painter sets.
constexpr char kPutBack[] =
    "\x18\x1b"
    "7\x1b[r\x1b"
    "8\x1b[0m\x1b[?25h";

// How often a key prompt in the background looks whether a shell has
// brought it to the foreground without continuing it.
constexpr timespec kLookForFront{0, 500'000'000};

void CopyForHandler(HandlerBytes& to, std::string_view bytes) {
  to.size = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::size_t size = std::min(bytes.size(), sizeof to.bytes);
  std::copy_n(bytes.data(), size, to.bytes);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  to.size = static_cast<std::sig_atomic_t>(size);
}

// Set by the alarm's handler: a global for that handler alone.
volatile std::sig_atomic_t alarm_rang = 0;

void NoteAlarm(int) { alarm_rang = 1; }

// A write from a signal handler gives up after a second: a terminal held by
// flow control (Ctrl-S) or a pipe that nobody reads must not keep the
// handler, and the program with it, waiting for ever.
void WriteFromHandler(int fd, const char* bytes, std::size_t size) {
  struct sigaction wake {};
  struct sigaction saved {};
  wake.sa_handler = NoteAlarm;  // without SA_RESTART: the write gives up
  sigemptyset(&wake.sa_mask);
  sigaction(SIGALRM, &wake, &saved);
  alarm_rang = 0;
  alarm(1);
  while (size > 0 && !alarm_rang) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  alarm(0);
  sigaction(SIGALRM, &saved, nullptr);
}

// Only the foreground job may set the modes; a job in the background that
// tried would be stopped. A terminal with no foreground job, or one that is
// not the controlling terminal, holds no job back.
bool InForeground() {
  const pid_t front = tcgetpgrp(STDIN_FILENO);
  return front <= 0 || front == getpgrp();
}

termios ModesFor(int wanted, termios modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  if (wanted == static_cast<int>(TerminalModes::kKeys)) {
    // Every key is just a key: no line editing, no signal or flow control
    // keys.
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
  }
  return modes;
}

// Puts the wanted modes into effect when the program is in the foreground,
// keeping the modes the terminal had before, to give them back; otherwise
// notes that it waits to get there. Safe in a signal handler.
void ApplyWantedModes() {
  if (wanted_modes == static_cast<int>(TerminalModes::kShell)) return;
  if (!modes_taken) {
    waiting_for_front = InForeground() ? 0 : 1;
    if (waiting_for_front || tcgetattr(STDIN_FILENO, &shell_modes) != 0) return;
  }
  const termios modes = ModesFor(wanted_modes, shell_modes);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &modes) == 0) modes_taken = 1;
}

// Safe in a signal handler.
void PutModesBack() {
  if (!modes_taken) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
  modes_taken = 0;
}

// The signals whose handlers change the terminal modes.
sigset_t JobSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int held : {SIGTERM, SIGHUP, SIGTSTP, SIGCONT}) sigaddset(&set, held);
  return set;
}

// The program changes the modes with those handlers held off, so that none
// of them acts on a change half made.
class JobSignalsHeld {
 public:
  JobSignalsHeld() {
    const sigset_t held = JobSignals();
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~JobSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  JobSignalsHeld(const JobSignalsHeld&) = delete;
  JobSignalsHeld& operator=(const JobSignalsHeld&) = delete;

  // The mask to wait in: the held signals let in.
  const sigset_t& Before() const { return before_; }

 private:
  sigset_t before_;
};

// The terminal as the shell had it, the cursor where the shell goes on.
// Safe in a signal handler.
void PutTerminalBackFromHandler() {
  PutModesBack();
  if (console_fd < 0) return;
  char bytes[sizeof kPutBack + sizeof signal_end.bytes];
  std::size_t size = 0;
  if (console_written) {
    std::copy_n(kPutBack, sizeof kPutBack - 1, bytes);
    size = sizeof kPutBack - 1;
  }
  const std::size_t end_size = static_cast<std::size_t>(signal_end.size);
  std::copy_n(signal_end.bytes, end_size, bytes + size);
  size += end_size;
  if (size > 0) WriteFromHandler(console_fd, bytes, size);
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
  PutTerminalBackFromHandler();
  const std::size_t line_size = static_cast<std::size_t>(held_line_size);
  if (line_size > 0) WriteFromHandler(STDERR_FILENO, held_line, line_size);
  RaiseByDefault(signal_number);
}

void InstallHandler(int signal_number, void (*handler)(int));

// Ctrl-Z: the shell gets the terminal as it was; SIGCONT takes it again.
void StopWithTerminalBack(int signal_number) {
  const int saved_errno = errno;
  PutTerminalBackFromHandler();
  RaiseByDefault(signal_number);
  InstallHandler(signal_number, StopWithTerminalBack);
  errno = saved_errno;
}

// Continued after a stop, or brought to the foreground (fg): the terminal is
// taken again if the program is in the foreground now, and the console is
// painted afresh at the next display step.
void TakeTerminalBack(int) {
  const int saved_errno = errno;
  ApplyWantedModes();
  continued = 1;
  errno = saved_errno;
}

// Every handler restarts the calls it interrupts, so that a stop and a
// continue never make a read or a write fail. None of them runs inside
// another, and SIGTTOU is held off while they write, so that a handler of a
// job in the background puts the terminal back instead of being stopped.
void InstallHandler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  action.sa_mask = JobSignals();
  sigaddset(&action.sa_mask, SIGTTOU);
  sigaction(signal_number, &action, nullptr);
}

bool IgnoredAtStart(int signal_number) {
  struct sigaction current {};
  return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void ShareConsoleWithHandlers(int fd) { console_fd = fd; }

void NoteConsoleWritten() { console_written = 1; }

bool ConsoleWritten() { return console_written != 0; }

std::string_view PutBackBytes() { return std::string_view(kPutBack, sizeof kPutBack - 1); }

TerminalModes WantedModes() { return static_cast<TerminalModes>(static_cast<int>(wanted_modes)); }

void WantModes(TerminalModes modes) {
  const int wanted = static_cast<int>(modes);
  const JobSignalsHeld held;
  wanted_modes = wanted;
  if (modes == TerminalModes::kShell) {
    waiting_for_front = 0;
    PutModesBack();
  } else {
    ApplyWantedModes();
  }
}

// Waits until a key can be read in the foreground. In the background the
// terminal is not the program's to flush or read: it waits for SIGCONT, and
// looks now and then whether it was brought to the foreground without one.
KeyWait WaitForKeyInFront() {
  // A continue between a look and the wait is not missed: the wait alone
  // lets it in.
  const JobSignalsHeld held;
  bool flushed = false;
  for (;;) {
    if (continued != 0) return KeyWait::kContinued;
    const bool in_front = InForeground();
    if (in_front && waiting_for_front) {
      ApplyWantedModes();
      continued = 1;
      return KeyWait::kContinued;
    }
    if (in_front && !flushed) {
      tcflush(STDIN_FILENO, TCIFLUSH);
      flushed = true;
    }
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    const int got =
        ppoll(&ready, in_front ? 1 : 0, in_front ? nullptr : &kLookForFront, &held.Before());
    if (got > 0) return KeyWait::kKeyReady;
    if (got < 0 && errno != EINTR) return KeyWait::kNoKey;
  }
}

bool TakeContinued() {
  if (waiting_for_front && InForeground()) {
    const JobSignalsHeld held;
    ApplyWantedModes();
    continued = 1;
  }
  return continued.exchange(0) != 0;
}

void SetSignalEndBytes(std::string_view console_bytes) {
  CopyForHandler(signal_end, console_bytes);
}

void HoldLineForHandlers(std::string_view line) {
  held_line_size = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // A line too long for the buffer keeps its end, cut short.
  const std::size_t size = std::min(line.size(), sizeof held_line);
  std::copy_n(line.data(), size, held_line);
  if (size < line.size()) held_line[size - 1] = '\n';
  std::atomic_signal_fence(std::memory_order_seq_cst);
  held_line_size = static_cast<std::sig_atomic_t>(size);
}

void ForgetHeldLine() {
  held_line_size = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void InstallSignalHandling() {
  for (int ignored : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ}) std::signal(ignored, SIG_IGN);
  // Whoever ignores a signal for the program (nohup, a parent that ignores
  // SIGTERM) means the run to outlive it.
  for (int ending : {SIGTERM, SIGHUP}) {
    if (!IgnoredAtStart(ending)) InstallHandler(ending, EndWithTerminalBack);
  }
  if (!IgnoredAtStart(SIGTSTP)) InstallHandler(SIGTSTP, StopWithTerminalBack);
  InstallHandler(SIGCONT, TakeTerminalBack);
}

}  // namespace tarnvel
