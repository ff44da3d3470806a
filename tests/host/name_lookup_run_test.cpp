// Whole runs whose names could lead to a host entry that is not the sysop's:
// another user's folder of the same DOS form in a folder anyone can write
// in, and a sibling of the working directory with the same DOS form. The
// run must read and write the sysop's own files, and leave the others as
// they are.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/run_support.h"

namespace tarnvel {
namespace {

using testing::DosPath;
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
        {DosPath(dir / "SHARED/FIDO/NODES.CFG"), dir.path()},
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

}  // namespace
}  // namespace tarnvel
