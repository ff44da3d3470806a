// The real program killed with SIGKILL at random moments of a long run:
// whatever moment it dies, the route list file holds the first lines of the
// complete file, whole. The one cut inside a line is the kernel's own: a
// kill that comes while it copies a line that runs over the end of a page
// of the file stops the copy at that page's end.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>

#include "tests/run_support.h"

namespace tarnvel {
namespace {

using testing::ScratchDirectory;

TEST(CrashSafety, AKilledRunLeavesAPrefixOfWholeRouteLines) {
  ScratchDirectory dir;
  dir.Write("NODES.CFG", "Net\r\nnodelist\r\n all\r\nroutes.lst\r\n");
  const testing::LongNodelist nets(3000);
  const std::string& complete = nets.routes;
  dir.Write("NODELIST.001", nets.nodelist);

  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(testing::RunTarnvelProgram({"nodes.cfg"}, dir.path()).status, 0);
  const auto duration = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(dir.Read("ROUTES.LST"), complete);

  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::mt19937 random(7);
  std::uniform_int_distribution<long> moment(
      0, std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
  for (int kill = 0; kill < 30; ++kill) {
    const int child = testing::StartTarnvelProgram({"nodes.cfg"}, dir.path());
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const std::string routes = dir.Exists("ROUTES.LST") ? dir.Read("ROUTES.LST") : "";
    EXPECT_TRUE(complete.starts_with(routes)) << "kill " << kill << ": " << routes.size();
    EXPECT_TRUE(routes.ends_with("\r\n") || routes.size() % page == 0)
        << "kill " << kill << ": " << routes.size();
  }
}

}  // namespace
}  // namespace tarnvel
