// One set of host cases, run over the Linux host on a scratch directory and
// over the in-memory host holding the same tree: both must give the same
// answers, so that no test of the program relies on what only the fake does.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux_host.h"
#include "testing/faulty_host.h"
#include "testing/memory_host.h"
#include "tests/run_support.h"

namespace tarnvel {
namespace {

// The tree under root: "file" (3 bytes), "sub" (a directory), "fifo",
// "null" (a character device that reads nothing and swallows every byte),
// "socket", and "dangling" (a link to nothing); in "sub", "link" (a link to
// nothing too).
class HostUnderTest {
 public:
  virtual ~HostUnderTest() = default;
  virtual HostFileSystem& host() = 0;
  virtual const std::string& root() const = 0;
  // Another run takes the lock of the directory at path; it lets it go a
  // moment after ReleaseSoon.
  virtual void LockElsewhere(const std::string& path) = 0;
  virtual void ReleaseSoon() = 0;
  // Whether the host's own lock is held on the directory at path.
  virtual bool LockedByHost(const std::string& path) = 0;
  // Set before the host is first asked about the drive or the directory.
  virtual void MapDrive(char letter, const std::string& mapping) = 0;
  virtual void EnterRoot() = 0;
  // From now on, no handle more can be opened.
  virtual void NoHandlesLeft() = 0;

  std::string operator/(const std::string& name) const { return root() + "/" + name; }
};

class LinuxTree : public HostUnderTest {
 public:
  LinuxTree() {
    std::ofstream(*this / "file", std::ios::binary) << "abc";
    mkdir((*this / "sub").c_str(), 0755);
    mkfifo((*this / "fifo").c_str(), 0644);
    symlink("/dev/null", (*this / "null").c_str());
    symlink((*this / "gone").c_str(), (*this / "dangling").c_str());
    symlink((*this / "gone").c_str(), (*this / "sub/link").c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    (*this / "socket").copy(address.sun_path, sizeof address.sun_path - 1);
    bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    close(fd);
  }
  ~LinuxTree() override {
    if (releaser_.joinable()) releaser_.join();
    if (held_ >= 0) close(held_);
    if (limited_) setrlimit(RLIMIT_NOFILE, &limit_);
    if (!old_directory_.empty()) {
      EXPECT_EQ(chdir(old_directory_.c_str()), 0);
    }
    for (char letter : mapped_) unsetenv((std::string("TARNVEL_DRIVE_") + letter).c_str());
  }

  HostFileSystem& host() override { return host_; }
  const std::string& root() const override { return root_; }
  void LockElsewhere(const std::string& path) override {
    held_ = open(path.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(held_, LOCK_EX), 0);
  }
  void ReleaseSoon() override {
    releaser_ = std::thread([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      close(held_);
      held_ = -1;
    });
  }
  bool LockedByHost(const std::string& path) override {
    const int probe = open(path.c_str(), O_RDONLY | O_DIRECTORY);
    const bool locked = flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(probe);
    return locked;
  }
  void MapDrive(char letter, const std::string& mapping) override {
    setenv((std::string("TARNVEL_DRIVE_") + letter).c_str(), mapping.c_str(), 1);
    mapped_.push_back(letter);
  }
  void EnterRoot() override {
    old_directory_ = std::filesystem::current_path();
    ASSERT_EQ(chdir(root_.c_str()), 0);
  }
  // The soft limit at the lowest free descriptor, the one the next open
  // would take.
  void NoHandlesLeft() override {
    const int lowest = dup(0);
    ASSERT_GE(lowest, 0);
    close(lowest);
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit_), 0);
    rlimit lower = limit_;
    lower.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lower), 0);
    limited_ = true;
  }

 private:
  testing::ScratchDirectory scratch_;
  std::string root_ = scratch_.path();
  LinuxHost host_;
  int held_ = -1;
  std::vector<char> mapped_;
  std::string old_directory_;
  rlimit limit_{};
  bool limited_ = false;
  std::thread releaser_;
};

class MemoryTree : public HostUnderTest {
 public:
  MemoryTree() {
    host_.AddFile(*this / "file", "abc");
    host_.AddDirectory(*this / "sub");
    host_.AddFifo(*this / "fifo", "");
    host_.AddCharDevice(*this / "null", "");
    host_.AddSocket(*this / "socket");
    host_.AddDanglingLink(*this / "dangling");
    host_.AddDanglingLink(*this / "sub/link");
  }

  // The memory host, under faults for what only another run or the kernel
  // would do to a real one.
  HostFileSystem& host() override { return faults_; }
  const std::string& root() const override { return root_; }
  void LockElsewhere(const std::string& path) override {
    faults_.LockElsewhere(path, std::chrono::hours(1));
  }
  // A wait until the lock is free outlasts any holder.
  void ReleaseSoon() override {}
  bool LockedByHost(const std::string& path) override { return faults_.IsLocked(path); }
  void MapDrive(char letter, const std::string& mapping) override {
    host_.MapDrive(letter, mapping);
  }
  void EnterRoot() override { host_.SetWorkingDirectory(root_); }
  void NoHandlesLeft() override { faults_.SetMaxOpenHandles(host_.OpenHandleCount()); }

 private:
  std::string root_ = "/tmp/tarnvel-cases";
  MemoryHost host_;
  FaultyHost faults_{host_};
};

struct HostMaker {
  const char* name;
  std::function<std::unique_ptr<HostUnderTest>()> make;
};

class HostCases : public ::testing::TestWithParam<HostMaker> {
 protected:
  HostCases() : tree(GetParam().make()), host(tree->host()) {}

  std::unique_ptr<HostUnderTest> tree;
  HostFileSystem& host;
};

TEST_P(HostCases, KindsOfEntries) {
  struct KindCase {
    const char* name;
    HostStatus status;
    HostKind kind;
  };
  const KindCase cases[] = {
      {"file", 0, HostKind::kRegular},       {"sub", 0, HostKind::kDirectory},
      {"fifo", 0, HostKind::kFifo},          {"null", 0, HostKind::kCharDevice},
      {"socket", 0, HostKind::kSocket},      {"dangling", ENOENT, HostKind::kOther},
      {"missing", ENOENT, HostKind::kOther}, {"file/x", ENOTDIR, HostKind::kOther},
  };
  for (const auto& c : cases) {
    HostInfo info;
    EXPECT_EQ(host.Stat(*tree / c.name, &info), c.status) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(info.kind, c.kind) << c.name;
    }
  }
  std::vector<std::string> names;
  ASSERT_EQ(host.ListDirectory(tree->root(), &names), 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dangling", "fifo", "file", "null", "socket", "sub"}));
}

// What the program meets when a route list turns out to be something else:
// the open's answer, and for an open entry its kind and the answers of a
// positioned read and write.
TEST_P(HostCases, EntriesThatAreNoRegularFile) {
  struct OpenCase {
    const char* name;
    HostAccess access;
    bool create;
    HostStatus open;
    HostKind kind = HostKind::kOther;
    HostStatus read = 0;
    std::size_t got = 0;
    HostStatus write = 0;
    std::size_t written = 0;
  };
  const OpenCase cases[] = {
      {"fifo", HostAccess::kReadWrite, false, 0, HostKind::kFifo, ESPIPE, 0, ESPIPE, 0},
      {"null", HostAccess::kReadWrite, false, 0, HostKind::kCharDevice, 0, 0, 0, 3},
      {"socket", HostAccess::kReadWrite, false, ENXIO},
      {"socket", HostAccess::kReadWrite, true, ENXIO},
      {"sub", HostAccess::kWrite, false, EISDIR},
      {"sub", HostAccess::kRead, false, 0, HostKind::kDirectory, EISDIR, 0, EBADF, 0},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.name) + (c.create ? " created" : "");
    int handle = -1;
    ASSERT_EQ(host.Open(*tree / c.name, c.access, c.create, &handle), c.open) << what;
    if (c.open != 0) continue;
    HostInfo info;
    ASSERT_EQ(host.Describe(handle, &info), 0) << what;
    EXPECT_EQ(info.kind, c.kind) << what;
    char buffer[8];
    std::size_t got = 99;
    EXPECT_EQ(host.ReadAt(handle, 0, buffer, sizeof buffer, &got), c.read) << what;
    if (c.read == 0) {
      EXPECT_EQ(got, c.got) << what;
    }
    std::size_t written = 99;
    EXPECT_EQ(host.WriteAt(handle, 0, "abc", 3, &written), c.write) << what;
    if (c.write == 0) {
      EXPECT_EQ(written, c.written) << what;
    }
    EXPECT_EQ(host.Close(handle), 0) << what;
  }
}

TEST_P(HostCases, RegularFiles) {
  int handle = -1;
  ASSERT_EQ(host.Open(*tree / "file", HostAccess::kReadWrite, false, &handle), 0);
  char buffer[8];
  std::size_t count = 0;
  ASSERT_EQ(host.ReadAt(handle, 1, buffer, sizeof buffer, &count), 0);
  EXPECT_EQ(std::string(buffer, count), "bc");
  ASSERT_EQ(host.WriteAt(handle, 3, "de", 2, &count), 0);
  EXPECT_EQ(count, 2u);
  HostInfo info;
  ASSERT_EQ(host.Describe(handle, &info), 0);
  EXPECT_EQ(info.size, 5);
  ASSERT_EQ(host.Truncate(handle, 2), 0);
  ASSERT_EQ(host.Describe(handle, &info), 0);
  EXPECT_EQ(info.size, 2);
  EXPECT_EQ(host.Close(handle), 0);
  EXPECT_EQ(host.Close(handle), EBADF);

  // Created through a link to nothing, the file is there under the link.
  ASSERT_EQ(host.Open(*tree / "dangling", HostAccess::kWrite, true, &handle), 0);
  EXPECT_EQ(host.Close(handle), 0);
  ASSERT_EQ(host.Stat(*tree / "dangling", &info), 0);
  EXPECT_EQ(info.kind, HostKind::kRegular);

  EXPECT_EQ(host.Open(*tree / "none/x", HostAccess::kWrite, true, &handle), ENOENT);
  EXPECT_EQ(host.Open(*tree / "file/x", HostAccess::kWrite, true, &handle), ENOTDIR);
  EXPECT_EQ(host.Remove(*tree / "file"), 0);
  EXPECT_EQ(host.Remove(*tree / "file"), ENOENT);
}

TEST_P(HostCases, DirectoryLocks) {
  const std::string sub = *tree / "sub";
  int lock = -1;
  EXPECT_EQ(host.LockDirectory(*tree / "missing", LockWait::kASecond, &lock), ENOENT);
  EXPECT_EQ(host.LockDirectory(*tree / "file", LockWait::kASecond, &lock), ENOTDIR);
  ASSERT_EQ(host.LockDirectory(sub, LockWait::kASecond, &lock), 0);
  EXPECT_TRUE(tree->LockedByHost(sub));
  host.Unlock(lock);
  EXPECT_FALSE(tree->LockedByHost(sub));

  tree->LockElsewhere(sub);
  EXPECT_EQ(host.LockDirectory(sub, LockWait::kASecond, &lock), EWOULDBLOCK);
  tree->ReleaseSoon();
  ASSERT_EQ(host.LockDirectory(sub, LockWait::kUntilFree, &lock), 0);
  EXPECT_TRUE(tree->LockedByHost(sub));
  host.Unlock(lock);
}

TEST_P(HostCases, ReadsFollowTheFilePointer) {
  struct ReadCase {
    const char* name;
    std::size_t count;
    std::string got;
  };
  // One handle a name, read in turn: the pointer moves by what each read got.
  const ReadCase cases[] = {{"file", 2, "ab"}, {"file", 8, "c"}, {"file", 8, ""}, {"null", 8, ""}};
  std::map<std::string, int> handles;
  for (const auto& c : cases) {
    if (!handles.contains(c.name)) {
      ASSERT_EQ(host.Open(*tree / c.name, HostAccess::kRead, false, &handles[c.name]), 0);
    }
    char buffer[8];
    std::size_t got = 99;
    ASSERT_EQ(host.Read(handles[c.name], buffer, c.count, &got), 0) << c.name;
    EXPECT_EQ(std::string(buffer, got), c.got) << c.name;
  }
  std::size_t got = 0;
  char byte = 0;
  EXPECT_EQ(host.Read(-5, &byte, 1, &got), EBADF);
  for (const auto& [name, handle] : handles) EXPECT_EQ(host.Close(handle), 0) << name;
}

TEST_P(HostCases, DrivesAndTheWorkingDirectory) {
  tree->MapDrive('D', *tree / "sub");
  tree->MapDrive('E', *tree / "file");
  tree->MapDrive('F', "");
  tree->EnterRoot();
  struct DriveCase {
    char letter;
    std::string root;
    std::optional<std::string> mapping;
  };
  const DriveCase cases[] = {
      {'C', "/", std::nullopt},
      {'D', *tree / "sub", *tree / "sub"},
      {'E', "", *tree / "file"},  // no directory
      {'F', "", ""},
      {'G', "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host.DriveRoot(c.letter), c.root) << c.letter;
    EXPECT_EQ(host.DriveMapping(c.letter), c.mapping) << c.letter;
  }
  EXPECT_EQ(host.WorkingDirectory(), tree->root());
}

TEST_P(HostCases, LinksThemselvesAndTheRunsUser) {
  struct LinkCase {
    const char* name;
    HostStatus status;
    HostKind kind;
  };
  const LinkCase cases[] = {{"dangling", 0, HostKind::kSymbolicLink},
                            {"sub/link", 0, HostKind::kSymbolicLink},
                            {"file", 0, HostKind::kRegular},
                            {"sub", 0, HostKind::kDirectory},
                            {"missing", ENOENT, HostKind::kOther}};
  for (const auto& c : cases) {
    HostInfo info;
    EXPECT_EQ(host.StatLink(*tree / c.name, &info), c.status) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(info.kind, c.kind) << c.name;
    }
  }
  HostInfo info;
  ASSERT_EQ(host.Stat(*tree / "file", &info), 0);
  EXPECT_EQ(info.owner, host.UserId());
}

TEST_P(HostCases, OpensThatNeverFollowALink) {
  int handle = -1;
  EXPECT_EQ(host.OpenUnfollowed(kNoLock, *tree / "dangling", HostAccess::kWrite, true, &handle),
            ELOOP);
  ASSERT_EQ(host.OpenUnfollowed(kNoLock, *tree / "file", HostAccess::kWrite, false, &handle), 0);
  EXPECT_EQ(host.Close(handle), 0);

  int lock = -1;
  ASSERT_EQ(host.LockDirectory(*tree / "sub", LockWait::kASecond, &lock), 0);
  EXPECT_EQ(host.OpenUnfollowed(lock, "link", HostAccess::kWrite, true, &handle), ELOOP);
  ASSERT_EQ(host.OpenUnfollowed(lock, "new", HostAccess::kWrite, true, &handle), 0);
  EXPECT_EQ(host.Close(handle), 0);
  host.Unlock(lock);
  HostInfo info;
  ASSERT_EQ(host.Stat(*tree / "sub/new", &info), 0);
  EXPECT_EQ(info.kind, HostKind::kRegular);
}

// An append lands at the end the file has then, whatever was written through
// another handle since.
TEST_P(HostCases, AppendsLandAtTheEndAsItIsThen) {
  int appender = -1;
  int writer = -1;
  ASSERT_EQ(host.Open(*tree / "file", HostAccess::kWrite, false, &appender), 0);
  ASSERT_EQ(host.Open(*tree / "file", HostAccess::kReadWrite, false, &writer), 0);
  std::size_t written = 0;
  ASSERT_EQ(host.WriteAt(writer, 3, "de", 2, &written), 0);
  ASSERT_EQ(host.Append(appender, "xy", 2, &written), 0);
  EXPECT_EQ(written, 2u);
  char buffer[16];
  std::size_t got = 0;
  ASSERT_EQ(host.ReadAt(writer, 0, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "abcdexy");
  EXPECT_EQ(host.Close(appender), 0);
  EXPECT_EQ(host.Close(writer), 0);
}

TEST_P(HostCases, NoHandleLeft) {
  // The sanitizers check a virtual call through the host's type with a
  // descriptor of their own the first time they meet it; a call made before
  // the limit leaves them nothing to look up after it.
  HostInfo info;
  ASSERT_EQ(host.Stat(*tree / "file", &info), 0);
  tree->NoHandlesLeft();
  int handle = -1;
  EXPECT_EQ(host.Open(*tree / "file", HostAccess::kRead, false, &handle), EMFILE);
  EXPECT_EQ(host.OpenUnfollowed(kNoLock, *tree / "file", HostAccess::kWrite, false, &handle),
            EMFILE);
  EXPECT_EQ(host.LockDirectory(*tree / "sub", LockWait::kASecond, &handle), EMFILE);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, HostCases,
    ::testing::Values(HostMaker{"Linux", [] { return std::make_unique<LinuxTree>(); }},
                      HostMaker{"Memory", [] { return std::make_unique<MemoryTree>(); }}),
    [](const ::testing::TestParamInfo<HostMaker>& info) { return info.param.name; });

}  // namespace
}  // namespace tarnvel
