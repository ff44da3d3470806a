// Whole runs over the in-memory host and the folders their look-ups pass
// through: each folder on the way is walked to once a run, and a folder that
// another program changes between two look-ups is seen as it is then.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/forwarding_host.h"
#include "routegen/driver.h"
#include "testing/memory_host.h"
#include "testing/memory_terminal.h"
#include "tests/run_support.h"

namespace tarnvel {
namespace {

using testing::kTypicalConfig;

// The host paths a run asks facts of and lists, and how often it asks for
// its user.
class CountingHost : public ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  std::uint32_t UserId() override {
    ++users;
    return ForwardingHost::UserId();
  }
  HostStatus Stat(const std::string& path, HostInfo* info) override {
    ++facts[path];
    return ForwardingHost::Stat(path, info);
  }
  HostStatus StatLink(const std::string& path, HostInfo* info) override {
    ++facts[path];
    return ForwardingHost::StatLink(path, info);
  }
  HostStatus ListDirectory(const std::string& path, std::vector<std::string>* names) override {
    ++listings[path];
    return ForwardingHost::ListDirectory(path, names);
  }

  std::map<std::string, int> facts;
  std::map<std::string, int> listings;
  int users = 0;
};

// A run in a folder of /tmp with its configuration, its nodelist and its
// route list there, named by absolute paths: the folders above are looked
// at once, the run's own folder by each look-up that names it last, and the
// user is asked once.
TEST(FolderLookUps, EachFolderOnTheWayIsLookedAtOnceARun) {
  MemoryHost host;
  host.AddDirectory("/tmp");
  host.MakeSharedSticky("/tmp");
  host.SetOwner("/tmp", 0);
  const std::string folder = "/tmp/tvbench/s1/2025";
  host.AddFile(folder + "/tarnvel.cfg",
               "FidoNet\r\n" + folder + "/nodelist\r\n all\r\n" + folder + "/TARNVEL.LST\r\n");
  host.AddFile(folder + "/nodelist.214", "Zone,1,z\r\nHost,5,x\r\nHost,6,y\r\n");
  host.AddFile(folder + "/TARNVEL.LST", "#1:1/OLD\r\n");
  host.SetWorkingDirectory(folder);
  CountingHost counting(host);
  MemoryTerminal terminal{MemoryTerminal::Console::kNone};
  ASSERT_EQ(RunTarnvel({"tarnvel.cfg"}, counting, terminal, terminal, terminal), 0)
      << terminal.stderr_bytes;
  ASSERT_EQ(host.Contents(folder + "/TARNVEL.LST"), "#1:5/ALL\r\n#1:6/ALL\r\n");

  std::map<std::string, int> folders;
  for (const auto& [path, count] : counting.facts) {
    if (!path.starts_with(folder + "/")) folders[path] = count;
  }
  // The configuration's look-up starts in the run's folder; the search for
  // the old route list walks to it, and the search for the nodelist looks
  // at it again.
  const std::map<std::string, int> expected = {
      {"/", 1},
      {"/TMP", 1},
      {"/tmp", 1},
      {"/tmp/TVBENCH", 1},
      {"/tmp/tvbench", 1},
      {"/tmp/tvbench/S1", 1},
      {"/tmp/tvbench/s1", 1},
      {folder, 3},
  };
  EXPECT_EQ(folders, expected);
  // The two searches, and the first route line's look-up of a name that is
  // not there.
  EXPECT_EQ(counting.listings, (std::map<std::string, int>{{folder, 3}}));
  EXPECT_EQ(counting.users, 1);
}

// Another program at the run's folders: the change comes right after the
// removal of the old route list (before the search for the nodelist), or
// at the first read after it, the nodelist's (before the first route line).
class ChangingHost : public ForwardingHost {
 public:
  enum class Moment { kAfterTheRemoval, kWhileTheNodelistIsRead };
  ChangingHost(HostFileSystem& target, Moment moment, std::function<void()> change)
      : ForwardingHost(target), moment_(moment), change_(std::move(change)) {}
  HostStatus Remove(const std::string& path) override {
    const HostStatus status = ForwardingHost::Remove(path);
    removed_ = true;
    if (moment_ == Moment::kAfterTheRemoval) Change();
    return status;
  }
  HostStatus Read(int handle, char* buffer, std::size_t count, std::size_t* got) override {
    if (removed_ && moment_ == Moment::kWhileTheNodelistIsRead) Change();
    return ForwardingHost::Read(handle, buffer, count, got);
  }

 private:
  void Change() {
    if (change_) std::exchange(change_, nullptr)();
  }

  Moment moment_;
  std::function<void()> change_;
  bool removed_ = false;
};

TEST(FolderLookUps, AFolderChangedBetweenTwoLookUpsIsSeenAsItIsThen) {
  using Moment = ChangingHost::Moment;
  struct ChangeCase {
    const char* what;
    Moment moment;
    std::function<void(MemoryHost&)> change;
    int status;
    std::string told;  // the end of standard error
    std::string routes_at;
    std::string routes;
  };
  const std::string kOut = "/fido/OUT/ROUTES.LST";
  const ChangeCase cases[] = {
      {"the nodelist's folder removed", Moment::kAfterTheRemoval,
       [](MemoryHost& h) { h.Discard("/fido/NET"); }, 255,
       "tarnvel: opening the nodelist: D:\\NET\\NODELIST from line 2 of NODES.CFG: Path not "
       "found; there is no folder NET in /fido\n",
       kOut, ""},
      {"the nodelist's folder renamed to another of its DOS form", Moment::kAfterTheRemoval,
       [](MemoryHost& h) {
         h.Discard("/fido/NET");
         h.AddFile("/fido/Net/NODELIST.214", "Zone,2,z\r\nHost,7,x\r\n");
       },
       0, "", kOut, "#2:7/ALL\r\n"},
      {"the nodelist's folder turned into a file", Moment::kAfterTheRemoval,
       [](MemoryHost& h) {
         h.Discard("/fido/NET");
         h.AddFile("/fido/NET", "");
       },
       255,
       "tarnvel: opening the nodelist: D:\\NET\\NODELIST from line 2 of NODES.CFG: Path not "
       "found; NET in /fido is a file, not a folder\n",
       kOut, ""},
      {"the route list's folder removed", Moment::kWhileTheNodelistIsRead,
       [](MemoryHost& h) { h.Discard("/fido/OUT"); }, 255,
       "tarnvel: appending a route line: D:\\OUT\\ROUTES.LST from line 4 of NODES.CFG: Path not "
       "found; there is no folder OUT in /fido\n",
       kOut, ""},
      {"the route list's folder turned into a file", Moment::kWhileTheNodelistIsRead,
       [](MemoryHost& h) {
         h.Discard("/fido/OUT");
         h.AddFile("/fido/OUT", "");
       },
       255,
       "tarnvel: appending a route line: D:\\OUT\\ROUTES.LST from line 4 of NODES.CFG: Path not "
       "found; OUT in /fido is a file, not a folder\n",
       kOut, ""},
      {"a route list of its DOS form made", Moment::kWhileTheNodelistIsRead,
       [](MemoryHost& h) { h.AddFile("/fido/OUT/Routes.Lst", "#1:1/X\r\n"); }, 0,
       "tarnvel: warning: the old route list /fido/OUT/ROUTES.LST was deleted and the route list "
       "D:\\OUT\\ROUTES.LST (/fido/OUT/Routes.Lst) written; a program that reads ROUTES.LST no "
       "longer finds it: have it read Routes.Lst\n",
       "/fido/OUT/Routes.Lst", "#1:1/X\r\n#2:5/ALL\r\n"},
  };
  for (const ChangeCase& c : cases) {
    MemoryHost host;
    host.AddFile("/fido/NODES.CFG", kTypicalConfig);
    host.AddFile("/fido/NET/NODELIST.214", "Zone,2,z\r\nHost,5,x\r\n");
    host.AddFile(kOut, "#1:1/OLD\r\n");
    host.MapDrive('D', "/fido");
    host.SetWorkingDirectory("/fido");
    ChangingHost changing(host, c.moment, [&] { c.change(host); });
    MemoryTerminal terminal{MemoryTerminal::Console::kNone};
    EXPECT_EQ(RunTarnvel({"nodes.cfg"}, changing, terminal, terminal, terminal), c.status)
        << c.what;
    EXPECT_EQ(terminal.stderr_bytes, c.told) << c.what;
    EXPECT_EQ(host.Contents(c.routes_at).value_or(""), c.routes) << c.what;
  }
}

}  // namespace
}  // namespace tarnvel
