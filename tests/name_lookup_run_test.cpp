// Whole runs whose names could lead to a host entry that is not the sysop's:
// another user's folder of the same DOS form in a folder anyone can write
// in, and a sibling of the working directory with the same DOS form. The
// run must read and write the sysop's own files, and leave the others as
// they are.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "routegen/driver.h"
#include "testing/faulty_host.h"
#include "testing/memory_host.h"
#include "testing/memory_terminal.h"
#include "tests/run_support.h"

namespace tarnvel {
namespace {

using testing::RunTarnvelProgram;
using testing::ScratchDirectory;

constexpr uid_t kOtherUser = 65534;

// Every entry under a folder with its bytes ("<dir>" for a folder, "-> x"
// for a link), for telling that a folder was left alone.
std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string().substr(folder.size());
    if (entry.is_symlink()) {
      entries[path] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[path] = "<dir>";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      entries[path] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return entries;
}

// The DOS name of a host path on drive C:, whose components are their own
// DOS forms.
std::string OnDriveC(const std::string& host_path) {
  std::string name = "C:" + host_path;
  for (char& c : name) c = c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  return name;
}

const std::string kConfig = "Net\r\nd:\\fido\\nodelist\r\n all\r\nd:\\fido\\out\\routes.lst\r\n";

// The sysop (root) keeps fido in SHARED, a folder anyone can write in, as
// /tmp is. Another user has put FIDO beside it: a folder of that user's
// with a configuration and a nodelist of its own and a link OUT into
// root's private folder, or a link of that user's to root's private folder
// itself, which holds a configuration, a nodelist and a route list of root's
// other network.
TEST(StickyFolder, AnotherUsersEntryOfTheSameDosFormIsPassedOver) {
  if (geteuid() != 0) GTEST_SKIP() << "giving entries to another user takes root";
  enum class Takeover { kFolderWithLink, kLinkToPrivateFolder };
  for (const Takeover takeover : {Takeover::kFolderWithLink, Takeover::kLinkToPrivateFolder}) {
    ScratchDirectory dir;
    dir.MakeDirectory("SHARED/fido/out");
    ASSERT_EQ(chmod((dir / "SHARED").c_str(), 01777), 0);
    dir.Write("SHARED/fido/nodes.cfg", kConfig);
    dir.Write("SHARED/fido/nodelist.123", "Zone,2,z\r\nHost,5,x\r\n");
    dir.MakeDirectory("PRIVATE/OUT");
    ASSERT_EQ(chmod((dir / "PRIVATE").c_str(), 0700), 0);
    dir.Write("PRIVATE/NODES.CFG", kConfig);
    dir.Write("PRIVATE/NODELIST.123", "Zone,7,z\r\nHost,77,x\r\n");
    dir.Write("PRIVATE/OUT/ROUTES.LST", "#7:1/PRIVATE\r\n");
    std::vector<std::string> theirs;
    if (takeover == Takeover::kFolderWithLink) {
      dir.MakeDirectory("SHARED/FIDO");
      dir.Write("SHARED/FIDO/NODES.CFG", kConfig);
      dir.Write("SHARED/FIDO/NODELIST.123", "Zone,6,z\r\nHost,66,x\r\n");
      std::filesystem::create_symlink(dir / "PRIVATE/OUT", dir / "SHARED/FIDO/OUT");
      theirs = {"SHARED/FIDO", "SHARED/FIDO/NODES.CFG", "SHARED/FIDO/NODELIST.123",
                "SHARED/FIDO/OUT"};
    } else {
      std::filesystem::create_symlink(dir / "PRIVATE", dir / "SHARED/FIDO");
      theirs = {"SHARED/FIDO"};
    }
    for (const std::string& entry : theirs) {
      ASSERT_EQ(lchown((dir / entry).c_str(), kOtherUser, kOtherUser), 0) << entry;
    }
    const auto private_before = Tree(dir / "PRIVATE");

    // Through a mapped drive, through drive C:, and from the shared folder.
    struct NameCase {
      std::string name;
      std::string cwd;
    };
    const NameCase names[] = {
        {"d:\\fido\\nodes.cfg", dir.path()},
        {OnDriveC(dir / "SHARED/FIDO/NODES.CFG"), dir.path()},
        {"fido\\nodes.cfg", dir / "SHARED"},
    };
    for (const NameCase& c : names) {
      std::filesystem::remove(dir / "SHARED/fido/out/ROUTES.LST");
      const auto result =
          RunTarnvelProgram({c.name}, c.cwd, {"TARNVEL_DRIVE_D=" + (dir / "SHARED")});
      const std::string what = c.name + (takeover == Takeover::kFolderWithLink ? " (folder)" : "");
      EXPECT_EQ(result.status, 0) << what << ": " << result.errors;
      EXPECT_EQ(result.errors, "") << what;
      EXPECT_EQ(dir.Read("SHARED/fido/out/ROUTES.LST"), "#2:5/ALL\r\n") << what;
      EXPECT_EQ(Tree(dir / "PRIVATE"), private_before) << what;
    }
  }
}

// Two folders of one DOS form, FIDONET-.202, each with its network: a run
// in either reads that folder's configuration and nodelist and replaces
// that folder's route list, whichever the parent lists first.
TEST(WorkingFolder, ARunWorksInItsOwnFolderNotInASiblingOfTheSameDosForm) {
  ScratchDirectory dir;
  for (const std::string year : {"2024", "2025"}) {
    const std::string folder = "fidonet-" + year;
    dir.MakeDirectory(folder);
    dir.Write(folder + "/nodes.cfg", "Net\r\nnodelist\r\n all\r\nroutes.lst\r\n");
    dir.Write(folder + "/nodelist.123", "Zone,2,z\r\nHost," + year + ",x\r\n");
    dir.Write(folder + "/ROUTES.LST", "#2:1/OLD\r\n");
  }
  const auto run_in = [&](const std::string& year) {
    const auto result = RunTarnvelProgram({"nodes.cfg"}, dir / ("fidonet-" + year));
    EXPECT_EQ(result.status, 0) << year << ": " << result.errors;
    EXPECT_EQ(result.errors, "") << year;
  };
  run_in("2024");
  EXPECT_EQ(dir.Read("fidonet-2024/ROUTES.LST"), "#2:2024/ALL\r\n");
  EXPECT_EQ(dir.Read("fidonet-2025/ROUTES.LST"), "#2:1/OLD\r\n");
  run_in("2025");
  EXPECT_EQ(dir.Read("fidonet-2024/ROUTES.LST"), "#2:2024/ALL\r\n");
  EXPECT_EQ(dir.Read("fidonet-2025/ROUTES.LST"), "#2:2025/ALL\r\n");
}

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
      EXPECT_EQ(Run(OnDriveC(folder) + "\\nodelist", OnDriveC(folder) + "\\routes.lst"), 0)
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
