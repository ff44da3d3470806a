// Whole runs over the in-memory host with the sysop's files in a folder
// anyone can write in: what another user put there is neither read nor
// written, and a route line costs the same host calls in any folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "routegen/driver.h"
#include "testing/faulty_host.h"
#include "testing/memory_host.h"
#include "testing/memory_terminal.h"
#include "tests/run_support.h"

namespace tarnvel {
namespace {

using testing::DosPath;

// Runs over the in-memory host, in /tmp made a folder anyone can write in,
// whose owner is neither the run's user nor the user who put things there.
class SharedFolderRuns : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kFolderOwner = 0;
  static constexpr std::uint32_t kThirdUser = 3000;

  SharedFolderRuns() {
    host.AddDirectory("/tmp");
    host.MakeSharedSticky("/tmp");
    host.SetOwner("/tmp", kFolderOwner);
    host.SetWorkingDirectory("/fido");
  }
  int Run(const std::string& nodelist, const std::string& routes) {
    host.AddFile("/fido/NODES.CFG", "Net\r\n" + nodelist + "\r\n all\r\n" + routes + "\r\n");
    terminal.stdout_bytes.clear();
    terminal.stderr_bytes.clear();
    return RunTarnvel({"nodes.cfg"}, faults, terminal, terminal, terminal);
  }

  MemoryHost host;
  FaultyHost faults{host};
  MemoryTerminal terminal{MemoryTerminal::Console::kNone};
};

// What a third user put in the shared folder is neither read nor written,
// and the line on standard error says whose it is.
TEST_F(SharedFolderRuns, AnotherUsersEntriesAreNeitherReadNorWritten) {
  struct TheirsCase {
    std::string nodelist;  // configuration line 2
    std::string ours;      // a nodelist of the run's user, if any
    std::string file;      // a file of the third user's making
    std::string given;     // the entry the third user owns: the file or its folder
    std::string told;      // the end of the line on standard error
  };
  const std::string whose =
      " belongs to user 3000, not to you or the folder's owner, in a folder anyone can write in";
  const TheirsCase cases[] = {
      {"c:\\tmp\\nodelist", "/tmp/nodelist.123", "/tmp/ROUTES.LST", "/tmp/ROUTES.LST",
       "C:\\TMP\\ROUTES.LST (/tmp/ROUTES.LST): Path/File access error; it" + whose +
           ": the run does not write into another user's file there\n"},
      {"c:\\tmp\\nodelist", "", "/tmp/NODELIST.123", "/tmp/NODELIST.123",
       "the search for NODELIST.* in C:\\TMP (/tmp) found nothing; NODELIST.123 belongs "
       "to another user, in a folder anyone can write in, so it is passed over\n"},
      {"c:\\tmp\\net\\nodelist", "", "/tmp/NET/NODELIST.123", "/tmp/NET",
       "Path not found; there is no folder NET in /tmp; /tmp/NET" + whose +
           ", so it is passed over\n"},
  };
  const std::string kTheirs = "Zone,6,z\r\nHost,66,x\r\n";
  for (const TheirsCase& c : cases) {
    if (!c.ours.empty()) host.AddFile(c.ours, "Zone,2,z\r\nHost,5,x\r\n");
    host.AddFile(c.file, kTheirs);
    host.SetOwner(c.given, kThirdUser);
    EXPECT_EQ(Run(c.nodelist, "c:\\tmp\\routes.lst"), 255) << c.file;
    EXPECT_TRUE(terminal.stderr_bytes.ends_with(c.told)) << terminal.stderr_bytes;
    EXPECT_EQ(host.Contents(c.file), kTheirs) << c.file;
    host.Discard(c.given);
    if (!c.ours.empty()) host.Discard(c.ours);
  }
}

// The calls a run makes for each route line, whatever folder the route list
// is in: the look-ups of a run are made before the lines.
TEST_F(SharedFolderRuns, EachRouteLineCostsTheSameHostCalls) {
  const auto calls_per_line = [&](const std::string& folder) {
    std::map<HostOp, int> counts[2];
    for (int hosts : {1, 2}) {
      std::string nodelist = "Zone,2,z\r\n";
      for (int i = 0; i < hosts; ++i) nodelist += "Host,5,x\r\n";
      host.AddFile(folder + "/nodelist.123", nodelist);
      host.Discard(folder + "/ROUTES.LST");
      const FaultyHost& disk = faults;
      std::map<HostOp, int> before;
      for (HostOp op : {HostOp::kStat, HostOp::kList, HostOp::kOpen, HostOp::kRead, HostOp::kWrite,
                        HostOp::kDescribe, HostOp::kClose}) {
        before[op] = disk.OperationCount(op);
      }
      EXPECT_EQ(Run(DosPath(folder) + "\\nodelist", DosPath(folder) + "\\routes.lst"), 0)
          << terminal.stderr_bytes;
      for (auto& [op, count] : before) counts[hosts - 1][op] = disk.OperationCount(op) - count;
    }
    std::map<HostOp, int> per_line;
    for (auto& [op, count] : counts[1]) per_line[op] = count - counts[0][op];
    return per_line;
  };
  const std::map<HostOp, int> expected = {
      {HostOp::kStat, 0},  {HostOp::kList, 0},     {HostOp::kOpen, 2},  {HostOp::kRead, 1},
      {HostOp::kWrite, 1}, {HostOp::kDescribe, 2}, {HostOp::kClose, 2},
  };
  EXPECT_EQ(calls_per_line("/srv"), expected);
  EXPECT_EQ(calls_per_line("/tmp"), expected);
}

}  // namespace
}  // namespace tarnvel
