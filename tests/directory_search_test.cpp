// The directory search and the deletion over names that need a short name,
// and over the hidden entries whose names begin with a dot.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dos/files/directory_search.h"
#include "dos/files/file_deletion.h"
#include "tests/memory_platform.h"

namespace tarnvel {
namespace {

using testing::ErrorOf;
using testing::kAt;

class DirectorySearch : public testing::MemoryPlatformTest {
 protected:
  DirectorySearch() { host.MapDrive('D', "/work"); }

  // The file the search finds; what else it saw stays in last.
  Text Search(std::string_view pattern) {
    last = search.SearchDirectory(pattern, kAt);
    return last.found;
  }

  SearchResult last;
};

TEST_F(DirectorySearch, ShortNamesAreListedAndHiddenEntriesAreNot) {
  host.AddFile("/work/NL/.nodelist.gz", "");
  host.AddFile("/work/NL/nodelist.359.gz", "");
  EXPECT_EQ(Search("d:\\nl\\nodelist.*"), "");
  EXPECT_EQ(Search("d:\\nl\\*.*"), "NODELI~2.GZ");
  EXPECT_EQ(Search("d:\\nl\\nodeli~1.*"), "");  // the hidden one's
  // In a hidden directory, named by its short name, the files are listed.
  host.AddFile("/work/.fido/NODELIST.214", "");
  EXPECT_EQ(Search("d:\\fido~1\\nodelist.*"), "NODELIST.214");
}

TEST_F(DirectorySearch, PatternsMatchWithoutRegardToCodePage850Case) {
  host.AddFile("/work/NL/caf\x82.lst", "");
  EXPECT_EQ(Search("D:\\NL\\CAF\x90.*"), "CAF\x82.LST");
  EXPECT_EQ(Search("d:\\nl\\caf\x82.*"), "CAF\x82.LST");
}

TEST_F(DirectorySearch, AnEmptySearchTellsWhatLooksLikeWhatItSought) {
  host.AddFile("/work/NL/nodelist.359.gz", "");
  host.AddFile("/work/NL/.nodelist.214", "");
  host.AddDirectory("/work/NL/nodelist.d");
  host.AddFile("/work/NL/other.txt", "");
  for (int i = 1; i <= 3; ++i) host.AddFile("/work/NL/nodelist.36" + std::to_string(i) + ".gz", "");
  EXPECT_EQ(Search("d:\\nl\\nodelist.*"), "");
  // The search is told with its directory, and each look-alike with the
  // name the search saw and why it was passed over.
  EXPECT_EQ(last.FoundNothing(run.names),
            "the search for NODELIST.* in D:\\NL (/work/NL) found nothing; "
            "nodelist.359.gz, seen as NODELI~1.GZ, does not match NODELIST.*; "
            ".nodelist.214, seen as NODELI~1.214, is hidden (its name begins with a dot); "
            "nodelist.d, seen as NODELIST.D, is not an ordinary file; and 3 more");
  // A search that finds something tells nothing; one whose pattern fixes no
  // name has no look-alikes.
  EXPECT_EQ(Search("d:\\nl\\*.*"), "NODELI~1.GZ");
  EXPECT_EQ(last.FoundNothing(run.names), "");
  EXPECT_EQ(Search("d:\\nl\\*.zip"), "");
  EXPECT_EQ(last.FoundNothing(run.names),
            "the search for *.ZIP in D:\\NL (/work/NL) found nothing");
  // A typo in the base shows the names that nearly match.
  EXPECT_EQ(Search("d:\\nl\\other.t*"), "OTHER.TXT");
  EXPECT_EQ(Search("d:\\nl\\oth.*"), "");
  EXPECT_EQ(last.FoundNothing(run.names),
            "the search for OTH.* in D:\\NL (/work/NL) found nothing; other.txt, seen as "
            "OTHER.TXT, does not match OTH.*");
  EXPECT_EQ(Search("d:\\nl\\zzz.*"), "");
  EXPECT_EQ(
      last.FoundNothing(run.names),
      "the search for ZZZ.* in D:\\NL (/work/NL) found nothing; no name in it begins with ZZZ");
}

TEST_F(DirectorySearch, AHiddenFileIsNotDeletedButAShortNamedOneIs) {
  host.AddFile("/work/OUT/.routes", "old");
  host.AddFile("/work/OUT/routes.lst.bak", "old");
  EXPECT_EQ(ErrorOf([&] { deletion.DeleteFile("d:\\out\\routes~1", kAt); }), kFileNotFound);
  EXPECT_TRUE(host.Exists("/work/OUT/.routes"));
  deletion.DeleteFile("d:\\out\\routes~1.bak", kAt);
  EXPECT_FALSE(host.Exists("/work/OUT/routes.lst.bak"));
}

}  // namespace
}  // namespace tarnvel
