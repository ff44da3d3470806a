#include "routegen/route_list.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/linux_host.h"
#include "routegen/state.h"
#include "tests/memory_platform.h"

namespace tarnvel {
namespace {

using testing::ErrorOf;

class RouteList : public testing::MemoryPlatformTest {
 protected:
  RouteList() {
    ResetState();
    host.AddDirectory("/work/OUT");
    RouteListPath = " d:\\out\\routes.lst ";
    RouteSuffix = " all";
    host.MapDrive('D', "/work");
  }

  void Append(const Text& zone, const Text& net) {
    CurrentZone = zone;
    CurrentNet = net;
    AppendRouteLine();
  }

  std::string Routes() { return host.Contents("/work/OUT/ROUTES.LST").value_or("<missing>"); }
};

TEST_F(RouteList, WorkedExampleAppendsWholeLinesOneAfterAnother) {
  Append("7", "100");
  EXPECT_EQ(Routes(), "#7:100/ALL\r\n");
  Append("7", "101");
  Append("8", "200");
  EXPECT_EQ(Routes(), "#7:100/ALL\r\n#7:101/ALL\r\n#8:200/ALL\r\n");
  EXPECT_EQ(Routes().size(), 36u);
  EXPECT_EQ(host.OpenHandleCount(), 0);  // nothing held open between lines
}

TEST_F(RouteList, AnEndOfDataMarkInTheLast128BytesIsWrittenOver) {
  struct MarkCase {
    const char* what;
    std::string before;
    std::string after;
  };
  const std::string line = "#7:100/ALL\r\n";
  const std::string forty = std::string(39, 'r') + "\x1A";
  std::string three_hundred = std::string(300, 'r');
  three_hundred[250] = '\x1A';
  std::string thousand = std::string(1000, 'r');
  thousand[100] = '\x1A';
  const MarkCase cases[] = {
      {"40 bytes ending in the mark", forty, std::string(39, 'r') + line},
      {"mark at 250 of 300: the rest beyond the line stays", three_hundred,
       three_hundred.substr(0, 250) + line + three_hundred.substr(262)},
      {"mark at 100 of 1000 is not seen", thousand, thousand + line},
      {"empty file", "", line},
  };
  // A read may deliver less than asked, as on a network file system: the
  // mark is found all the same.
  for (const std::size_t read_limit : {SIZE_MAX, std::size_t{1}, std::size_t{7}}) {
    host.SetReadLimit(read_limit);
    for (const auto& c : cases) {
      host.AddFile("/work/OUT/ROUTES.LST", c.before);
      Append("7", "100");
      EXPECT_EQ(Routes(), c.after) << c.what << ", reads of at most " << read_limit;
    }
  }
}

TEST_F(RouteList, LineIsBuiltFromTheStateAsItIs) {
  RouteSuffix = "   ";
  Append("", "100");  // a host line before any zone line
  EXPECT_EQ(Routes(), "#:100/\r\n");
}

TEST_F(RouteList, AppendFailuresLeaveTheFileAsItWas) {
  struct AppendCase {
    const char* what;
    std::function<void(MemoryHost&)> arrange;
    Text path;
    int error;
  };
  const AppendCase cases[] = {
      {"missing directory", [](MemoryHost&) {}, "d:\\nosuch\\routes.lst", kPathNotFound},
      {"read-only file",
       [](MemoryHost& h) { h.AddFile("/work/OUT/ROUTES.LST", "#1:1/X\r\n", false); },
       "d:\\out\\routes.lst", kPathFileAccessError},
      {"directory of that name", [](MemoryHost& h) { h.AddDirectory("/work/OUT/ROUTES.LST"); },
       "d:\\out\\routes.lst", kPathFileAccessError},
      {"empty name", [](MemoryHost&) {}, "  ", kBadFileNameOrNumber},
      {"wildcard", [](MemoryHost&) {}, "d:\\out\\*.lst", kBadFileName},
  };
  for (const auto& c : cases) {
    MemoryHost fresh;
    fresh.AddDirectory("/work/OUT");
    fresh.MapDrive('D', "/work");
    fresh.SetWorkingDirectory("/work");
    c.arrange(fresh);
    StartRun(Platform{&fresh, nullptr, {}});
    RouteListPath = c.path;
    EXPECT_EQ(ErrorOf([&] { Append("7", "100"); }), c.error) << c.what;
    EXPECT_EQ(fresh.OpenHandleCount(), 0) << c.what;
    CloseAllFiles();
  }
}

TEST_F(RouteList, AFullDiskNeverLeavesATornLine) {
  Append("2", "250");
  host.SetDiskSpace(5);
  EXPECT_EQ(ErrorOf([&] { Append("2", "251"); }), kDiskFull);
  EXPECT_EQ(Routes(), "#2:250/ALL\r\n");
  EXPECT_EQ(host.OpenHandleCount(), 0);
}

// The file a run appends to is opened straight away from the second line on;
// whatever stands in its place by then is refused as at the first line.
TEST_F(RouteList, AnEntryReplacedDuringTheRunIsRefusedAsAtTheFirstLine) {
  struct ReplacedCase {
    const char* what;
    std::function<void(MemoryHost&)> replace;
    int error;
  };
  const std::string routes = "/work/OUT/ROUTES.LST";
  const ReplacedCase cases[] = {
      {"FIFO", [&](MemoryHost& h) { h.AddFifo(routes, ""); }, kPathFileAccessError},
      {"character device", [&](MemoryHost& h) { h.AddCharDevice(routes, ""); },
       kPathFileAccessError},
      {"socket", [&](MemoryHost& h) { h.AddSocket(routes); }, kPathFileAccessError},
      {"dangling link: created", [&](MemoryHost& h) { h.AddDanglingLink(routes); }, 0},
      {"directory", [&](MemoryHost& h) { h.AddDirectory(routes); }, kPathFileAccessError},
      {"read-only file", [&](MemoryHost& h) { h.AddFile(routes, "", false); },
       kPathFileAccessError},
      {"its directory gone", [](MemoryHost& h) { h.Discard("/work/OUT"); }, kPathNotFound},
  };
  for (const auto& c : cases) {
    for (const bool after_a_line : {false, true}) {
      MemoryHost fresh;
      fresh.AddDirectory("/work/OUT");
      fresh.MapDrive('D', "/work");
      fresh.SetWorkingDirectory("/work");
      StartRun(Platform{&fresh, nullptr, {}});
      if (after_a_line) Append("7", "100");
      fresh.Discard(routes);
      c.replace(fresh);
      EXPECT_EQ(ErrorOf([&] { Append("7", "101"); }), c.error) << c.what << ", " << after_a_line;
      EXPECT_EQ(fresh.OpenHandleCount(), 0) << c.what;
      CloseAllFiles();
    }
  }
}

// 39 bytes and an end-of-data mark, 5 bytes free: the line goes over the
// mark, does not fit, and the mark comes back.
TEST_F(RouteList, AFailedWriteOverTheMarkPutsTheMarkBack) {
  const std::string before = std::string(39, 'r') + "\x1A";
  host.AddFile("/work/OUT/ROUTES.LST", before);
  host.SetDiskSpace(5);
  EXPECT_EQ(ErrorOf([&] { Append("7", "100"); }), kDiskFull);
  EXPECT_EQ(Routes(), before);
  EXPECT_EQ(host.OpenHandleCount(), 0);
}

TEST_F(RouteList, WriteFailuresBecomeTheirErrorNumbers) {
  struct WriteCase {
    int host_error;
    int error;
  };
  const WriteCase cases[] = {{ENOSPC, kDiskFull},        {EDQUOT, kDiskFull},
                             {EFBIG, kDiskFull},         {EIO, kDeviceIoError},
                             {EROFS, kPermissionDenied}, {EACCES, kPathFileAccessError}};
  for (const auto& c : cases) {
    host.AddFile("/work/OUT/ROUTES.LST", "#1:1/ALL\r\n");
    host.FailOperation(HostOp::kWrite, 1, c.host_error);
    EXPECT_EQ(ErrorOf([&] { Append("7", "100"); }), c.error) << c.host_error;
    EXPECT_EQ(Routes(), "#1:1/ALL\r\n");
    CloseAllFiles();
  }
}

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
    StartRun(Platform{&host, nullptr, {}});
    ResetState();
    RouteListPath = path;
    RouteSuffix = "ALL";
    CurrentZone = "2";
    CurrentNet = "250";
    ASSERT_EQ(truncate(path.c_str(), 0) == 0 || errno == ENOENT, true);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, c.length), 0);  // sparse: no blocks behind it
    close(fd);
    EXPECT_EQ(ErrorOf([] { AppendRouteLine(); }), c.error) << c.length;
    CloseAllFiles();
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

void BindSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);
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
      {"socket", [&] { BindSocket(path); }, kPathFileAccessError},
      {"dangling link: created",
       [&] { ASSERT_EQ(symlink((path + ".gone").c_str(), path.c_str()), 0); }, 0},
      {"directory", [&] { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }, kPathFileAccessError},
      {"read-only file", [&] { close(open(path.c_str(), O_WRONLY | O_CREAT, 0444)); },
       kPathFileAccessError},
  };
  LinuxHost host;
  for (const auto& c : cases) {
    for (const bool after_a_line : {false, true}) {
      StartRun(Platform{&host, nullptr, {}});
      ResetState();
      RouteListPath = path;
      CurrentZone = "2";
      CurrentNet = "250";
      if (after_a_line) AppendRouteLine();
      unlink(path.c_str());
      unlink((path + ".gone").c_str());
      rmdir(path.c_str());
      c.make();
      EXPECT_EQ(ErrorOf([] { AppendRouteLine(); }), c.error) << c.what << ", " << after_a_line;
      CloseAllFiles();
      unlink(path.c_str());
      unlink((path + ".gone").c_str());
      rmdir(path.c_str());
    }
  }
  rmdir(directory);
}

class RemoveRouteList : public RouteList {};

TEST_F(RemoveRouteList, DeletesOnlyTheOneRouteListFile) {
  host.AddFile("/work/OUT/ROUTES.LST", "old");
  host.AddFile("/work/OUT/OTHER.LST", "keep");
  RemoveOldRouteList();
  EXPECT_FALSE(host.Exists("/work/OUT/ROUTES.LST"));
  EXPECT_TRUE(host.Exists("/work/OUT/OTHER.LST"));
  RemoveOldRouteList();  // none there: nothing happens
}

TEST_F(RemoveRouteList, RefusalsLeaveEverythingInPlace) {
  host.AddFile("/work/OUT/ROUTES.LST", "old", false);
  EXPECT_EQ(ErrorOf([] { RemoveOldRouteList(); }), kPathFileAccessError);
  EXPECT_EQ(Routes(), "old");

  host.AddFile("/work/OUT/A.LST", "keep");
  RouteListPath = "d:\\out\\*.lst";
  EXPECT_EQ(ErrorOf([] { RemoveOldRouteList(); }), kBadFileName);
  EXPECT_TRUE(host.Exists("/work/OUT/A.LST"));
}

TEST_F(RemoveRouteList, AnEmptyPathFindsTheCurrentDirectoryButDeletesNothing) {
  host.AddFile("/work/ANY.TXT", "keep");
  RouteListPath = "";
  EXPECT_EQ(ErrorOf([] { RemoveOldRouteList(); }), kFileNotFound);
  EXPECT_TRUE(host.Exists("/work/ANY.TXT"));
}

TEST_F(RemoveRouteList, AFileTheProgramHasOpenIsNotDeleted) {
  host.AddFile("/work/OUT/ROUTES.LST", "old");
  OpenForReading("d:\\out\\routes.lst", 1);
  EXPECT_EQ(ErrorOf([] { RemoveOldRouteList(); }), kFileAlreadyOpen);
}

}  // namespace
}  // namespace tarnvel
