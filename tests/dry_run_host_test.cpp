// The dry run's host over an in-memory host: the run meets its own changes,
// and the host underneath is never changed.

#include "platform/dry_run_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "testing/memory_host.h"

namespace tarnvel {
namespace {

// Answers every question with the errno set for its path, 0 otherwise.
class ScriptedCheck : public ChangeCheck {
 public:
  // Keyed by the directory for a change of its entries and by the file for opening it to write, so
  // one entry can refuse one kind of change and leave the other allowed.
  std::map<std::string, HostStatus> refusals;

  HostStatus MayChangeEntries(const std::string& directory) override { return Refusal(directory); }
  HostStatus MayOpenForWriting(const std::string& path, HostAccess /*access*/) override {
    return Refusal(path);
  }

 private:
  HostStatus Refusal(const std::string& path) const {
    const auto found = refusals.find(path);
    return found == refusals.end() ? 0 : found->second;
  }
};

class DryRunHostTest : public ::testing::Test {
 protected:
  DryRunHostTest() {
    // 5 bytes, and the nodelist 8: the sizes the tests expect back.
    disk.AddFile("/net/OLD.LST", "old\r\n");
    disk.AddFile("/net/NODELIST.214", "Zone,2\r\n");
  }

  std::vector<std::string> Listed(const std::string& path) {
    std::vector<std::string> names;
    EXPECT_EQ(dry.ListDirectory(path, &names), 0);
    return names;
  }

  int OpenForWriting(const std::string& path, bool create) {
    // Stays -1 if the open fails without setting it; the check does not end the test, so later
    // calls would fail too.
    int handle = -1;
    EXPECT_EQ(dry.Open(path, HostAccess::kReadWrite, create, &handle), 0) << path;
    return handle;
  }

  // The disk and the check come before the dry host, which is built on them and is destroyed
  // first.
  MemoryHost disk;
  ScriptedCheck check;
  DryRunHost dry{disk, check};
};

TEST_F(DryRunHostTest, RemovalsAndNewFilesAreSeenByEveryLaterQuestion) {
  HostInfo info;
  ASSERT_EQ(dry.Remove("/net/OLD.LST"), 0);
  EXPECT_EQ(dry.Stat("/net/OLD.LST", &info), ENOENT);
  EXPECT_EQ(dry.StatLink("/net/OLD.LST", &info), ENOENT);
  int handle = -1;
  EXPECT_EQ(dry.Open("/net/OLD.LST", HostAccess::kRead, false, &handle), ENOENT);
  EXPECT_EQ(dry.Remove("/net/OLD.LST"), ENOENT);
  EXPECT_EQ(Listed("/net"), std::vector<std::string>{"NODELIST.214"});

  handle = OpenForWriting("/net/ROUTES.LST", true);
  std::size_t written = 0;
  // The append gives 12 bytes and the write at offset 12 adds 6, making 18. Cutting to 16 leaves
  // "#2:2" of the second line, so a read from offset 10 gets 6 bytes: CR, LF and those four.
  ASSERT_EQ(dry.Append(handle, "#2:201/ALL\r\n", 12, &written), 0);
  EXPECT_EQ(written, 12u);
  ASSERT_EQ(dry.WriteAt(handle, 12, "#2:202", 6, &written), 0);
  ASSERT_EQ(dry.Describe(handle, &info), 0);
  EXPECT_EQ(info.size, 18);
  EXPECT_EQ(info.kind, HostKind::kRegular);
  ASSERT_EQ(dry.Truncate(handle, 16), 0);
  char bytes[32] = {};
  std::size_t got = 0;
  ASSERT_EQ(dry.ReadAt(handle, 10, bytes, sizeof bytes, &got), 0);
  EXPECT_EQ(std::string(bytes, got), "\r\n#2:2");
  EXPECT_EQ(dry.Close(handle), 0);

  ASSERT_EQ(dry.Stat("/net/ROUTES.LST", &info), 0);
  EXPECT_EQ(info.size, 16);
  EXPECT_EQ(Listed("/net"), (std::vector<std::string>{"NODELIST.214", "ROUTES.LST"}));
  EXPECT_EQ(*dry.BytesWritten("/net/ROUTES.LST"), "#2:201/ALL\r\n#2:2");
  // The size is that of the file on the disk, still known after the removal.
  EXPECT_EQ(dry.SizeRemoved("/net/OLD.LST"), 5);

  EXPECT_FALSE(disk.Exists("/net/ROUTES.LST"));
  EXPECT_EQ(disk.Contents("/net/OLD.LST"), "old\r\n");
}

TEST_F(DryRunHostTest, AHostFileIsCopiedOnItsFirstWriteAndStaysAsItWas) {
  const int handle = OpenForWriting("/net/OLD.LST", false);
  char bytes[8] = {};
  std::size_t got = 0;
  ASSERT_EQ(dry.ReadAt(handle, 0, bytes, sizeof bytes, &got), 0);
  EXPECT_EQ(std::string(bytes, got), "old\r\n");
  // Opening for writing and reading make no copy yet: a null pointer means nothing was written.
  EXPECT_EQ(dry.BytesWritten("/net/OLD.LST"), nullptr);
  std::size_t written = 0;
  ASSERT_EQ(dry.Append(handle, "new\r\n", 5, &written), 0);
  EXPECT_EQ(written, 5u);
  EXPECT_EQ(dry.Close(handle), 0);
  EXPECT_EQ(*dry.BytesWritten("/net/OLD.LST"), "old\r\nnew\r\n");
  EXPECT_EQ(disk.Contents("/net/OLD.LST"), "old\r\n");

  int reader = -1;
  ASSERT_EQ(dry.Open("/net/NODELIST.214", HostAccess::kRead, false, &reader), 0);
  ASSERT_EQ(dry.Read(reader, bytes, sizeof bytes, &got), 0);
  EXPECT_EQ(std::string(bytes, got), "Zone,2\r\n");
  // A handle opened for reading refuses the write with EBADF, whatever the check would allow.
  EXPECT_EQ(dry.WriteAt(reader, 0, "x", 1, &written), EBADF);
  EXPECT_EQ(dry.Close(reader), 0);
  EXPECT_EQ(dry.SizeRead("/net/NODELIST.214"), 8);
  // The disk's own count shows that closing the dry run's handles left none open underneath.
  EXPECT_EQ(disk.OpenHandleCount(), 0);
}

// Each change the host would refuse fails with the host's errno, and
// changes nothing in the overlay either.
TEST_F(DryRunHostTest, AChangeTheHostWouldRefuseFailsWithItsErrno) {
  struct Case {
    const char* refused;
    HostStatus error;
  };
  for (const Case& refusal : {Case{"/net", EACCES}, Case{"/net", EROFS}}) {
    // Replaces the whole map, so no refusal carries over. Refusing the directory stops both the
    // removal of an old entry and the creation of a new one.
    check.refusals = {{refusal.refused, refusal.error}};
    int handle = -1;
    EXPECT_EQ(dry.Remove("/net/OLD.LST"), refusal.error);
    EXPECT_EQ(dry.Open("/net/NEW.LST", HostAccess::kReadWrite, true, &handle), refusal.error);
    EXPECT_EQ(Listed("/net"), (std::vector<std::string>{"OLD.LST", "NODELIST.214"}));
  }
  // Now the file is refused and its directory is not: opening an existing file to write asks about
  // the file itself.
  check.refusals = {{"/net/OLD.LST", EACCES}};
  int handle = -1;
  EXPECT_EQ(dry.Open("/net/OLD.LST", HostAccess::kReadWrite, false, &handle), EACCES);
  // No refusal is set for the directory, so EISDIR comes from what the path is.
  EXPECT_EQ(dry.Open("/net", HostAccess::kReadWrite, false, &handle), EISDIR);
  EXPECT_EQ(dry.Remove("/net"), EISDIR);
}

// The directory's handle takes no lock, but leads to its files.
TEST_F(DryRunHostTest, ALockTakesNothingAndLeadsToItsDirectory) {
  int lock = -1;
  ASSERT_EQ(dry.LockDirectory("/net", LockWait::kUntilFree, &lock), 0);
  EXPECT_EQ(dry.LockDirectory("/none", LockWait::kASecond, &lock), ENOENT);
  EXPECT_EQ(dry.LockDirectory("/net/OLD.LST", LockWait::kASecond, &lock), ENOTDIR);
  int other = -1;
  // Taken while the dry run's lock is still held: it succeeds only because that lock never reached
  // the disk.
  EXPECT_EQ(disk.LockDirectory("/net", LockWait::kASecond, &other), 0);
  disk.Unlock(other);
  int handle = -1;
  ASSERT_EQ(dry.OpenUnfollowed(lock, "OLD.LST", HostAccess::kReadWrite, false, &handle), 0);
  HostInfo info;
  ASSERT_EQ(dry.Describe(handle, &info), 0);
  EXPECT_EQ(info.size, 5);
  EXPECT_EQ(dry.Close(handle), 0);
  // After this the number no longer leads to the directory, and opening through it gives EBADF.
  dry.Unlock(lock);
  EXPECT_EQ(dry.OpenUnfollowed(lock, "OLD.LST", HostAccess::kReadWrite, false, &handle), EBADF);
}

}  // namespace
}  // namespace tarnvel
