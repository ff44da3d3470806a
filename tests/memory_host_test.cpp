/*
 * Checks the in-memory host that other tests stand on, through its own calls: folder listings,
 * drive roots, error numbers from opening and removing, and reads from a stream. Each test builds
 * a fresh host, fills it with entries and then asks about them, so no state passes between tests.
 * Failures are compared as errno values, with 0 for success.
 */
#include "testing/memory_host.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tarnvel {
namespace {

// A failed read ends the loop just as the end of the data does, so the result is whatever came
// before it. The four-byte buffer makes the seven-byte stream below take more than one read.
std::string ReadAll(MemoryHost& host, int handle) {
  std::string bytes;
  char buffer[4];
  std::size_t got = 0;
  while (host.Read(handle, buffer, sizeof buffer, &got) == 0 && got > 0) bytes.append(buffer, got);
  return bytes;
}

TEST(MemoryHost, ListsInInsertionOrderAndDrivesNeedDirectories) {
  MemoryHost host;
  host.AddFile("/d/zeta", "");
  host.AddFile("/d/alpha", "");
  host.AddDanglingLink("/d/link");
  std::vector<std::string> names;
  ASSERT_EQ(host.ListDirectory("/d", &names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"zeta", "alpha", "link"}));
  // The link counts as an entry though its target is missing; only its contents are absent.
  EXPECT_TRUE(host.Exists("/d/link"));
  EXPECT_EQ(host.Contents("/d/link"), std::nullopt);

  EXPECT_EQ(host.DriveRoot('C'), "/");
  // A drive mapped to a file has no root.
  host.MapDrive('D', "/d/zeta");
  EXPECT_EQ(host.DriveRoot('D'), "");
  host.MapDrive('D', "/d/");
  EXPECT_EQ(host.DriveRoot('D'), "/d");
}

TEST(MemoryHost, OpensLikeLinuxForAUserWhoIsNotRoot) {
  MemoryHost host;
  host.AddFile("/ro", "x", false);
  host.AddDirectory("/dir");
  int handle = -1;
  EXPECT_EQ(host.Open("/ro", HostAccess::kReadWrite, false, &handle), EACCES);
  EXPECT_EQ(host.Open("/dir", HostAccess::kWrite, false, &handle), EISDIR);
  EXPECT_EQ(host.Open("/none/x", HostAccess::kWrite, true, &handle), ENOENT);
  EXPECT_EQ(host.Open("/ro/x", HostAccess::kWrite, true, &handle), ENOTDIR);
  EXPECT_EQ(host.Open("/new", HostAccess::kRead, false, &handle), ENOENT);
  ASSERT_EQ(host.Open("/new", HostAccess::kWrite, true, &handle), 0);
  EXPECT_EQ(host.Contents("/new"), "");
  EXPECT_EQ(host.Remove("/dir"), EISDIR);
  EXPECT_EQ(host.Remove("/ro"), 0);  // the write bit does not guard deletion
}

TEST(MemoryHost, StreamsAreReadOnce) {
  MemoryHost host;
  host.AddFifo("/fifo",
               "ab\x1A"
               "cdef");
  int handle = -1;
  ASSERT_EQ(host.Open("/fifo", HostAccess::kRead, false, &handle), 0);
  char byte;
  std::size_t got = 0;
  // The refused positioned read must use up nothing: the next read still starts at "a".
  EXPECT_EQ(host.ReadAt(handle, 0, &byte, 1, &got), ESPIPE);
  // The literal is split because \x1A would otherwise take the following hex digits c, d, e and f
  // into the escape.
  EXPECT_EQ(ReadAll(host, handle),
            "ab\x1A"
            "cdef");
  EXPECT_EQ(ReadAll(host, handle), "");
}

}  // namespace
}  // namespace tarnvel
