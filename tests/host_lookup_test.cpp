#include "dos/host_lookup.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/memory_host.h"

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
    const HostLookup lookup = LookUpHostPath(host, c.resolved);
    EXPECT_EQ(lookup.status, 0) << c.resolved;
    EXPECT_EQ(lookup.host_path, c.host_path) << c.resolved;
    EXPECT_EQ(lookup.info.kind, c.kind) << c.resolved;
  }
  const HostLookup lookup = LookUpHostPath(host, "D:\\NET\\NODES.CFG");
  EXPECT_FALSE(lookup.info.owner_writable);
  EXPECT_EQ(lookup.info.size, 3);
}

TEST_F(HostLookupTest, ExactAndSmallNamesNeedNoListing) {
  EXPECT_EQ(LookUpHostPath(host, "D:\\NET\\NODELIST.214").status, 0);
  EXPECT_EQ(LookUpHostPath(host, "D:\\NET\\NODES.CFG").status, 0);
  EXPECT_EQ(host.OperationCount(HostOp::kList), 0);
}

TEST_F(HostLookupTest, FirstInListingOrderAmongEqualDosForms) {
  host.AddFile("/srv/dup/Nodes.Cfg", "first");
  host.AddFile("/srv/dup/NODES.cfg", "second");
  const HostLookup lookup = LookUpHostPath(host, "C:\\SRV\\DUP\\NODES.CFG");
  EXPECT_EQ(lookup.status, 0);
  EXPECT_EQ(lookup.host_path, "/srv/dup/Nodes.Cfg");
  // A name equal to the component wins over the listing order.
  host.AddFile("/srv/dup/NODES.CFG", "exact");
  EXPECT_EQ(LookUpHostPath(host, "C:\\SRV\\DUP\\NODES.CFG").host_path, "/srv/dup/NODES.CFG");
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
    const HostLookup lookup = LookUpHostPath(host, c.resolved);
    EXPECT_EQ(lookup.status, 0) << c.resolved;
    EXPECT_EQ(lookup.host_path, c.host_path) << c.resolved;
    EXPECT_EQ(lookup.info.kind, c.kind) << c.resolved;
  }
  // A new file is created under its DOS form in the directory found.
  const HostLookup missing = LookUpHostPath(host, "D:\\TARNVE~1.0\\FIDO~1\\ROUTES.LST");
  EXPECT_EQ(missing.status, ENOENT);
  EXPECT_EQ(missing.host_path, "/srv/fido/tarnvel-1.0.0/.fido/ROUTES.LST");
}

// Short names are given only for a component that could be one, and once a
// run: they stay for the rest of it, while a look-up without the run's memo
// gives them afresh, a sibling of the same basis added since included.
TEST_F(HostLookupTest, ShortNamesAreGivenOnlyForATildeAndStayForTheRun) {
  host.AddDirectory("/srv/rel/tarnvel-1.0.0");
  ShortNameMemo memo;
  EXPECT_EQ(LookUpHostPath(host, "D:\\NET\\NODELIST.214", nullptr, &memo).status, 0);
  EXPECT_EQ(LookUpHostPath(host, "C:\\SRV\\REL\\NOSUCH", nullptr, &memo).status, ENOENT);
  EXPECT_TRUE(memo.directories.empty());

  EXPECT_EQ(LookUpHostPath(host, "C:\\SRV\\REL\\TARNVE~1.0", nullptr, &memo).host_path,
            "/srv/rel/tarnvel-1.0.0");
  EXPECT_TRUE(memo.directories.contains("/srv/rel"));
  host.AddDirectory("/srv/rel/tarnvel-1.0");  // first in byte order: it takes ~1
  EXPECT_EQ(LookUpHostPath(host, "C:\\SRV\\REL\\TARNVE~1.0", nullptr, &memo).host_path,
            "/srv/rel/tarnvel-1.0.0");
  EXPECT_EQ(LookUpHostPath(host, "C:\\SRV\\REL\\TARNVE~1.0").host_path, "/srv/rel/tarnvel-1.0");
  EXPECT_EQ(LookUpHostPath(host, "C:\\SRV\\REL\\TARNVE~2.0").host_path, "/srv/rel/tarnvel-1.0.0");
}

TEST_F(HostLookupTest, MissingFileAndMissingDirectory) {
  HostLookup lookup = LookUpHostPath(host, "D:\\NET\\ROUTES.LST");
  EXPECT_EQ(lookup.status, ENOENT);
  EXPECT_EQ(lookup.host_path, "/srv/fido/net/ROUTES.LST");  // where it is created
  lookup = LookUpHostPath(host, "D:\\NODELIST.S\\ROUTES.LST");
  EXPECT_EQ(lookup.status, ENOENT);
  EXPECT_EQ(lookup.host_path, "/srv/fido/nodelists/ROUTES.LST");

  for (std::string_view resolved : {"D:\\OUT\\ROUTES.LST", "D:\\PLAIN\\ROUTES.LST",
                                    "D:\\NET\\NODES.CFG\\X", "E:\\ROUTES.LST"}) {
    EXPECT_EQ(LookUpHostPath(host, resolved).status, ENOTDIR) << resolved;
  }
}

TEST_F(HostLookupTest, DanglingLinkIsMissing) {
  host.AddDanglingLink("/srv/fido/net/routes.lst");
  host.AddDanglingLink("/srv/fido/out");
  EXPECT_EQ(LookUpHostPath(host, "D:\\NET\\ROUTES.LST").status, ENOENT);
  EXPECT_EQ(LookUpHostPath(host, "D:\\OUT\\ROUTES.LST").status, ENOTDIR);
  // A real entry of the same DOS form behind the link is still found.
  host.AddFile("/srv/fido/net/Routes.lst", "");
  EXPECT_EQ(LookUpHostPath(host, "D:\\NET\\ROUTES.LST").host_path, "/srv/fido/net/Routes.lst");
}

TEST_F(HostLookupTest, HostFailuresComeThrough) {
  host.FailOperation(HostOp::kList, 1, EACCES);
  EXPECT_EQ(LookUpHostPath(host, "D:\\NET\\NODELIST.S").status, EACCES);
  host.FailOperation(HostOp::kStat, 1, EIO);
  EXPECT_EQ(LookUpHostPath(host, "D:\\NET\\NODES.CFG").status, EIO);
}

// A remembered directory never leads outside the drive: after a look-up of
// the drive's root, an entry of the root is still found in the root.
TEST_F(HostLookupTest, ARootLookUpLeavesTheNextEntryOnTheDrive) {
  host.AddFile("/srv/X", "outside the drive");
  host.AddFile("/srv/fido/X", "on the drive");
  for (std::string_view root : {"D:\\", "D:"}) {
    DirectoryMemo memo;
    EXPECT_EQ(LookUpHostPath(host, root, &memo).status, 0) << root;
    EXPECT_EQ(LookUpHostPath(host, "D:\\X", &memo).host_path, "/srv/fido/X") << root;
  }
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
