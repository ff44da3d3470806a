/*
 * Checks the fault-injecting host by itself, stacked on an in-memory disk. Calls go through the
 * wrapper, while file contents and open handles are read from the disk beneath, so each test sees
 * both the status returned and what really happened.
 */
#include "testing/faulty_host.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "testing/memory_host.h"

namespace tarnvel {
namespace {

TEST(FaultyHost, InjectedFailures) {
  MemoryHost disk;
  FaultyHost host{disk};
  disk.AddFile("/f", "0123456789");
  int handle = -1;
  ASSERT_EQ(host.Open("/f", HostAccess::kRead, false, &handle), 0);
  host.FailOperation(HostOp::kRead, 2, EIO);
  char buffer[4];
  std::size_t got = 0;
  EXPECT_EQ(host.Read(handle, buffer, 4, &got), 0);
  EXPECT_EQ(host.Read(handle, buffer, 4, &got), EIO);
  EXPECT_EQ(host.Read(handle, buffer, 4, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "4567");  // the failed read took nothing
  // The failed call is counted too: two successes and one EIO make 3.
  EXPECT_EQ(host.OperationCount(HostOp::kRead), 3);

  host.FailOperation(HostOp::kClose, 1, EIO);
  // A close that reports failure still releases the handle on the disk.
  EXPECT_EQ(host.Close(handle), EIO);
  EXPECT_EQ(disk.OpenHandleCount(), 0);
}

TEST(FaultyHost, DiskSpaceAndHandleLimit) {
  MemoryHost disk;
  FaultyHost host{disk};
  disk.AddFile("/f", "abcd");
  host.SetDiskSpace(3);
  int handle = -1;
  ASSERT_EQ(host.Open("/f", HostAccess::kWrite, false, &handle), 0);
  std::size_t written = 0;
  EXPECT_EQ(host.WriteAt(handle, 2, "XYZWV", 5, &written), 0);  // 2 overwritten, 3 new fit
  EXPECT_EQ(written, 5u);
  EXPECT_EQ(host.WriteAt(handle, 7, "Q", 1, &written), ENOSPC);
  EXPECT_EQ(disk.Contents("/f"), "abXYZWV");

  host.SetDiskSpace(2);
  // With 2 bytes free, a 3-byte append succeeds short; only a write with no room at all gives
  // ENOSPC, so callers must check the written count.
  EXPECT_EQ(host.WriteAt(handle, 7, "123", 3, &written), 0);
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(disk.Contents("/f"), "abXYZWV12");

  host.SetMaxOpenHandles(1);
  int second = -1;
  // The handle opened before the limit was set counts towards it.
  EXPECT_EQ(host.Open("/f", HostAccess::kRead, false, &second), EMFILE);
  EXPECT_EQ(host.Close(handle), 0);
  EXPECT_EQ(host.Open("/f", HostAccess::kRead, false, &second), 0);
}

TEST(FaultyHost, ReadLimitShortensEveryRead) {
  MemoryHost disk;
  FaultyHost host{disk};
  disk.AddFile("/f", "0123456789");
  host.SetReadLimit(3);
  int handle = -1;
  ASSERT_EQ(host.Open("/f", HostAccess::kRead, false, &handle), 0);
  char buffer[8];
  std::size_t got = 0;
  ASSERT_EQ(host.ReadAt(handle, 5, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "567");
  // ReadAt left the handle's position alone, so this read starts at byte 0, not 8.
  ASSERT_EQ(host.Read(handle, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "012");
}

}  // namespace
}  // namespace tarnvel
