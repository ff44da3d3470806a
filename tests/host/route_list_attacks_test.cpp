// Whole runs whose route list's folder another program changes while the
// run goes on: a symbolic link swapped in by another user, and the list cut
// at a random moment. Whatever happens, no route line lands in a file that
// is not the route list, and none after a hole of NUL bytes.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>

#include "tests/run_support.h"

namespace tarnvel {
namespace {

using testing::RunTarnvelProgram;
using testing::ScratchDirectory;

constexpr uid_t kOtherUser = 65534;

class RouteListAttacks : public ::testing::Test {
 protected:
  RouteListAttacks() {
    dir.MakeDirectory("OUT");
    dir.Write("NODES.CFG", "Net\r\nd:\\nodelist\r\n all\r\nd:\\out\\routes.lst\r\n");
    dir.Write("NODELIST.123", testing::LongNodelist(20000).nodelist);
  }
  testing::RunResult Run() const {
    return RunTarnvelProgram({"d:\\nodes.cfg"}, dir.path(), {"TARNVEL_DRIVE_D=" + dir.path()});
  }

  ScratchDirectory dir;
};

// Another user who may write the route list's folder puts a symbolic link
// to a file of root's in the list's place, again and again, while a run as
// root goes on: the run writes its own file or stops, and root's file keeps
// its bytes.
TEST_F(RouteListAttacks, ALinkSwappedInByAnotherUserIsNeverWrittenThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the other user";
  chmod(dir.path().c_str(), 0755);
  chmod((dir / "OUT").c_str(), 0777);
  const std::string victim = dir / "VICTIM";
  dir.Write("VICTIM", "root's own bytes\n");
  chmod(victim.c_str(), 0644);
  const std::string routes = dir / "OUT/ROUTES.LST";
  const std::string swap = dir / "OUT/swap";

  const pid_t other = fork();
  if (other == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) {
      _exit(1);
    }
    for (;;) {
      unlink(swap.c_str());
      if (symlink(victim.c_str(), swap.c_str()) == 0) rename(swap.c_str(), routes.c_str());
      usleep(200);
    }
  }
  const testing::RunResult run = Run();
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);

  EXPECT_TRUE(dir.Read("VICTIM") == "root's own bytes\n") << "route lines went into root's file";
  // Refused with "Path/File access error", or done before the first swap.
  EXPECT_TRUE(run.status == 255 || run.status == 0) << run.status;
  if (run.status == 255) {
    EXPECT_NE(run.errors.find("Path/File access error; a symbolic link stands in its place"),
              std::string::npos)
        << run.errors;
  }
}

// The list cut to nothing at a random moment of each of several runs: the
// lines after the cut go at its new end, never after a hole.
TEST_F(RouteListAttacks, AListCutMidRunNeverHoldsANulByte) {
  std::mt19937 random(20261226);
  std::uniform_int_distribution<int> moment_ms(5, 150);
  for (int trial = 0; trial < 10; ++trial) {
    unlink((dir / "OUT/ROUTES.LST").c_str());
    std::thread cutter([&, wait = moment_ms(random)] {
      std::this_thread::sleep_for(std::chrono::milliseconds(wait));
      truncate((dir / "OUT/ROUTES.LST").c_str(), 0);
    });
    const testing::RunResult run = Run();
    cutter.join();
    EXPECT_EQ(run.status, 0) << trial;
    const std::string routes = dir.Read("OUT/ROUTES.LST");
    EXPECT_EQ(std::count(routes.begin(), routes.end(), '\0'), 0) << trial;
    EXPECT_TRUE(routes.ends_with("#2:20000/ALL\r\n")) << trial;
  }
}

}  // namespace
}  // namespace tarnvel
