// Signals on the real host, without a terminal. The configuration comes
// down a pipe (the program reads /dev/stdin), so that a run waits in its
// first read for as long as the test likes: a signal sent then reaches a run
// in the middle of its work.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "platform/linux_signals.h"
#include "tests/run_support.h"

namespace tarnvel {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WaitUntil(const std::function<bool()>& condition) {
  for (int tries = 0; tries < 200; ++tries) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return condition();
}

// Asleep in a read of a pipe: in the state S, with the pipe open as a file
// of its own (descriptor 3 or higher), not only as standard input.
bool ReadingAPipe(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string stat = ReadFile(proc + "/stat");
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos || stat.compare(name_end, 3, ") S") != 0) return false;
  std::error_code ignored;
  for (const fs::directory_entry& fd : fs::directory_iterator(proc + "/fd", ignored)) {
    if (std::stoi(fd.path().filename().string()) < 3) continue;
    if (fs::read_symlink(fd.path(), ignored).string().starts_with("pipe:")) return true;
  }
  return false;
}

// No signal waits to be handled any more: the handler, if any, has run.
bool NothingPending(pid_t pid) {
  const std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
  for (const char* pending : {"SigPnd:\t", "ShdPnd:\t"}) {
    const std::size_t at = status.find(pending);
    if (at == std::string::npos) return true;  // gone
    if (status.compare(at + 8, 16, std::string(16, '0')) != 0) return false;
  }
  return true;
}

int ExitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A program that has ended already does not end the test with SIGPIPE.
void WriteAndClose(int fd, std::string_view bytes) {
  void (*before)(int) = std::signal(SIGPIPE, SIG_IGN);
  [[maybe_unused]] const ssize_t written = write(fd, bytes.data(), bytes.size());
  close(fd);
  std::signal(SIGPIPE, before);
}

// The program in dir, in a session of its own, with the signals in ignored
// ignored as a parent (nohup) leaves them; the configuration is written to
// *configuration.
pid_t StartReadingConfiguration(const testing::ScratchDirectory& dir, const sigset_t& ignored,
                                int* configuration) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    dup2(pipe_ends[0], 0);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(dir.path().c_str()) != 0) _exit(120);
    for (int signal = 1; signal < NSIG; ++signal) {
      if (sigismember(&ignored, signal) == 1) std::signal(signal, SIG_IGN);
    }
    execl(TARNVEL_BINARY, TARNVEL_BINARY, "/dev/stdin", nullptr);
    _exit(121);
  }
  close(pipe_ends[0]);
  *configuration = pipe_ends[1];
  return child;
}

// A signal ignored when the program starts stays ignored: under nohup a
// closed terminal does not cut the run short. One that is not ignored still
// ends it, with the status of the signal.
TEST(Signals, ASignalIgnoredAtStartStaysIgnored) {
  struct SignalCase {
    int signal;
    bool ignored;
    int status;
  };
  const SignalCase cases[] = {
      {SIGHUP, true, 0},
      {SIGTERM, true, 0},
      {SIGHUP, false, 128 + SIGHUP},
      {SIGTERM, false, 128 + SIGTERM},
  };
  for (const SignalCase& run : cases) {
    const std::string name = std::string(strsignal(run.signal)) + (run.ignored ? ", ignored" : "");
    testing::ScratchDirectory dir;
    dir.Write("NODELIST.123", "Zone,2,a\r\nHost,5,b\r\nHost,6,c\r\n");
    sigset_t ignored;
    sigemptyset(&ignored);
    if (run.ignored) sigaddset(&ignored, run.signal);
    int configuration = -1;
    const pid_t pid = StartReadingConfiguration(dir, ignored, &configuration);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WaitUntil([&] { return ReadingAPipe(pid); })) << name;
    kill(pid, run.signal);
    EXPECT_TRUE(WaitUntil([&] { return NothingPending(pid); })) << name;
    WriteAndClose(configuration, testing::kOneFolderConfig);
    EXPECT_EQ(ExitStatus(pid), run.status) << name;
    EXPECT_EQ(dir.Read("ROUTES.LST"), run.ignored ? "#2:5/ALL\r\n#2:6/ALL\r\n" : "<missing>")
        << name;
  }
}

// The program's handlers restart the calls they interrupt: a stop and a
// continue in the middle of a plain read() do not make it fail.
TEST(Signals, HandlersRestartTheCallsTheyInterrupt) {
  int data[2];
  ASSERT_EQ(pipe(data), 0);
  const pid_t child = fork();
  if (child == 0) {
    // Without a terminal, and in a process group that no shell watches, so
    // that the stop itself is let go; the handlers still run.
    setsid();
    close(data[1]);
    InstallSignalHandling();
    char byte = 0;
    _exit(read(data[0], &byte, 1) == 1 && byte == 'x' ? 0 : 1);
  }
  close(data[0]);
  for (const int signal : {SIGTSTP, SIGCONT}) {
    EXPECT_TRUE(WaitUntil([&] { return ReadingAPipe(child); })) << strsignal(signal);
    kill(child, signal);
    EXPECT_TRUE(WaitUntil([&] { return NothingPending(child); })) << strsignal(signal);
  }
  WriteAndClose(data[1], "x");
  EXPECT_EQ(ExitStatus(child), 0);
}

}  // namespace
}  // namespace tarnvel
