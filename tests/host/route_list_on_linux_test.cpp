// The route list on the real host: past the largest file position, replaced
// by another kind of entry, or cut between the two opens of an append.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "platform/linux_host.h"
#include "routegen/driver.h"
#include "testing/memory_terminal.h"
#include "tests/memory_platform.h"
#include "tests/run_support.h"

namespace tarnvel {
namespace {

using testing::ErrorOf;
using testing::WriterOver;

// A route list longer than a file position can name is not continued:
// the run ends before anything is written, rather than the position
// wrapping round and the line going over the head of the file.
TEST(RouteListOnLinux, PositionsPastTwoGibibytesEndTheRunBeforeAnyWrite) {
  char directory[] = "/tmp/tarnvel-big-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string path = std::string(directory) + "/ROUTES.LST";
  LinuxHost host;
  struct BigCase {
    off_t length;
    int error;
  };
  const off_t largest = std::numeric_limits<std::int32_t>::max();
  for (const BigCase c : {BigCase{largest - 1, 0}, BigCase{largest, kBadRecordNumber},
                          BigCase{off_t{1} << 32, kBadRecordNumber}}) {
    WriterOver run(host);
    run.state.RouteListPath = path;
    run.state.RouteSuffix = "ALL";
    ASSERT_EQ(truncate(path.c_str(), 0) == 0 || errno == ENOENT, true);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, c.length), 0);  // sparse: no blocks behind it
    close(fd);
    EXPECT_EQ(ErrorOf([&] { run.writer.Append("2", "250"); }), c.error) << c.length;
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, c.error == 0 ? c.length + 12 : c.length) << c.length;
    char head = 'x';
    const int check = open(path.c_str(), O_RDONLY);
    ASSERT_EQ(pread(check, &head, 1, 0), 1);
    close(check);
    EXPECT_EQ(head, '\0') << c.length;  // the head of the file is untouched
  }
  unlink(path.c_str());
  rmdir(directory);
}

// The same replacements on the real host, where the opens answer from the
// descriptor: each is refused, or written to, as at the first line.
TEST(RouteListOnLinux, AnEntryReplacedDuringTheRunIsRefusedAsAtTheFirstLine) {
  char directory[] = "/tmp/tarnvel-kinds-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string path = std::string(directory) + "/ROUTES.LST";
  struct KindCase {
    const char* what;
    std::function<void()> make;
    int error;
  };
  const KindCase cases[] = {
      {"FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, kPathFileAccessError},
      {"character device", [&] { ASSERT_EQ(symlink("/dev/null", path.c_str()), 0); },
       kPathFileAccessError},
      {"socket", [&] { testing::BindSocket(path); }, kPathFileAccessError},
      {"dangling link: refused, never written through",
       [&] { ASSERT_EQ(symlink((path + ".gone").c_str(), path.c_str()), 0); },
       kPathFileAccessError},
      {"link to a regular file",
       [&] {
         close(open((path + ".gone").c_str(), O_WRONLY | O_CREAT, 0644));
         ASSERT_EQ(symlink((path + ".gone").c_str(), path.c_str()), 0);
       },
       kPathFileAccessError},
      {"hard link",
       [&] {
         close(open((path + ".gone").c_str(), O_WRONLY | O_CREAT, 0644));
         ASSERT_EQ(link((path + ".gone").c_str(), path.c_str()), 0);
       },
       kPathFileAccessError},
      {"directory", [&] { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }, kPathFileAccessError},
      {"read-only file", [&] { close(open(path.c_str(), O_WRONLY | O_CREAT, 0444)); },
       kPathFileAccessError},
  };
  LinuxHost host;
  for (const auto& c : cases) {
    for (const bool after_a_line : {false, true}) {
      WriterOver run(host);
      run.state.RouteListPath = path;
      if (after_a_line) run.writer.Append("2", "250");
      unlink(path.c_str());
      unlink((path + ".gone").c_str());
      rmdir(path.c_str());
      c.make();
      EXPECT_EQ(ErrorOf([&] { run.writer.Append("2", "250"); }), c.error)
          << c.what << ", " << after_a_line;
      run.run.CloseAllFiles();
      unlink(path.c_str());
      unlink((path + ".gone").c_str());
      rmdir(path.c_str());
    }
  }
  rmdir(directory);
}

// The route list removed, cut or replaced by a shorter file between the two
// opens of an append: the line goes at the end of the file as the second
// open finds it (over an end-of-data mark there), never after a hole of NUL
// bytes as long as the file was.
// Each line opens the route list twice, to find its end and to write: the
// fourth open is the one that writes the second line.
class CuttingHost : public LinuxHost {
 public:
  explicit CuttingHost(std::function<void()> cut) : cut_(std::move(cut)) {}
  HostStatus OpenUnfollowed(int lock, const std::string& name, HostAccess access, bool create,
                            int* handle) override {
    if (name.ends_with("ROUTES.LST") && ++route_list_opens_ == 4) cut_();
    return LinuxHost::OpenUnfollowed(lock, name, access, create, handle);
  }

 private:
  std::function<void()> cut_;
  int route_list_opens_ = 0;
};

TEST(RouteListOnLinux, AListCutBetweenTheTwoOpensGetsTheLineAtItsEnd) {
  testing::ScratchDirectory dir;
  dir.MakeDirectory("OUT");
  dir.Write("NODES.CFG", "Net\r\nd:\\nodelist\r\n all\r\nd:\\out\\routes.lst\r\n");
  dir.Write("NODELIST.123", "Zone,2,z\r\nHost,1,a\r\nHost,2,b\r\nHost,3,c\r\n");
  const std::string routes = dir / "OUT/ROUTES.LST";
  struct CutCase {
    const char* what;
    std::function<void()> cut;  // just before the second append writes
    std::string after;
  };
  const CutCase cases[] = {
      {"removed", [&] { unlink(routes.c_str()); }, "#2:2/ALL\r\n#2:3/ALL\r\n"},
      {"emptied", [&] { truncate(routes.c_str(), 0); }, "#2:2/ALL\r\n#2:3/ALL\r\n"},
      {"cut short", [&] { truncate(routes.c_str(), 4); }, "#2:1#2:2/ALL\r\n#2:3/ALL\r\n"},
      {"replaced by a shorter file ending in a mark",
       [&] { dir.Write("OUT/ROUTES.LST", "ab\x1A"); }, "ab#2:2/ALL\r\n#2:3/ALL\r\n"},
  };
  setenv("TARNVEL_DRIVE_D", dir.path().c_str(), 1);
  for (const auto& c : cases) {
    CuttingHost host(c.cut);
    MemoryTerminal terminal{MemoryTerminal::Console::kNone};
    EXPECT_EQ(RunTarnvel({"d:\\nodes.cfg"}, host, terminal, terminal, terminal), 0) << c.what;
    EXPECT_EQ(dir.Read("OUT/ROUTES.LST"), c.after) << c.what;
  }
  unsetenv("TARNVEL_DRIVE_D");
}

}  // namespace
}  // namespace tarnvel
