#include "dos/files/host_lookup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/forwarding_host.h"
#include "testing/faulty_host.h"
#include "testing/memory_host.h"

namespace tarnvel {
namespace {

class HostLookupTest : public ::testing::Test {
 protected:
  HostLookupTest() {
    host.AddFile("/srv/fido/net/nodelist.214", "Zone,1");
    host.AddFile("/srv/fido/net/NODES.CFG", "cfg", false);
    host.AddDirectory("/srv/fido/nodelists");
    host.AddFile("/srv/fido/plain", "");
    host.MapDrive('D', "/srv/fido");
  }

  MemoryHost host;
  FaultyHost faults{host};
};

struct FoundCase {
  std::string_view resolved;
  std::string_view host_path;
  HostKind kind;
};

TEST_F(HostLookupTest, FindsEntriesByTheirDosForm) {
  const FoundCase cases[] = {
      {"D:\\NET\\NODELIST.214", "/srv/fido/net/nodelist.214", HostKind::kRegular},
      {"D:\\NET\\NODES.CFG", "/srv/fido/net/NODES.CFG", HostKind::kRegular},
      {"D:\\NODELIST.S", "/srv/fido/nodelists", HostKind::kDirectory},
      {"D:\\", "/srv/fido", HostKind::kDirectory},
      {"C:\\SRV\\FIDO\\NET", "/srv/fido/net", HostKind::kDirectory},
      {"C:\\", "/", HostKind::kDirectory},
      {"\\\\SRV\\FIDO\\PLAIN", "/srv/fido/plain", HostKind::kRegular},
  };
  for (const FoundCase& c : cases) {
    const HostLookup lookup = LookUpHostPath(faults, c.resolved);
    EXPECT_EQ(lookup.status, 0) << c.resolved;
    EXPECT_EQ(lookup.host_path, c.host_path) << c.resolved;
    EXPECT_EQ(lookup.info.kind, c.kind) << c.resolved;
  }
  const HostLookup lookup = LookUpHostPath(faults, "D:\\NET\\NODES.CFG");
  EXPECT_FALSE(lookup.info.owner_writable);
  EXPECT_EQ(lookup.info.size, 3);
}

TEST_F(HostLookupTest, ExactAndSmallNamesNeedNoListing) {
  EXPECT_EQ(LookUpHostPath(faults, "D:\\NET\\NODELIST.214").status, 0);
  EXPECT_EQ(LookUpHostPath(faults, "D:\\NET\\NODES.CFG").status, 0);
  EXPECT_EQ(faults.OperationCount(HostOp::kList), 0);
}

TEST_F(HostLookupTest, FirstInListingOrderAmongEqualDosForms) {
  host.AddFile("/srv/dup/Nodes.Cfg", "first");
  host.AddFile("/srv/dup/NODES.cfg", "second");
  const HostLookup lookup = LookUpHostPath(faults, "C:\\SRV\\DUP\\NODES.CFG");
  EXPECT_EQ(lookup.status, 0);
  EXPECT_EQ(lookup.host_path, "/srv/dup/Nodes.Cfg");
  // A name equal to the component wins over the listing order.
  host.AddFile("/srv/dup/NODES.CFG", "exact");
  EXPECT_EQ(LookUpHostPath(faults, "C:\\SRV\\DUP\\NODES.CFG").host_path, "/srv/dup/NODES.CFG");
}

TEST_F(HostLookupTest, ShortNamesAndCodePageCaseFindEntries) {
  host.AddFile("/srv/fido/tarnvel-1.0.0/.fido/nodelist.359.gz", "");
  host.AddFile("/srv/fido/M\xC3\xA1laga/caf\x82.txt", "");
  const FoundCase cases[] = {
      {"D:\\TARNVE~1.0\\FIDO~1\\NODELI~1.GZ", "/srv/fido/tarnvel-1.0.0/.fido/nodelist.359.gz",
       HostKind::kRegular},
      {"D:\\TARNVE~1.0\\FIDO~1", "/srv/fido/tarnvel-1.0.0/.fido", HostKind::kDirectory},
      // Named from a configuration line (only a..z in capitals) and from the
      // command line (capitals of code page 850).
      {"D:\\M\xC3\xA1LAGA\\CAF\x82.TXT", "/srv/fido/M\xC3\xA1laga/caf\x82.txt", HostKind::kRegular},
      {"D:\\M\xC3\xD6LAGA\\CAF\x90.TXT", "/srv/fido/M\xC3\xA1laga/caf\x82.txt", HostKind::kRegular},
  };
  for (const FoundCase& c : cases) {
    const HostLookup lookup = LookUpHostPath(faults, c.resolved);
    EXPECT_EQ(lookup.status, 0) << c.resolved;
    EXPECT_EQ(lookup.host_path, c.host_path) << c.resolved;
    EXPECT_EQ(lookup.info.kind, c.kind) << c.resolved;
  }
  // A new file is created under its DOS form in the directory found.
  const HostLookup missing = LookUpHostPath(faults, "D:\\TARNVE~1.0\\FIDO~1\\ROUTES.LST");
  EXPECT_EQ(missing.status, ENOENT);
  EXPECT_EQ(missing.host_path, "/srv/fido/tarnvel-1.0.0/.fido/ROUTES.LST");
}

// Short names are given only for a component that could be one, and once a
// run: they stay for the rest of it, while a look-up without the run's memo
// gives them afresh, a sibling of the same basis added since included.
TEST_F(HostLookupTest, ShortNamesAreGivenOnlyForATildeAndStayForTheRun) {
  host.AddDirectory("/srv/rel/tarnvel-1.0.0");
  ShortNameMemo memo;
  EXPECT_EQ(LookUpHostPath(faults, "D:\\NET\\NODELIST.214", {.short_names = &memo}).status, 0);
  EXPECT_EQ(LookUpHostPath(faults, "C:\\SRV\\REL\\NOSUCH", {.short_names = &memo}).status, ENOENT);
  EXPECT_TRUE(memo.directories.empty());

  EXPECT_EQ(LookUpHostPath(faults, "C:\\SRV\\REL\\TARNVE~1.0", {.short_names = &memo}).host_path,
            "/srv/rel/tarnvel-1.0.0");
  EXPECT_TRUE(memo.directories.contains("/srv/rel"));
  host.AddDirectory("/srv/rel/tarnvel-1.0");  // first in byte order: it takes ~1
  EXPECT_EQ(LookUpHostPath(faults, "C:\\SRV\\REL\\TARNVE~1.0", {.short_names = &memo}).host_path,
            "/srv/rel/tarnvel-1.0.0");
  EXPECT_EQ(LookUpHostPath(faults, "C:\\SRV\\REL\\TARNVE~1.0").host_path, "/srv/rel/tarnvel-1.0");
  EXPECT_EQ(LookUpHostPath(faults, "C:\\SRV\\REL\\TARNVE~2.0").host_path, "/srv/rel/tarnvel-1.0.0");
}

TEST_F(HostLookupTest, MissingFileAndMissingDirectory) {
  HostLookup lookup = LookUpHostPath(faults, "D:\\NET\\ROUTES.LST");
  EXPECT_EQ(lookup.status, ENOENT);
  EXPECT_EQ(lookup.host_path, "/srv/fido/net/ROUTES.LST");  // where it is created
  lookup = LookUpHostPath(faults, "D:\\NODELIST.S\\ROUTES.LST");
  EXPECT_EQ(lookup.status, ENOENT);
  EXPECT_EQ(lookup.host_path, "/srv/fido/nodelists/ROUTES.LST");

  for (std::string_view resolved : {"D:\\OUT\\ROUTES.LST", "D:\\PLAIN\\ROUTES.LST",
                                    "D:\\NET\\NODES.CFG\\X", "E:\\ROUTES.LST"}) {
    EXPECT_EQ(LookUpHostPath(faults, resolved).status, ENOTDIR) << resolved;
  }
}

TEST_F(HostLookupTest, DanglingLinkIsMissing) {
  host.AddDanglingLink("/srv/fido/net/routes.lst");
  host.AddDanglingLink("/srv/fido/out");
  EXPECT_EQ(LookUpHostPath(faults, "D:\\NET\\ROUTES.LST").status, ENOENT);
  EXPECT_EQ(LookUpHostPath(faults, "D:\\OUT\\ROUTES.LST").status, ENOTDIR);
  // A real entry of the same DOS form behind the link is still found.
  host.AddFile("/srv/fido/net/Routes.lst", "");
  EXPECT_EQ(LookUpHostPath(faults, "D:\\NET\\ROUTES.LST").host_path, "/srv/fido/net/Routes.lst");
}

TEST_F(HostLookupTest, HostFailuresComeThrough) {
  faults.FailOperation(HostOp::kList, 1, EACCES);
  EXPECT_EQ(LookUpHostPath(faults, "D:\\NET\\NODELIST.S").status, EACCES);
  faults.FailOperation(HostOp::kStat, 1, EIO);
  EXPECT_EQ(LookUpHostPath(faults, "D:\\NET\\NODES.CFG").status, EIO);
}

// A remembered directory never leads outside the drive: after a look-up of
// the drive's root, an entry of the root is still found in the root.
TEST_F(HostLookupTest, ARootLookUpLeavesTheNextEntryOnTheDrive) {
  host.AddFile("/srv/X", "outside the drive");
  host.AddFile("/srv/fido/X", "on the drive");
  for (std::string_view root : {"D:\\", "D:"}) {
    FolderMemo memo;
    EXPECT_EQ(LookUpHostPath(faults, root, {.folders = &memo}).status, 0) << root;
    EXPECT_EQ(LookUpHostPath(faults, "D:\\X", {.folders = &memo}).host_path, "/srv/fido/X") << root;
  }
}

// In a directory that anyone can write in and that is sticky, an entry of
// a third user is passed over, found directly or by listing; the user's own
// entries and the directory owner's are taken. Elsewhere the owner plays no
// part.
TEST_F(HostLookupTest, AThirdUsersEntryInASharedStickyDirectoryIsPassedOver) {
  constexpr std::uint32_t kFolderOwner = 2000;
  constexpr std::uint32_t kThirdUser = 3000;
  host.AddDirectory("/tmp");
  host.MakeSharedSticky("/tmp");
  host.SetOwner("/tmp", kFolderOwner);
  const auto add = [&](const std::string& path, std::uint32_t owner, bool directory = false) {
    directory ? host.AddDirectory(path) : host.AddFile(path, "");
    host.SetOwner(path, owner);
  };
  add("/tmp/FIDO", kThirdUser, true);
  add("/tmp/FIDO/NODES.CFG", kThirdUser);
  add("/tmp/fido/nodes.cfg", 1000);
  add("/tmp/Nodes.Cfg", kThirdUser);
  add("/tmp/Share.Txt", kFolderOwner);
  add("/tmp/ROUTES.LST", kThirdUser);
  add("/tmp/OUT", kThirdUser, true);
  add("/srv/fido/net/Theirs.Txt", kThirdUser);

  struct StickyCase {
    std::string_view resolved;
    HostStatus status;
    std::string_view host_path;
    std::string_view passed_over;
  };
  const StickyCase cases[] = {
      {"C:\\TMP\\FIDO\\NODES.CFG", 0, "/tmp/fido/nodes.cfg", ""},
      {"C:\\TMP\\NODES.CFG", ENOENT, "/tmp/NODES.CFG", "/tmp/Nodes.Cfg"},
      {"C:\\TMP\\SHARE.TXT", 0, "/tmp/Share.Txt", ""},
      // Where a new file would be created, another user's stands.
      {"C:\\TMP\\ROUTES.LST", ENOENT, "/tmp/ROUTES.LST", "/tmp/ROUTES.LST"},
      {"C:\\TMP\\OUT\\ROUTES.LST", ENOTDIR, "/tmp", "/tmp/OUT"},
      {"D:\\NET\\THEIRS.TXT", 0, "/srv/fido/net/Theirs.Txt", ""},
  };
  for (const StickyCase& c : cases) {
    const HostLookup lookup = LookUpHostPath(faults, c.resolved);
    EXPECT_EQ(lookup.status, c.status) << c.resolved;
    EXPECT_EQ(lookup.host_path, c.host_path) << c.resolved;
    EXPECT_EQ(lookup.passed_over, c.passed_over) << c.resolved;
    if (!c.passed_over.empty()) {
      EXPECT_EQ(lookup.passed_over_owner, kThirdUser) << c.resolved;
    }
  }
  // A directory remembered from a walk is still known to be shared.
  FolderMemo memo;
  EXPECT_EQ(LookUpHostPath(faults, "C:\\TMP\\SHARE.TXT", {.folders = &memo}).status, 0);
  EXPECT_EQ(LookUpHostPath(faults, "C:\\TMP\\NODES.CFG", {.folders = &memo}).status, ENOENT);
}

// A name resolved against the current directory starts from the working
// directory itself: its sibling of the same DOS form, listed first, is not
// taken for it. Walked from the root, the same path takes the sibling.
TEST_F(HostLookupTest, TheWorkingDirectoryIsNotWalkedAgain) {
  host.AddFile("/srv/fidonet-2024/NODES.CFG", "2024");
  host.AddFile("/srv/fidonet-2025/NODES.CFG", "2025");
  host.SetWorkingDirectory("/srv/fidonet-2025");
  const std::string_view resolved = "C:\\SRV\\FIDONET-.202\\NODES.CFG";
  EXPECT_EQ(LookUpHostPath(faults, resolved).host_path, "/srv/fidonet-2024/NODES.CFG");
  EXPECT_EQ(LookUpHostPath(faults, resolved, {.working_components = 2}).host_path,
            "/srv/fidonet-2025/NODES.CFG");
  EXPECT_EQ(LookUpHostDirectory(host, "C:\\SRV\\FIDONET-.202", {.working_components = 2}).host_path,
            "/srv/fidonet-2025");
  // A remembered directory serves only a look-up that starts where it did.
  FolderMemo memo;
  EXPECT_EQ(LookUpHostPath(faults, resolved, {.working_components = 2, .folders = &memo}).host_path,
            "/srv/fidonet-2025/NODES.CFG");
  EXPECT_EQ(LookUpHostPath(faults, resolved, {.folders = &memo}).host_path,
            "/srv/fidonet-2024/NODES.CFG");
}

// Only a listing shows that a name matches several entries: the first of the
// look-ups that meets such a clash keeps it.
TEST_F(HostLookupTest, ANameThatMatchesSeveralEntriesByListingIsKept) {
  host.AddFile("/srv/dup/Nodes.Cfg", "first");
  host.AddDanglingLink("/srv/dup/nodes.CFG");
  host.AddFile("/srv/dup/NODES.cfg", "second");
  host.AddFile("/srv/dup/NoDeS.cFg", "third");
  host.AddFile("/srv/dup/x/NODES.CFG", "exact");
  host.AddFile("/srv/dup/x/Nodes.cfg", "");
  std::optional<NameClash> clash;
  EXPECT_EQ(LookUpHostPath(faults, "C:\\SRV\\DUP\\X\\NODES.CFG", {.first_clash = &clash}).status,
            0);
  EXPECT_FALSE(clash);
  EXPECT_EQ(LookUpHostPath(faults, "C:\\SRV\\DUP\\NODES.CFG", {.first_clash = &clash}).host_path,
            "/srv/dup/Nodes.Cfg");
  ASSERT_TRUE(clash);
  EXPECT_EQ(clash->dos_name, "C:\\SRV\\DUP\\NODES.CFG");
  EXPECT_EQ(clash->directory, "/srv/dup");
  EXPECT_EQ(clash->taken, "Nodes.Cfg");
  EXPECT_EQ(clash->others, (std::vector<std::string>{"NODES.cfg", "NoDeS.cFg"}));
  // The first clash stays.
  host.AddFile("/srv/dup/x/Other.Txt", "");
  host.AddFile("/srv/dup/x/OTHER.txt", "");
  LookUpHostPath(faults, "C:\\SRV\\DUP\\X\\OTHER.TXT", {.first_clash = &clash});
  EXPECT_EQ(clash->taken, "Nodes.Cfg");
}

// The calls of look-ups after one that walked to D:\NET with the run's memo:
// only the last component is looked at, and a miss is asked once.
TEST_F(HostLookupTest, AFolderOnTheWayIsWalkedToOnceARun) {
  FolderMemo memo;
  ASSERT_EQ(LookUpHostPath(faults, "D:\\NET\\NODELIST.214", {.folders = &memo}).status, 0);
  struct CallsCase {
    std::string_view resolved;
    bool directory;  // looked up as a directory to search
    HostStatus status;
    int stats;
    int lists;
  };
  const CallsCase cases[] = {
      {"D:\\NET\\NODES.CFG", false, 0, 1, 0},
      {"D:\\NET\\NODELIST.214", false, 0, 2, 0},
      {"D:\\NET", true, 0, 2, 0},  // NET, then net
      {"D:\\NET\\ROUTES.LST", false, ENOENT, 2, 1},
      {"D:\\NET\\NOSUCH\\ROUTES.LST", false, ENOTDIR, 2, 1},
  };
  for (const CallsCase& c : cases) {
    const int stats = faults.OperationCount(HostOp::kStat);
    const int lists = faults.OperationCount(HostOp::kList);
    const HostLookup lookup = c.directory
                                  ? LookUpHostDirectory(faults, c.resolved, {.folders = &memo})
                                  : LookUpHostPath(faults, c.resolved, {.folders = &memo});
    EXPECT_EQ(lookup.status, c.status) << c.resolved;
    EXPECT_EQ(faults.OperationCount(HostOp::kStat) - stats, c.stats) << c.resolved;
    EXPECT_EQ(faults.OperationCount(HostOp::kList) - lists, c.lists) << c.resolved;
  }
}

// Another program changes the folders between two look-ups of a run: the
// second, with the memo of the first, finds what a look-up without it finds.
TEST(HostLookupChanges, ARememberedFolderNeverHidesAChange) {
  constexpr std::uint32_t kThirdUser = 3000;
  struct ChangeCase {
    const char* what;
    std::function<void(MemoryHost&)> change;
    std::string_view second;  // "\\" at the end: a directory to search
    HostStatus status;
    std::string_view host_path;
  };
  const auto remove_deep = [](MemoryHost& h) { h.Discard("/srv/net/deep"); };
  const auto rename_deep = [](MemoryHost& h) {
    h.Discard("/srv/net/deep");
    h.AddFile("/srv/net/Deep/x.txt", "");
  };
  const ChangeCase cases[] = {
      {"the entry removed", [](MemoryHost& h) { h.Discard("/srv/net/deep/x.txt"); },
       "D:\\NET\\DEEP\\X.TXT", ENOENT, "/srv/net/deep/X.TXT"},
      {"an entry of another case made", [](MemoryHost& h) { h.AddFile("/srv/net/deep/Y.txt", ""); },
       "D:\\NET\\DEEP\\Y.TXT", 0, "/srv/net/deep/Y.txt"},
      {"its folder removed", remove_deep, "D:\\NET\\DEEP\\X.TXT", ENOTDIR, "/srv/net"},
      {"the folder to search removed", remove_deep, "D:\\NET\\DEEP\\", ENOTDIR, "/srv/net/DEEP"},
      {"a folder on the way removed", [](MemoryHost& h) { h.Discard("/srv/net"); },
       "D:\\NET\\DEEP\\X.TXT", ENOTDIR, "/srv"},
      {"its folder made anew",
       [](MemoryHost& h) {
         h.Discard("/srv/net/deep");
         h.AddFile("/srv/net/deep/x.txt", "");
       },
       "D:\\NET\\DEEP\\X.TXT", 0, "/srv/net/deep/x.txt"},
      {"its folder gone, one of the same DOS form there", rename_deep, "D:\\NET\\DEEP\\X.TXT", 0,
       "/srv/net/Deep/x.txt"},
      {"the folder to search gone, one of the same DOS form there", rename_deep, "D:\\NET\\DEEP\\",
       0, "/srv/net/Deep"},
      {"its folder turned into a file",
       [](MemoryHost& h) {
         h.Discard("/srv/net/deep");
         h.AddFile("/srv/net/deep", "");
       },
       "D:\\NET\\DEEP\\X.TXT", ENOTDIR, "/srv/net"},
      {"a folder that was missing made", [](MemoryHost& h) { h.AddFile("/srv/out/R.LST", ""); },
       "D:\\OUT\\R.LST", 0, "/srv/out/R.LST"},
      {"a shared folder's entry of ours gone, a third user's of its DOS form made",
       [](MemoryHost& h) {
         h.Discard("/tmp/fido");
         h.AddFile("/tmp/FIDO/x.txt", "");
         h.SetOwner("/tmp/FIDO", kThirdUser);
       },
       "C:\\TMP\\FIDO\\X.TXT", ENOTDIR, "/tmp"},
  };
  for (const ChangeCase& c : cases) {
    MemoryHost host;
    host.MapDrive('D', "/srv");
    host.AddFile("/srv/net/deep/x.txt", "");
    host.AddFile("/tmp/fido/x.txt", "");
    host.MakeSharedSticky("/tmp");
    host.SetOwner("/tmp", 0);
    FolderMemo memo;
    for (std::string_view first :
         {"D:\\NET\\DEEP\\X.TXT", "D:\\OUT\\R.LST", "C:\\TMP\\FIDO\\X.TXT"}) {
      LookUpHostPath(host, first, {.folders = &memo});
    }
    c.change(host);
    const auto look_up = [&](const LookUpContext& context) {
      if (!c.second.ends_with('\\')) return LookUpHostPath(host, c.second, context);
      return LookUpHostDirectory(host, c.second.substr(0, c.second.size() - 1), context);
    };
    const HostLookup remembered = look_up({.folders = &memo});
    const HostLookup afresh = look_up({});
    EXPECT_EQ(remembered.status, c.status) << c.what;
    EXPECT_EQ(remembered.host_path, c.host_path) << c.what;
    EXPECT_EQ(remembered.status, afresh.status) << c.what;
    EXPECT_EQ(remembered.host_path, afresh.host_path) << c.what;
    EXPECT_EQ(remembered.missing, afresh.missing) << c.what;
    EXPECT_EQ(remembered.missing_is_file, afresh.missing_is_file) << c.what;
    EXPECT_EQ(remembered.passed_over, afresh.passed_over) << c.what;
  }
}

// A folder of the same DOS form made above a folder the run has walked to
// does not move the run: its later look-ups stay in the folders of its
// first, where its lock is and where its search looked.
TEST_F(HostLookupTest, TheRunStaysInTheFoldersItWalkedTo) {
  FolderMemo memo;
  EXPECT_EQ(LookUpHostPath(faults, "D:\\NET\\NODELIST.214", {.folders = &memo}).host_path,
            "/srv/fido/net/nodelist.214");
  host.AddFile("/srv/fido/NET/nodelist.214", "");
  EXPECT_EQ(LookUpHostPath(faults, "D:\\NET\\NODELIST.214", {.folders = &memo}).host_path,
            "/srv/fido/net/nodelist.214");
  EXPECT_EQ(LookUpHostPath(faults, "D:\\NET\\NODELIST.214").host_path,
            "/srv/fido/NET/nodelist.214");
}

// The user the run acts as is asked once, and only where a folder anyone
// can write in needs it.
TEST_F(HostLookupTest, TheRunsUserIsAskedOnce) {
  class UserCounting : public ForwardingHost {
   public:
    using ForwardingHost::ForwardingHost;
    std::uint32_t UserId() override {
      ++asked;
      return ForwardingHost::UserId();
    }
    int asked = 0;
  };
  UserCounting counting(host);
  host.MakeSharedSticky("/srv/fido/net");
  RunUser user;
  EXPECT_EQ(LookUpHostPath(counting, "D:\\NODELIST.S", {.user = &user}).status, 0);
  EXPECT_EQ(counting.asked, 0);
  for (std::string_view resolved : {"D:\\NET\\NODES.CFG", "D:\\NET\\NODELIST.214"}) {
    EXPECT_EQ(LookUpHostPath(counting, resolved, {.user = &user}).status, 0) << resolved;
  }
  EXPECT_EQ(counting.asked, 1);
}

TEST_F(HostLookupTest, Directories) {
  HostLookup lookup = LookUpHostDirectory(host, "D:\\NET");
  EXPECT_EQ(lookup.status, 0);
  EXPECT_EQ(lookup.host_path, "/srv/fido/net");
  EXPECT_EQ(LookUpHostDirectory(host, "D:\\").host_path, "/srv/fido");
  EXPECT_EQ(LookUpHostDirectory(host, "D:").host_path, "/srv/fido");
  for (std::string_view resolved : {"D:\\OUT", "D:\\PLAIN", "D:\\OUT\\DEEPER", "E:\\"}) {
    EXPECT_EQ(LookUpHostDirectory(host, resolved).status, ENOTDIR) << resolved;
  }
}

}  // namespace
}  // namespace tarnvel
