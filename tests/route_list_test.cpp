#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <utility>

#include "platform/forwarding_host.h"
#include "platform/linux_host.h"
#include "routegen/driver.h"
#include "routegen/route_line_writer.h"
#include "testing/faulty_host.h"
#include "testing/memory_terminal.h"
#include "tests/memory_platform.h"
#include "tests/run_support.h"

namespace tarnvel {
namespace {

using testing::ErrorOf;
using testing::kAt;
using testing::WriterOver;

// A host of a case's own, with the folder and drive of the fixture's host,
// and its working directory there.
void GiveWorkFolder(MemoryHost& host) {
  host.AddDirectory("/work/OUT");
  host.MapDrive('D', "/work");
  host.SetWorkingDirectory("/work");
}

class RouteList : public testing::MemoryPlatformTest {
 protected:
  RouteList() {
    host.AddDirectory("/work/OUT");
    state.RouteListPath = " d:\\out\\routes.lst ";
    state.RouteSuffix = " all";
    host.MapDrive('D', "/work");
  }

  void Append(const Text& zone, const Text& net) { writer.Append(zone, net); }

  RunState state;
  ConfigurationNotes notes{run.names, state};
  RunSummary summary;
  RouteLineWriter writer{run, state, notes, summary};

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
    faults.SetReadLimit(read_limit);
    for (const auto& c : cases) {
      host.AddFile("/work/OUT/ROUTES.LST", c.before);
      Append("7", "100");
      EXPECT_EQ(Routes(), c.after) << c.what << ", reads of at most " << read_limit;
    }
  }
}

TEST_F(RouteList, LineIsBuiltFromTheStateAsItIs) {
  state.RouteSuffix = "   ";
  Append("", "100");  // a host line before any zone line
  EXPECT_EQ(Routes(), "#:100/\r\n");
}

// The end of a line ("/" suffix CR LF) is kept from the line before: a
// suffix changed between two lines is taken at the second.
TEST_F(RouteList, EachLineTakesTheSuffixAsTheStateHoldsItThen) {
  struct LineCase {
    Text zone;
    Text net;
    Text suffix;
    std::string line;
  };
  const LineCase cases[] = {
      {"7", "100", " all", "#7:100/ALL\r\n"},
      {"7", "101", " all", "#7:101/ALL\r\n"},
      {"7", "102", "hub ", "#7:102/HUB\r\n"},
      {"7", "103", "", "#7:103/\r\n"},
      {"65535", "65535", " all", "#65535:65535/ALL\r\n"},
      {"", "", "  ", "#:/\r\n"},
  };
  std::string routes;
  for (const auto& c : cases) {
    state.RouteSuffix = c.suffix;
    Append(c.zone, c.net);
    routes += c.line;
    EXPECT_EQ(writer.line(), c.line);
  }
  EXPECT_EQ(Routes(), routes);
}

// A route line is a text of at most 32767 bytes: one that would be longer
// fails where it is made, with the file as it was.
TEST_F(RouteList, ARouteLineLongerThanATextCanHoldIsRefused) {
  state.RouteSuffix = std::string(32767 - 10, 'x');
  Append("7", "100");  // "#7:100/" and CR LF make 9 bytes more
  ASSERT_EQ(Routes().size(), 32766u);
  const std::string before = Routes();
  for (const Text& net : {Text("1000"), Text("10000")}) {
    try {
      Append("7", net);
      EXPECT_EQ(net, "1000");
      EXPECT_EQ(Routes().size(), before.size() + 32767);
    } catch (const RunError& error) {
      EXPECT_EQ(net, "10000");
      EXPECT_EQ(error.number, kIllegalFunctionCall);
      EXPECT_EQ(error.site.name, "route-line.text");
    }
  }
  EXPECT_EQ(Routes().substr(0, before.size()), before);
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
    GiveWorkFolder(fresh);
    c.arrange(fresh);
    WriterOver fresh_run(fresh);
    fresh_run.state.RouteListPath = c.path;
    EXPECT_EQ(ErrorOf([&] { fresh_run.writer.Append("7", "100"); }), c.error) << c.what;
    EXPECT_EQ(fresh.OpenHandleCount(), 0) << c.what;
  }
}

TEST_F(RouteList, AFullDiskNeverLeavesATornLine) {
  Append("2", "250");
  faults.SetDiskSpace(5);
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
      {"dangling link: refused, never written through",
       [&](MemoryHost& h) { h.AddDanglingLink(routes); }, kPathFileAccessError},
      {"directory", [&](MemoryHost& h) { h.AddDirectory(routes); }, kPathFileAccessError},
      {"read-only file", [&](MemoryHost& h) { h.AddFile(routes, "", false); },
       kPathFileAccessError},
      {"its directory gone", [](MemoryHost& h) { h.Discard("/work/OUT"); }, kPathNotFound},
  };
  for (const auto& c : cases) {
    for (const bool after_a_line : {false, true}) {
      MemoryHost fresh;
      GiveWorkFolder(fresh);
      WriterOver fresh_run(fresh);
      fresh_run.state.RouteListPath = state.RouteListPath;
      fresh_run.state.RouteSuffix = state.RouteSuffix;
      if (after_a_line) fresh_run.writer.Append("7", "100");
      fresh.Discard(routes);
      c.replace(fresh);
      EXPECT_EQ(ErrorOf([&] { fresh_run.writer.Append("7", "101"); }), c.error)
          << c.what << ", " << after_a_line;
      EXPECT_EQ(fresh.OpenHandleCount(), 0) << c.what;
    }
  }
}

// What an open finds in the file's place is told to the sysop, at the first
// line as at a later one, whose open goes to the file at once; the file is
// closed again before the run fails.
TEST_F(RouteList, AnOpenedFileThatMayNotBeWrittenIsRefusedWithWhy) {
  struct RefusedCase {
    const char* what;
    std::function<void(MemoryHost&)> replace;
    std::string hint;
  };
  const std::string routes = "/work/OUT/ROUTES.LST";
  const RefusedCase cases[] = {
      {"a second name",
       [&](MemoryHost& h) {
         h.AddFile(routes, "");
         h.SetLinkCount(routes, 2);
       },
       "a hard link stands in its place (the file has 2 names), and a file written is never "
       "written into one"},
      {"read-only", [&](MemoryHost& h) { h.AddFile(routes, "", false); },
       "the file is read-only (owner write bit clear)"},
      {"FIFO", [&](MemoryHost& h) { h.AddFifo(routes, ""); },
       "it is a FIFO (named pipe), not a regular file"},
  };
  for (const auto& c : cases) {
    for (const bool after_a_line : {false, true}) {
      MemoryHost fresh;
      GiveWorkFolder(fresh);
      WriterOver fresh_run(fresh);
      fresh_run.state.RouteListPath = state.RouteListPath;
      if (after_a_line) fresh_run.writer.Append("7", "100");
      fresh.Discard(routes);
      c.replace(fresh);
      try {
        fresh_run.writer.Append("7", "101");
        ADD_FAILURE() << c.what << " was written";
      } catch (const RunError& error) {
        EXPECT_EQ(error.number, kPathFileAccessError) << c.what;
        EXPECT_EQ(error.diagnosis.hint, c.hint) << c.what << ", " << after_a_line;
        EXPECT_EQ(error.diagnosis.host_path, routes) << c.what;
      }
      EXPECT_EQ(fresh.OpenHandleCount(), 0) << c.what;
    }
  }
}

// 39 bytes and an end-of-data mark, 5 bytes free: the line goes over the
// mark, does not fit, and the mark comes back.
TEST_F(RouteList, AFailedWriteOverTheMarkPutsTheMarkBack) {
  const std::string before = std::string(39, 'r') + "\x1A";
  host.AddFile("/work/OUT/ROUTES.LST", before);
  faults.SetDiskSpace(5);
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
    faults.FailOperation(HostOp::kWrite, 1, c.host_error);
    EXPECT_EQ(ErrorOf([&] { Append("7", "100"); }), c.error) << c.host_error;
    EXPECT_EQ(Routes(), "#1:1/ALL\r\n");
    run.CloseAllFiles();
  }
}

// Another program at the list just before a write over its end-of-data
// mark lands: that write would leave a hole of NUL bytes before the line,
// so the line goes to the end of what the list then holds.
class CutBeforeWriteHost : public ForwardingHost {
 public:
  CutBeforeWriteHost(MemoryHost& disk, std::function<void(MemoryHost&)> cut)
      : ForwardingHost(disk), disk_(disk), cut_(std::move(cut)) {}
  HostStatus WriteAt(int handle, std::int64_t offset, const char* bytes, std::size_t count,
                     std::size_t* written) override {
    if (cut_) std::exchange(cut_, nullptr)(disk_);
    return ForwardingHost::WriteAt(handle, offset, bytes, count, written);
  }

 private:
  MemoryHost& disk_;
  std::function<void(MemoryHost&)> cut_;
};

TEST(RouteListCut, AListCutUnderAWriteOverItsMarkGetsTheLineAtItsEnd) {
  const std::string routes = "/work/OUT/ROUTES.LST";
  const std::string line = "#7:100/ALL\r\n";
  struct CutCase {
    const char* what;
    std::function<void(MemoryHost&)> cut;
    std::string after;
  };
  const CutCase cases[] = {
      {"emptied", [&](MemoryHost& h) { h.AddFile(routes, ""); }, line},
      {"cut inside the old line", [&](MemoryHost& h) { h.AddFile(routes, "#9:9"); }, "#9:9" + line},
      {"emptied, then written by another", [&](MemoryHost& h) { h.AddFile(routes, "xyz"); },
       "xyz" + line},
      {"left alone", nullptr, "#9:9/OLD\r\n" + line},
  };
  for (const auto& c : cases) {
    MemoryHost disk;
    disk.MapDrive('D', "/work");
    disk.AddFile(routes, "#9:9/OLD\r\n\x1A");
    CutBeforeWriteHost host(disk, c.cut);
    WriterOver run(host);
    run.state.RouteListPath = "d:\\out\\routes.lst";
    run.state.RouteSuffix = "all";
    run.writer.Append("7", "100");
    EXPECT_EQ(disk.Contents(routes), c.after) << c.what;
  }
}

// Whole runs on the in-memory host over a nodelist without a host line, so
// that the route list's directory holds after a run what the removal of the
// old route list left there.
class RemoveRouteList : public ::testing::Test {
 protected:
  RemoveRouteList() {
    host.AddDirectory("/work/OUT");
    host.AddFile("/work/NODELIST.123", "Zone,2,z\r\n");
    host.SetWorkingDirectory("/work");
    host.MapDrive('D', "/work");
  }

  // The message of the error that ended a run with this line 4, or "" for a
  // run that ended normally.
  std::string RunWith(const std::string& route_list) {
    host.AddFile("/work/NODES.CFG", "Net\r\nd:\\nodelist\r\n all\r\n" + route_list + "\r\n");
    MemoryTerminal terminal{MemoryTerminal::Console::kNone};
    summary = RunSummary{};
    if (RunTarnvel({"nodes.cfg"}, host, terminal, terminal, terminal, &summary) == 0) return "";
    const std::size_t end = terminal.stdout_bytes.find(" in module TARNVEL");
    return terminal.stdout_bytes.substr(2, end - 2);
  }
  std::string Routes() { return host.Contents("/work/OUT/ROUTES.LST").value_or("<missing>"); }

  MemoryHost host;
  RunSummary summary;
};

const std::string kRoutes = " d:\\out\\routes.lst ";

TEST_F(RemoveRouteList, DeletesOnlyTheOneRouteListFile) {
  host.AddFile("/work/OUT/ROUTES.LST", "old");
  host.AddFile("/work/OUT/OTHER.LST", "keep");
  EXPECT_EQ(RunWith(kRoutes), "");
  EXPECT_TRUE(summary.old_route_list_found);
  EXPECT_FALSE(host.Exists("/work/OUT/ROUTES.LST"));
  EXPECT_TRUE(host.Exists("/work/OUT/OTHER.LST"));
  EXPECT_EQ(RunWith(kRoutes), "");  // none there: nothing happens
  EXPECT_TRUE(summary.old_route_list_searched);
  EXPECT_FALSE(summary.old_route_list_found);
  EXPECT_TRUE(host.Exists("/work/OUT/OTHER.LST"));
}

TEST_F(RemoveRouteList, RefusalsLeaveEverythingInPlace) {
  host.AddFile("/work/OUT/ROUTES.LST", "old", false);
  EXPECT_EQ(RunWith(kRoutes), ErrorMessage(kPathFileAccessError));
  EXPECT_EQ(Routes(), "old");

  host.AddFile("/work/OUT/A.LST", "keep");
  EXPECT_EQ(RunWith("d:\\out\\*.lst"), ErrorMessage(kBadFileName));
  EXPECT_TRUE(host.Exists("/work/OUT/A.LST"));
}

TEST_F(RemoveRouteList, AnEmptyPathFindsTheCurrentDirectoryButDeletesNothing) {
  host.AddFile("/work/ANY.TXT", "keep");
  EXPECT_EQ(RunWith(""), ErrorMessage(kFileNotFound));
  EXPECT_TRUE(summary.old_route_list_found);
  EXPECT_TRUE(host.Exists("/work/ANY.TXT"));
}

// No file is open when a run removes its old route list; the deletion
// refuses one all the same.
TEST_F(RouteList, TheDeletionOfTheOldRouteListRefusesAFileTheProgramHasOpen) {
  host.AddFile("/work/OUT/ROUTES.LST", "old");
  input.OpenForReading("d:\\out\\routes.lst", 1, kAt);
  EXPECT_EQ(ErrorOf([&] { deletion.DeleteFile("D:\\OUT\\ROUTES.LST", kAt); }), kFileAlreadyOpen);
  EXPECT_EQ(Routes(), "old");
}

// Whole runs on the in-memory host, with the route list's directory locked
// against other runs.
class LockedRun : public ::testing::Test {
 protected:
  static constexpr char kOut[] = "/work/OUT";

  LockedRun() {
    host.AddFile("/work/NODES.CFG", "Net\r\nd:\\nodelist\r\n all\r\nd:\\out\\routes.lst\r\n");
    host.AddFile("/work/NODELIST.123", "Zone,2,z\r\nHost,1,a\r\nHost,2,b\r\n");
    host.AddFile("/work/OUT/ROUTES.LST", "#9:9/OLD\r\n");
    host.SetWorkingDirectory("/work");
    host.MapDrive('D', "/work");
  }
  int Run(MemoryTerminal& terminal) {
    return RunTarnvel({"nodes.cfg"}, faults, terminal, terminal, terminal);
  }
  std::string Routes() { return host.Contents("/work/OUT/ROUTES.LST").value_or("<missing>"); }

  // The in-memory host, with a note of whether each call that reads or
  // changes the route list's directory is made under the run's lock.
  class WatchedHost : public MemoryHost {
   public:
    std::vector<bool> locked;

    HostStatus ListDirectory(const std::string& path, std::vector<std::string>* names) override {
      if (path == kOut) locked.push_back(IsLocked(kOut));
      return MemoryHost::ListDirectory(path, names);
    }
    HostStatus Remove(const std::string& path) override {
      locked.push_back(IsLocked(kOut));
      return MemoryHost::Remove(path);
    }
    HostStatus WriteAt(int handle, std::int64_t offset, const char* bytes, std::size_t count,
                       std::size_t* written) override {
      locked.push_back(IsLocked(kOut));
      return MemoryHost::WriteAt(handle, offset, bytes, count, written);
    }
    HostStatus Append(int handle, const char* bytes, std::size_t count,
                      std::size_t* written) override {
      locked.push_back(IsLocked(kOut));
      return MemoryHost::Append(handle, bytes, count, written);
    }
  };

  WatchedHost host;
  // Other runs holding the lock, and locks that cannot be taken.
  FaultyHost faults{host};
};

TEST_F(LockedRun, TheSearchTheDeletionAndEveryAppendAreInsideTheLock) {
  MemoryTerminal terminal{MemoryTerminal::Console::kNone};
  EXPECT_EQ(Run(terminal), 0);
  EXPECT_EQ(Routes(), "#2:1/ALL\r\n#2:2/ALL\r\n");
  // The search lists OUT, the old list goes, the first append lists OUT to
  // create the new one, and two lines are written.
  EXPECT_EQ(host.locked, std::vector<bool>(5, true));
  EXPECT_FALSE(host.IsLocked(kOut));
  EXPECT_EQ(host.OpenHandleCount(), 0);
}

TEST_F(LockedRun, ARunSaysOnceThatItWaitsOnlyAfterASecond) {
  struct WaitCase {
    std::chrono::milliseconds held_for;
    std::string line;
  };
  const WaitCase cases[] = {
      {std::chrono::milliseconds(500), ""},
      {std::chrono::seconds(1),
       "tarnvel: waiting for another run writing D:\\OUT\\ROUTES.LST (/work/OUT/ROUTES.LST)\n"},
  };
  for (const auto& c : cases) {
    host.AddFile("/work/OUT/ROUTES.LST", "#9:9/OLD\r\n");
    faults.LockElsewhere(kOut, c.held_for);
    MemoryTerminal terminal{MemoryTerminal::Console::kNone};
    EXPECT_EQ(Run(terminal), 0) << c.held_for.count();
    EXPECT_EQ(terminal.stderr_bytes, c.line) << c.held_for.count();
    EXPECT_EQ(Routes(), "#2:1/ALL\r\n#2:2/ALL\r\n") << c.held_for.count();
  }
}

// A failed run on a console: its files are closed before the report is
// written, and the lock is let go before the key prompt waits.
TEST_F(LockedRun, AFailedRunHoldsNothingFromTheReportOn) {
  class ConsoleTerminal : public MemoryTerminal {
   public:
    explicit ConsoleTerminal(MemoryHost& host) : MemoryTerminal(Console::kNone), host_(host) {}
    bool StdinIsConsole() override { return true; }
    bool StdoutIsConsole() override { return true; }
    void WriteStdout(std::string_view bytes) override {
      if (bytes.find("in module TARNVEL") != std::string_view::npos) {
        handles_at_report = host_.OpenHandleCount();
      }
      MemoryTerminal::WriteStdout(bytes);
    }
    bool AwaitKey() override {
      locked_at_prompt = host_.IsLocked(kOut) ? 1 : 0;
      return true;
    }

    int handles_at_report = -1;
    int locked_at_prompt = -1;

   private:
    MemoryHost& host_;
  };
  // The third line is too long: the run fails with the nodelist open.
  host.AddFile("/work/NODELIST.123", "Zone,2,z\r\nHost,1,a\r\n" + std::string(40000, 'x'));
  ConsoleTerminal terminal(host);
  EXPECT_EQ(Run(terminal), 255);
  EXPECT_EQ(terminal.handles_at_report, 0);
  EXPECT_EQ(terminal.locked_at_prompt, 0);
  EXPECT_EQ(Routes(), "#2:1/ALL\r\n");
}

// A directory the host cannot lock is written unlocked, as ever.
TEST_F(LockedRun, ALockThatCannotBeTakenLeavesTheRunAsItWas) {
  for (const int error : {EACCES, ENOLCK, EMFILE, EIO}) {
    host.AddFile("/work/OUT/ROUTES.LST", "#9:9/OLD\r\n");
    faults.FailOperation(HostOp::kLock, 1, error);
    MemoryTerminal terminal{MemoryTerminal::Console::kNone};
    EXPECT_EQ(Run(terminal), 0) << error;
    EXPECT_EQ(terminal.stderr_bytes, "") << error;
    EXPECT_EQ(Routes(), "#2:1/ALL\r\n#2:2/ALL\r\n") << error;
  }
}

}  // namespace
}  // namespace tarnvel