#include "testing/memory_host.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tarnvel {
namespace {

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
  EXPECT_TRUE(host.Exists("/d/link"));
  EXPECT_EQ(host.Contents("/d/link"), std::nullopt);

  EXPECT_EQ(host.DriveRoot('C'), "/");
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
  EXPECT_EQ(host.ReadAt(handle, 0, &byte, 1, &got), ESPIPE);
  EXPECT_EQ(ReadAll(host, handle),
            "ab\x1A"
            "cdef");
  EXPECT_EQ(ReadAll(host, handle), "");
}

TEST(MemoryHost, InjectedFailures) {
  MemoryHost host;
  host.AddFile("/f", "0123456789");
  int handle = -1;
  ASSERT_EQ(host.Open("/f", HostAccess::kRead, false, &handle), 0);
  host.FailOperation(HostOp::kRead, 2, EIO);
  char buffer[4];
  std::size_t got = 0;
  EXPECT_EQ(host.Read(handle, buffer, 4, &got), 0);
  EXPECT_EQ(host.Read(handle, buffer, 4, &got), EIO);
  EXPECT_EQ(host.Read(handle, buffer, 4, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "4567");  // the failed read took nothing
  EXPECT_EQ(host.OperationCount(HostOp::kRead), 3);

  host.FailOperation(HostOp::kClose, 1, EIO);
  EXPECT_EQ(host.Close(handle), EIO);
  EXPECT_EQ(host.OpenHandleCount(), 0);
}

TEST(MemoryHost, DiskSpaceAndHandleLimit) {
  MemoryHost host;
  host.AddFile("/f", "abcd");
  host.SetDiskSpace(3);
  int handle = -1;
  ASSERT_EQ(host.Open("/f", HostAccess::kWrite, false, &handle), 0);
  std::size_t written = 0;
  EXPECT_EQ(host.WriteAt(handle, 2, "XYZWV", 5, &written), 0);  // 2 overwritten, 3 new fit
  EXPECT_EQ(written, 5u);
  EXPECT_EQ(host.WriteAt(handle, 7, "Q", 1, &written), ENOSPC);
  EXPECT_EQ(host.Contents("/f"), "abXYZWV");

  host.SetDiskSpace(2);
  EXPECT_EQ(host.WriteAt(handle, 7, "123", 3, &written), 0);
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(host.Contents("/f"), "abXYZWV12");

  host.SetMaxOpenHandles(1);
  int second = -1;
  EXPECT_EQ(host.Open("/f", HostAccess::kRead, false, &second), EMFILE);
  EXPECT_EQ(host.Close(handle), 0);
  EXPECT_EQ(host.Open("/f", HostAccess::kRead, false, &second), 0);
}

TEST(MemoryHost, ReadLimitShortensEveryRead) {
  MemoryHost host;
  host.AddFile("/f", "0123456789");
  host.SetReadLimit(3);
  int handle = -1;
  ASSERT_EQ(host.Open("/f", HostAccess::kRead, false, &handle), 0);
  char buffer[8];
  std::size_t got = 0;
  ASSERT_EQ(host.ReadAt(handle, 5, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "567");
  ASSERT_EQ(host.Read(handle, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "012");
}

}  // namespace
}  // namespace tarnvel
