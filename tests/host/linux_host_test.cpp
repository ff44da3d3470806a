#include "platform/linux_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_support.h"

namespace tarnvel {
namespace {

class LinuxHostTest : public ::testing::Test {
 protected:
  ~LinuxHostTest() override {
    unsetenv("TARNVEL_DRIVE_D");
    unsetenv("TARNVEL_DRIVE_C");
  }

  void Write(const std::string& name, const std::string& bytes) { scratch.Write(name, bytes); }

  testing::ScratchDirectory scratch;
  std::string dir = scratch.path();
  LinuxHost host;
};

// The drive map and the working directory are read at their first use, as a
// run starts; each case asks a host made after its settings.
TEST_F(LinuxHostTest, DrivesFromTheEnvironment) {
  unsetenv("TARNVEL_DRIVE_C");
  EXPECT_EQ(LinuxHost().DriveRoot('C'), "/");
  EXPECT_EQ(LinuxHost().DriveRoot('D'), "");
  EXPECT_EQ(LinuxHost().DriveRoot('a'), "");

  ASSERT_EQ(mkdir((dir + "/fido").c_str(), 0777), 0);
  ASSERT_EQ(symlink((dir + "/fido").c_str(), (dir + "/link").c_str()), 0);
  setenv("TARNVEL_DRIVE_D", (dir + "/link/").c_str(), 1);
  EXPECT_EQ(LinuxHost().DriveRoot('D'), dir + "/fido");  // canonical, to compare with getcwd
  setenv("TARNVEL_DRIVE_C", dir.c_str(), 1);
  EXPECT_EQ(LinuxHost().DriveRoot('C'), dir);

  Write("file", "x");
  for (std::string mapping : {dir + "/file", dir + "/missing", std::string()}) {
    setenv("TARNVEL_DRIVE_D", mapping.c_str(), 1);
    EXPECT_EQ(LinuxHost().DriveRoot('D'), "") << mapping;
  }
}

TEST_F(LinuxHostTest, WorkingDirectory) {
  const std::string before = LinuxHost().WorkingDirectory();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  EXPECT_EQ(LinuxHost().WorkingDirectory(), dir);
  ASSERT_EQ(chdir(before.c_str()), 0);
}

TEST_F(LinuxHostTest, StatAndListing) {
  Write("Nodes.Cfg", "abc");
  Write("readonly", "");
  chmod((dir + "/readonly").c_str(), 0444);
  mkdir((dir + "/sub").c_str(), 0777);
  mkfifo((dir + "/fifo").c_str(), 0666);
  symlink((dir + "/nowhere").c_str(), (dir + "/dangling").c_str());

  HostInfo info;
  ASSERT_EQ(host.Stat(dir + "/Nodes.Cfg", &info), 0);
  EXPECT_EQ(info.kind, HostKind::kRegular);
  EXPECT_TRUE(info.owner_writable);
  EXPECT_EQ(info.size, 3);
  ASSERT_EQ(host.Stat(dir + "/readonly", &info), 0);
  EXPECT_FALSE(info.owner_writable);
  ASSERT_EQ(host.Stat(dir + "/sub", &info), 0);
  EXPECT_EQ(info.kind, HostKind::kDirectory);
  ASSERT_EQ(host.Stat(dir + "/fifo", &info), 0);
  EXPECT_EQ(info.kind, HostKind::kFifo);
  ASSERT_EQ(host.Stat("/dev/null", &info), 0);
  EXPECT_EQ(info.kind, HostKind::kCharDevice);
  EXPECT_EQ(host.Stat(dir + "/dangling", &info), ENOENT);
  EXPECT_EQ(host.Stat(dir + "/Nodes.Cfg/x", &info), ENOTDIR);

  std::vector<std::string> names;
  ASSERT_EQ(host.ListDirectory(dir, &names), 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Nodes.Cfg", "dangling", "fifo", "readonly", "sub"}));
  EXPECT_EQ(host.ListDirectory(dir + "/missing", &names), ENOENT);
  EXPECT_EQ(host.ListDirectory(dir + "/Nodes.Cfg", &names), ENOTDIR);
}

// A folder of many files is listed in several reads from the kernel: every
// name comes once, the longest a host allows too.
TEST_F(LinuxHostTest, ListingOfAFolderOfManyFiles) {
  std::vector<std::string> made;
  for (int i = 0; i < 300; ++i)
    made.push_back("NODELIST." + std::to_string(i) + std::string(40, 'x'));
  made.push_back(std::string(255, 'L'));
  for (const std::string& name : made) Write(name, "");
  std::vector<std::string> names{"left from before"};
  ASSERT_EQ(host.ListDirectory(dir, &names), 0);
  std::sort(names.begin(), names.end());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(names, made);
}

// A lock that another run lets go of within the second is taken at the
// next try after it is free.
TEST_F(LinuxHostTest, ALockLetGoWithinTheSecondIsTaken) {
  const int held = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  std::thread releaser([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    close(held);
  });
  int lock = -1;
  EXPECT_EQ(host.LockDirectory(dir, LockWait::kASecond, &lock), 0);
  releaser.join();
  host.Unlock(lock);
}

// A folder that anyone can put an entry in and only its owner take out of,
// as /tmp is, is told from every other mode; and two names of one file agree
// on which file they are, while another file does not.
TEST_F(LinuxHostTest, TheFactsOfAnEntryTellASharedFolderAndWhichFileItIs) {
  struct ModeCase {
    const char* what;
    mode_t mode;
    bool directory;
    bool shared_sticky;
  };
  const ModeCase cases[] = {
      {"sticky, anyone may write", 01777, true, true},
      {"sticky, others may write but not list", 01703, true, true},
      {"anyone may write, not sticky", 0777, true, false},
      {"sticky, only the owner may write", 01755, true, false},
      {"a file with the same bits", 01777, false, false},
  };
  for (const auto& c : cases) {
    const std::string path = dir + "/entry";
    if (c.directory) {
      ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    } else {
      Write("entry", "");
    }
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    HostInfo info;
    ASSERT_EQ(host.Stat(path, &info), 0) << c.what;
    EXPECT_EQ(info.shared_sticky, c.shared_sticky) << c.what;
    ASSERT_EQ(c.directory ? rmdir(path.c_str()) : unlink(path.c_str()), 0);
  }

  Write("ROUTES.LST", "x");
  Write("OTHER.LST", "x");
  ASSERT_EQ(link((dir + "/ROUTES.LST").c_str(), (dir + "/SECOND").c_str()), 0);
  HostInfo routes;
  HostInfo second;
  HostInfo other;
  HostInfo null_device;
  ASSERT_EQ(host.Stat(dir + "/ROUTES.LST", &routes), 0);
  ASSERT_EQ(host.Stat(dir + "/SECOND", &second), 0);
  ASSERT_EQ(host.Stat(dir + "/OTHER.LST", &other), 0);
  ASSERT_EQ(host.Stat("/dev/null", &null_device), 0);
  EXPECT_EQ(routes.links, 2u);
  EXPECT_TRUE(routes.device == second.device && routes.inode == second.inode);
  EXPECT_FALSE(routes.device == other.device && routes.inode == other.inode);
  struct stat st {};
  ASSERT_EQ(stat((dir + "/ROUTES.LST").c_str(), &st), 0);
  const dev_t scratch_device = st.st_dev;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_EQ(routes.device == null_device.device, scratch_device == st.st_dev);
  int handle = -1;
  ASSERT_EQ(host.Open(dir + "/SECOND", HostAccess::kRead, false, &handle), 0);
  HostInfo described;
  ASSERT_EQ(host.Describe(handle, &described), 0);
  host.Close(handle);
  EXPECT_TRUE(described.device == routes.device && described.inode == routes.inode);
}

TEST_F(LinuxHostTest, FileOperations) {
  const std::string path = dir + "/ROUTES.LST";
  int handle = -1;
  EXPECT_EQ(host.Open(path, HostAccess::kRead, false, &handle), ENOENT);
  ASSERT_EQ(host.Open(path, HostAccess::kReadWrite, true, &handle), 0);
  std::size_t count = 0;
  ASSERT_EQ(host.WriteAt(handle, 2, "#1:2/ALL\r\n", 10, &count), 0);
  EXPECT_EQ(count, 10u);
  char buffer[16];
  ASSERT_EQ(host.ReadAt(handle, 3, buffer, sizeof buffer, &count), 0);
  EXPECT_EQ(std::string(buffer, count), "1:2/ALL\r\n");
  // Positioned transfers leave the file pointer where it was.
  ASSERT_EQ(host.Read(handle, buffer, 3, &count), 0);
  EXPECT_EQ(std::string(buffer, count), std::string("\0\0#", 3));
  ASSERT_EQ(host.Truncate(handle, 4), 0);
  HostInfo info;
  ASSERT_EQ(host.Describe(handle, &info), 0);
  EXPECT_EQ(info.kind, HostKind::kRegular);
  EXPECT_TRUE(info.owner_writable);
  EXPECT_EQ(info.size, 4);
  EXPECT_EQ(host.Close(handle), 0);
  EXPECT_EQ(host.Close(handle), EBADF);

  EXPECT_EQ(host.Open(dir, HostAccess::kWrite, false, &handle), EISDIR);
  EXPECT_EQ(host.Remove(path), 0);
  EXPECT_EQ(host.Remove(path), ENOENT);
  EXPECT_EQ(host.Open(dir + "/none/x", HostAccess::kWrite, true, &handle), ENOENT);
}

void Interrupted(int) {}

// A call that waits is interrupted by a signal whose handler does not ask
// for calls to be restarted, as a stop and a continue may: the host makes
// it again rather than fail, and it ends when what it waits for comes.
TEST_F(LinuxHostTest, CallsThatWaitOutlastASignal) {
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
  int held = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  struct WaitCase {
    const char* what;
    std::function<HostStatus(int*)> wait;
    std::function<void()> release;
  };
  const WaitCase cases[] = {
      {"a lock held elsewhere",
       [&](int* handle) { return host.LockDirectory(dir, LockWait::kUntilFree, handle); },
       [&] { close(held); }},
      {"an open of a FIFO with no writer",
       [&](int* handle) { return host.Open(dir + "/fifo", HostAccess::kRead, false, handle); },
       [&] { close(open((dir + "/fifo").c_str(), O_WRONLY)); }},
  };
  struct sigaction action {};
  action.sa_handler = Interrupted;  // no SA_RESTART
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
  const pthread_t waiter = pthread_self();
  for (const auto& c : cases) {
    std::thread other([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      pthread_kill(waiter, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      c.release();
    });
    int handle = -1;
    EXPECT_EQ(c.wait(&handle), 0) << c.what;
    other.join();
    close(handle);
  }
  sigaction(SIGUSR1, &before, nullptr);
}

}  // namespace
}  // namespace tarnvel
