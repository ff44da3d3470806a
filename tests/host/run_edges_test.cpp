// Whole runs at the edges of the process: started with standard streams
// closed, run twice at once on one route list, given a route list that is no
// regular file, or asked for an answer that cannot be written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <regex>

#include "platform/linux_host.h"
#include "routegen/driver.h"
#include "testing/memory_terminal.h"
#include "tests/run_support.h"

namespace tarnvel {
namespace {

using testing::LongNodelist;
using testing::RunTarnvelProgramOn;
using testing::ScratchDirectory;

class RunEdges : public ::testing::Test {
 protected:
  RunEdges() {
    dir.MakeDirectory("NET");
    dir.MakeDirectory("OUT");
    dir.Write("NODES.CFG", testing::kTypicalConfig);
  }
  std::vector<std::string> Drive() const { return {"TARNVEL_DRIVE_D=" + dir.path()}; }

  ScratchDirectory dir;
};

// A route list grown past 2 GiB from outside while the run goes on: the
// next append ends the run with "Bad record number" while the route list is
// open. Had standard input and output stayed closed, the nodelist and the
// route list would have taken their places, and the report would have gone
// over the head of the route list.
TEST_F(RunEdges, ClosedStandardStreamsNeverLetTheReportIntoTheRouteList) {
  const LongNodelist nets(20000);
  dir.Write("NET/NODELIST.123", nets.nodelist);
  const std::string routes = dir / "OUT/ROUTES.LST";
  const off_t length = off_t{1} << 31;

  const auto started = testing::StartTarnvelProgramOn("", "", {"nodes.cfg"}, dir.path(), Drive());
  struct stat st;
  while (stat(routes.c_str(), &st) != 0 || st.st_size == 0) {
  }
  // Stopped, the run cannot finish while the file grows.
  ASSERT_EQ(kill(started.pid, SIGSTOP), 0);
  int status = 0;
  ASSERT_EQ(waitpid(started.pid, &status, WUNTRACED), started.pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  ASSERT_EQ(truncate(routes.c_str(), length), 0);  // sparse: no blocks behind the growth
  ASSERT_EQ(kill(started.pid, SIGCONT), 0);
  const auto result = testing::FinishTarnvelProgram(started);

  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.errors, "tarnvel: appending a route line: D:\\OUT\\ROUTES.LST (" + routes +
                               "): Bad record number\n");
  ASSERT_EQ(stat(routes.c_str(), &st), 0);
  ASSERT_GE(st.st_size, length);
  char head[10];
  // A line the stop caught half way goes in at the new end; nothing else
  // follows the growth.
  std::string tail(static_cast<std::size_t>(st.st_size - length), '\0');
  const int fd = open(routes.c_str(), O_RDONLY);
  ASSERT_EQ(pread(fd, head, sizeof head, 0), static_cast<ssize_t>(sizeof head));
  ASSERT_EQ(pread(fd, tail.data(), tail.size(), length), static_cast<ssize_t>(tail.size()));
  close(fd);
  EXPECT_EQ(std::string(head, sizeof head), "#2:1/ALL\r\n");
  EXPECT_TRUE(std::regex_match(tail, std::regex("(#2:[0-9]+/ALL\r\n)?"))) << tail;
}

TEST_F(RunEdges, OverlappingRunsOnOneRouteListTakeTurns) {
  const LongNodelist nets(2000);
  dir.Write("NET/NODELIST.123", nets.nodelist);
  for (int pair = 0; pair < 5; ++pair) {
    const int first = testing::StartTarnvelProgram({"nodes.cfg"}, dir.path(), Drive());
    const int second = testing::StartTarnvelProgram({"nodes.cfg"}, dir.path(), Drive());
    for (const int child : {first, second}) {
      int status = -1;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "pair " << pair;
    }
    // Garbled, the list is long: only its length is shown.
    const std::string routes = dir.Read("OUT/ROUTES.LST");
    EXPECT_TRUE(routes == nets.routes) << "pair " << pair << ": " << routes.size() << " bytes";
  }
}

// The run's terminal lets the other run go as soon as the run says that it
// waits for it.
class ReleasingTerminal : public MemoryTerminal {
 public:
  explicit ReleasingTerminal(int held) : MemoryTerminal(Console::kNone), held_(held) {}
  void WriteStderr(std::string_view bytes) override {
    MemoryTerminal::WriteStderr(bytes);
    if (held_ >= 0) close(held_);
    held_ = -1;
  }

 private:
  int held_;
};

// Another run holds the lock of the route list's directory: the run waits a
// second, says so once, and goes on when the other is done.
TEST_F(RunEdges, ARunThatWaitsForAnotherSaysSoOnce) {
  dir.Write("NET/NODELIST.123", "Zone,2,z\r\nHost,5,x\r\n");
  dir.Write("OUT/ROUTES.LST", "#9:9/OLD\r\n");
  const int held = open((dir / "OUT").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  setenv("TARNVEL_DRIVE_D", dir.path().c_str(), 1);
  LinuxHost host;
  ReleasingTerminal terminal(held);
  const int status = RunTarnvel({"d:\\nodes.cfg"}, host, terminal, terminal, terminal);
  unsetenv("TARNVEL_DRIVE_D");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(terminal.stderr_bytes,
            "tarnvel: waiting for another run writing D:\\OUT\\ROUTES.LST (" + dir.path() +
                "/OUT/ROUTES.LST)\n");
  EXPECT_EQ(dir.Read("OUT/ROUTES.LST"), "#2:5/ALL\r\n");
}

// The first block device of /dev, or "" when there is none.
std::string SomeBlockDevice() {
  for (const char* name : {"/dev/loop0", "/dev/sda", "/dev/vda", "/dev/nvme0n1", "/dev/ram0"}) {
    struct stat st;
    if (stat(name, &st) == 0 && S_ISBLK(st.st_mode)) return name;
  }
  return "";
}

// Only a regular file takes route lines: whatever else line 4 names is
// refused at the first append, named in the hint, and left where it is.
TEST_F(RunEdges, ARouteListThatIsNoRegularFileIsRefusedAndNamed) {
  struct KindCase {
    std::string what;
    std::function<void(const std::string&)> make;  // makes OUT/ROUTES.LST
    std::string line4;
    std::string host_path;
    std::string hint;
  };
  const std::string routes = dir / "OUT/ROUTES.LST";
  std::vector<KindCase> cases = {
      {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
       "d:\\out\\routes.lst", routes, "it is a FIFO (named pipe), not a regular file"},
      {"socket", testing::BindSocket, "d:\\out\\routes.lst", routes,
       "it is a socket, not a regular file"},
      {"link to /dev/null",
       [](const std::string& path) { ASSERT_EQ(symlink("/dev/null", path.c_str()), 0); },
       "d:\\out\\routes.lst", routes, "it is a character device, not a regular file"},
      {"/dev/null itself", [](const std::string&) {}, "c:\\dev\\null", "/dev/null",
       "it is a character device, not a regular file"},
  };
  if (const std::string block = SomeBlockDevice(); !block.empty()) {
    cases.push_back(
        {"link to " + block,
         [block](const std::string& path) { ASSERT_EQ(symlink(block.c_str(), path.c_str()), 0); },
         "d:\\out\\routes.lst", routes, "it is a block device, not a regular file"});
  }
  dir.Write("NET/NODELIST.123", "Zone,2,z\r\nHost,5,x\r\n");
  for (const auto& c : cases) {
    unlink(routes.c_str());
    c.make(routes);
    dir.Write("NODES.CFG", "Net\r\nd:\\net\\nodelist\r\n all\r\n" + c.line4 + "\r\n");
    const auto result = testing::RunTarnvelProgram({"nodes.cfg"}, dir.path(), Drive());
    EXPECT_EQ(result.status, 255) << c.what;
    EXPECT_TRUE(std::regex_search(result.output,
                                  std::regex(testing::ReportPattern("Path/File access error"))))
        << c.what << ": " << result.output;
    std::string dos = c.line4;
    for (char& ch : dos) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(result.errors, "tarnvel: appending a route line: " + dos + " (" + c.host_path +
                                 "): Path/File access error; " + c.hint + "\n")
        << c.what;
    EXPECT_TRUE(c.host_path != routes || dir.Exists("OUT/ROUTES.LST")) << c.what;
  }
}

// An answer that does not reach standard output ends with the status of a
// failed run and says why.
TEST_F(RunEdges, AnAnswerThatCannotBeWrittenFails) {
  struct AnswerCase {
    const char* word;
    const char* output;  // "" for closed
    const char* reason;
  };
  const AnswerCase cases[] = {
      {"--help", "/dev/full", "No space left on device"},
      {"--version", "/dev/full", "No space left on device"},
      {"-V", "", "Bad file descriptor"},
  };
  for (const auto& c : cases) {
    const auto result = RunTarnvelProgramOn("/dev/null", c.output, {c.word}, dir.path());
    EXPECT_EQ(result.status, 255) << c.word << " " << c.output;
    EXPECT_EQ(result.errors,
              std::string("tarnvel: writing the answer to standard output: ") + c.reason + "\n")
        << c.word << " " << c.output;
  }
}

}  // namespace
}  // namespace tarnvel
