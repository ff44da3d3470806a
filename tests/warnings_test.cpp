// The warnings of runs over the in-memory host, where the order of a listing
// and what happens between two lines are the test's to choose.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forwarding_host.h"
#include "routegen/driver.h"
#include "testing/memory_host.h"
#include "testing/memory_terminal.h"
#include "tests/run_support.h"

namespace tarnvel {
namespace {

using testing::kTypicalConfig;
using testing::NameClashLine;

// Runs over the in-memory host, where the order of a listing and what
// happens between two lines are the test's to choose.
class MemoryWarnings : public ::testing::Test {
 protected:
  MemoryWarnings() {
    host.AddFile("/fido/NODES.CFG", kTypicalConfig);
    host.AddDirectory("/fido/OUT");
    host.MapDrive('D', "/fido");
    host.SetWorkingDirectory("/fido");
    terminal.stdin_is_console = false;
    terminal.stdout_is_console = false;
    terminal.has_console = false;
  }
  int Run(HostFileSystem& on) {
    return RunTarnvel({"nodes.cfg"}, on, terminal, terminal, terminal);
  }

  MemoryHost host;
  MemoryTerminal terminal;
};

TEST_F(MemoryWarnings, SeveralNodelistsNameTheOneReadAndAFewOthers) {
  const std::string nodelist = "Zone,2,z\r\nHost,5,x\r\n";
  const std::string hint =
      "; the first file the directory lists is read, which need not be the newest: keep only "
      "the nodelist to read there\n";
  struct SeveralCase {
    std::vector<std::string> files;  // in NET, in listing order; a trailing / makes a directory
    std::string warning;             // "" for none
  };
  const SeveralCase cases[] = {
      {{"NODELIST.214"}, ""},
      {{"NODELIST.214", "NODELIST.OLD/", ".NODELIST.207", "NODEDIFF.214"}, ""},
      {{"NODELIST.OLD/", "NODELIST.207", "NODELIST.214"}, "NODELIST.207 is read, not NODELIST.214"},
      // The search meets the small letters first, but the open of the name
      // made from it takes the entry of exactly that name.
      {{"nodelist.214", "NODELIST.214"}, "NODELIST.214 is read, not nodelist.214"},
      {{"NODELIST.214", "NODELIST.207", "NODELIST.ZIP", "NODELIST.A07", "NODELIST.200",
        "NODELIST.193"},
       "NODELIST.214 is read, not NODELIST.207, NODELIST.ZIP, NODELIST.A07 and 2 more"},
  };
  for (const auto& c : cases) {
    host.Discard("/fido/NET");
    host.Discard("/fido/OUT/ROUTES.LST");
    host.AddDirectory("/fido/NET");
    for (const std::string& file : c.files) {
      if (file.ends_with('/')) {
        host.AddDirectory("/fido/NET/" + file.substr(0, file.size() - 1));
      } else {
        host.AddFile("/fido/NET/" + file, nodelist);
      }
    }
    terminal.stderr_bytes.clear();
    EXPECT_EQ(Run(host), 0) << c.warning;
    EXPECT_EQ(terminal.stderr_bytes,
              c.warning.empty()
                  ? ""
                  : "tarnvel: warning: several files match D:\\NET\\NODELIST.* (/fido/NET): " +
                        c.warning + hint);
  }
}

// Only where the directory is listed for a name does a second entry of the
// same DOS form show; one line tells the first such name of the run.
TEST_F(MemoryWarnings, ANameThatMatchesSeveralEntriesIsNamedOnce) {
  struct ClashCase {
    std::vector<std::string> folders;  // for D:\NET, in listing order; "@x" a dangling link
    std::string warning;               // the entries named, "" for no warning
  };
  const ClashCase cases[] = {
      {{"Net"}, ""},
      {{"Net", "net"}, ""},
      {{"nET", "NET"}, ""},
      {{"@nET", "Net"}, ""},
      {{"Net", "nET"}, "Net is used, not nET"},
      {{"Net", "NEt", "nEt", "neT", "nET"}, "Net is used, not NEt, nEt, neT and 1 more"},
  };
  for (const auto& c : cases) {
    for (const std::string& folder : c.folders) {
      if (folder.starts_with('@')) {
        host.AddDanglingLink("/fido/" + folder.substr(1));
      } else {
        host.AddFile("/fido/" + folder + "/nodelist.123", "Zone,2,z\r\nHost,5,x\r\n");
      }
    }
    terminal.stderr_bytes.clear();
    EXPECT_EQ(Run(host), 0) << c.warning;
    EXPECT_EQ(terminal.stderr_bytes,
              c.warning.empty() ? "" : NameClashLine("D:\\NET", "/fido", c.warning))
        << c.warning;
    for (const std::string& folder : c.folders) {
      host.Discard("/fido/" + folder.substr(folder.starts_with('@') ? 1 : 0));
    }
  }
  // The configuration meets the first clash of the run, the folder the next.
  host.AddFile("/fido/Net/nodelist.123", "Zone,2,z\r\nHost,5,x\r\n");
  host.AddFile("/fido/nET/nodelist.123", "Zone,2,z\r\nHost,5,x\r\n");
  host.Discard("/fido/NODES.CFG");
  host.AddFile("/fido/Nodes.Cfg", kTypicalConfig);
  host.AddFile("/fido/NODES.cfg", kTypicalConfig);
  terminal.stderr_bytes.clear();
  EXPECT_EQ(Run(host), 0);
  EXPECT_EQ(terminal.stderr_bytes,
            NameClashLine("C:\\FIDO\\NODES.CFG", "/fido", "Nodes.Cfg is used, not NODES.cfg"));
}

// Two folders of one DOS form: a run in the one listed second works there,
// while an absolute name spelling the same DOS form takes the first and is
// told so.
TEST_F(MemoryWarnings, AnAbsoluteNameWalksFromTheRootAndTellsOfTheSibling) {
  for (const std::string year : {"2024", "2025"}) {
    host.AddFile("/fido/fidonet-" + year + "/NODES.CFG",
                 "Net\r\nnodelist\r\n all\r\nroutes.lst\r\n");
    host.AddFile("/fido/fidonet-" + year + "/NODELIST.123", "Zone,2,z\r\nHost," + year + ",x\r\n");
  }
  host.SetWorkingDirectory("/fido/fidonet-2025");
  EXPECT_EQ(RunTarnvel({"nodes.cfg"}, host, terminal, terminal, terminal), 0);
  EXPECT_EQ(terminal.stderr_bytes, "");
  EXPECT_EQ(host.Contents("/fido/fidonet-2025/ROUTES.LST"), "#2:2025/ALL\r\n");
  EXPECT_FALSE(host.Exists("/fido/fidonet-2024/ROUTES.LST"));

  EXPECT_EQ(RunTarnvel({"d:\\fidonet-.202\\nodes.cfg"}, host, terminal, terminal, terminal), 0);
  // The configuration's relative names are still those of the working
  // directory.
  EXPECT_EQ(host.Contents("/fido/fidonet-2025/ROUTES.LST"), "#2:2025/ALL\r\n");
  EXPECT_EQ(terminal.stderr_bytes,
            NameClashLine("D:\\FIDONET-.202", "/fido", "fidonet-2024 is used, not fidonet-2025"));
}

// Another program at the route list just before the given open of it; each
// line opens it twice, to find its end and to write.
class MeddlingHost : public ForwardingHost {
 public:
  MeddlingHost(HostFileSystem& target, int open, std::function<void()> meddle)
      : ForwardingHost(target), open_(open), meddle_(std::move(meddle)) {}
  HostStatus OpenUnfollowed(int lock, const std::string& name, HostAccess access, bool create,
                            int* handle) override {
    if (name.ends_with("ROUTES.LST") && ++opens_ == open_) meddle_();
    return ForwardingHost::OpenUnfollowed(lock, name, access, create, handle);
  }

 private:
  int open_;
  std::function<void()> meddle_;
  int opens_ = 0;
};

TEST_F(MemoryWarnings, RouteLinesLostToAnotherProgramAreCounted) {
  const std::string routes = "/fido/OUT/ROUTES.LST";
  host.AddFile("/fido/NET/NODELIST.123",
               "Zone,2,z\r\nHost,1,a\r\nHost,2,b\r\nHost,3,c\r\nHost,4,d\r\n");
  const auto cut = [&](std::size_t length) {
    return [&, length] { host.AddFile(routes, host.Contents(routes)->substr(0, length)); };
  };
  struct LostCase {
    const char* what;
    int open;  // 3 is the first open of the second line, 4 its second; 9 the look after the last
    std::function<void()> meddle;
    const char* holds;  // "" for no warning
  };
  const LostCase cases[] = {
      {"nothing done", 3, [] {}, ""},
      {"removed between two lines", 3, [&] { host.Discard(routes); }, "3 of the 4"},
      {"removed between the two opens of a line", 4, [&] { host.Discard(routes); }, "3 of the 4"},
      {"emptied", 4, cut(0), "3 of the 4"},
      {"cut inside the first line", 3, cut(4), "3 of the 4"},
      {"cut inside the second line", 5, cut(13), "3 of the 4"},
      {"cut after two whole lines", 5, cut(20), ""},
      {"removed before the last line", 7, [&] { host.Discard(routes); }, "1 of the 4"},
      {"removed after the last line", 9, [&] { host.Discard(routes); }, "0 of the 4"},
      {"cut inside the last line", 9, cut(34), "3 of the 4"},
      {"emptied after the last line", 9, cut(0), "0 of the 4"},
      {"replaced by a shorter file", 5, [&] { host.AddFile(routes, "ab\x1A"); }, "2 of the 4"},
      {"grown by another writer", 5, [&] { host.AddFile(routes, *host.Contents(routes) + "x"); },
       ""},
  };
  for (const auto& c : cases) {
    host.Discard(routes);
    terminal.stderr_bytes.clear();
    MeddlingHost meddling(host, c.open, c.meddle);
    EXPECT_EQ(Run(meddling), 0) << c.what;
    EXPECT_EQ(terminal.stderr_bytes,
              *c.holds == '\0'
                  ? ""
                  : std::string("tarnvel: warning: the route list D:\\OUT\\ROUTES.LST lost lines "
                                "during the run: it holds ") +
                        c.holds +
                        " lines written; another program removed, cut or replaced it between "
                        "two lines: run again when nothing else writes it\n")
        << c.what;
  }
}

// Another program empties the route list in the moment between the open of
// a line's write and the write itself: the line goes to the start of the
// emptied file, no hole before it, and the next line's append tells of the
// loss; at the last line, the look after it does.
TEST_F(MemoryWarnings, ACutJustBeforeAWriteIsSeenAfterIt) {
  const std::string routes = "/fido/OUT/ROUTES.LST";
  host.AddFile("/fido/NET/NODELIST.123",
               "Zone,2,z\r\nHost,1,a\r\nHost,2,b\r\nHost,3,c\r\nHost,4,d\r\n");
  class CuttingHost : public ForwardingHost {
   public:
    CuttingHost(MemoryHost& target, const std::string& path, int cut_at)
        : ForwardingHost(target), target_(target), path_(path), cut_at_(cut_at) {}
    HostStatus Append(int handle, const char* bytes, std::size_t count,
                      std::size_t* written) override {
      if (++appends_ == cut_at_) target_.AddFile(path_, "");
      return ForwardingHost::Append(handle, bytes, count, written);
    }

   private:
    MemoryHost& target_;
    std::string path_;
    int cut_at_;
    int appends_ = 0;
  };
  struct CutCase {
    int cut_at;  // the append of this line finds the route list emptied
    std::string holds;
    std::string told;
  };
  const CutCase cases[] = {
      {3, "#2:3/ALL\r\n#2:4/ALL\r\n", "2 of the 4"},
      {4, "#2:4/ALL\r\n", "1 of the 4"},
  };
  for (const auto& c : cases) {
    host.Discard(routes);
    terminal.stderr_bytes.clear();
    CuttingHost cutting(host, routes, c.cut_at);
    EXPECT_EQ(Run(cutting), 0) << c.cut_at;
    EXPECT_EQ(host.Contents(routes), c.holds) << c.cut_at;
    EXPECT_EQ(terminal.stderr_bytes,
              "tarnvel: warning: the route list D:\\OUT\\ROUTES.LST lost lines during the run: "
              "it holds " +
                  c.told +
                  " lines written; another program removed, cut or replaced it between two "
                  "lines: run again when nothing else writes it\n")
        << c.cut_at;
  }
}

// Every open of the route list, the look after its last line too, goes
// through the run's lock of its folder, so that a folder swapped in its path
// meanwhile changes nothing.
TEST_F(MemoryWarnings, TheLookAfterTheLastLineGoesThroughTheLock) {
  host.AddFile("/fido/NET/NODELIST.123", "Zone,2,z\r\nHost,1,a\r\nHost,2,b\r\n");
  class LockWatchingHost : public ForwardingHost {
   public:
    using ForwardingHost::ForwardingHost;
    HostStatus OpenUnfollowed(int lock, const std::string& name, HostAccess access, bool create,
                              int* handle) override {
      opens.push_back(lock != kNoLock && name == "ROUTES.LST");
      return ForwardingHost::OpenUnfollowed(lock, name, access, create, handle);
    }
    std::vector<bool> opens;  // whether each went through the lock
  };
  LockWatchingHost watching(host);
  EXPECT_EQ(Run(watching), 0);
  EXPECT_EQ(watching.opens, std::vector<bool>(5, true));
}

// A cut far behind the end the appends look at: the lines it leaves are
// counted in the file, across the blocks it is read back in. Nets 1 to 4
// give lines of 10 bytes, nets 10 to 79 lines of 11, so the 47th line ends
// at byte 513, its CR LF on both sides of byte 512.
TEST_F(MemoryWarnings, RouteLinesLostFarBackAreCountedInTheFile) {
  const std::string routes = "/fido/OUT/ROUTES.LST";
  std::string nodelist = "Zone,2,z\r\n";
  for (int net = 1; net <= 79; net = net == 4 ? 10 : net + 1) {
    nodelist += "Host," + std::to_string(net) + ",x\r\n";
  }
  host.AddFile("/fido/NET/NODELIST.123", nodelist);
  struct FarCase {
    std::size_t length;  // the route list is cut to this before the 66th line
    const char* holds;
  };
  const FarCase cases[] = {
      {0, "9 of the 74"},    {39, "12 of the 74"},  {40, "13 of the 74"},  {512, "55 of the 74"},
      {513, "56 of the 74"}, {600, "63 of the 74"}, {700, "73 of the 74"},
  };
  for (const auto& c : cases) {
    host.Discard(routes);
    terminal.stderr_bytes.clear();
    // Each line opens the route list twice: open 131 is the first of the 66th.
    MeddlingHost meddling(
        host, 131, [&] { host.AddFile(routes, host.Contents(routes)->substr(0, c.length)); });
    EXPECT_EQ(Run(meddling), 0) << c.length;
    EXPECT_EQ(terminal.stderr_bytes,
              std::string("tarnvel: warning: the route list D:\\OUT\\ROUTES.LST lost lines during "
                          "the run: it holds ") +
                  c.holds +
                  " lines written; another program removed, cut or replaced it between two "
                  "lines: run again when nothing else writes it\n")
        << c.length;
  }
}

// A suffix that holds a mark makes each line go in at the mark of the one
// before: the run's own doing, no loss. A loss among such lines is still
// seen.
TEST_F(MemoryWarnings, RouteLinesOverTheirOwnMarksAreNoLoss) {
  const std::string routes = "/fido/OUT/ROUTES.LST";
  host.AddFile("/fido/NET/NODELIST.123",
               "Zone,2,z\r\nHost,1,a\r\nHost,2,b\r\nHost,3,c\r\nHost,4,d\r\n");
  const std::string marks =
      "tarnvel: warning: 4 route lines hold an end-of-data mark (^Z), the first from nodelist "
      "line 2, so each line after one of them went in at its mark, over the rest of it; a DOS "
      "program reads the route list only up to its first mark: take the ^Z out of the route "
      "suffix, line 3 of PIPE.CFG\n";
  struct OwnMarkCase {
    const char* what;
    int open;  // 3 is the first open of the second line
    std::function<void()> meddle;
    std::string warnings;
  };
  const OwnMarkCase cases[] = {
      {"nothing done", 3, [] {}, marks},
      {"removed between two lines", 3, [&] { host.Discard(routes); },
       marks + "tarnvel: warning: the route list D:\\OUT\\ROUTES.LST lost lines during the run: it "
               "holds 3 of the 4 lines written; another program removed, cut or replaced it "
               "between two lines: run again when nothing else writes it\n"},
  };
  for (const auto& c : cases) {
    host.Discard(routes);
    host.AddFifo("/fido/PIPE.CFG",
                 "Net\r\nd:\\net\\nodelist\r\nA\x1A"
                 "B\r\nd:\\out\\routes.lst\r\n");
    terminal.stderr_bytes.clear();
    MeddlingHost meddling(host, c.open, c.meddle);
    EXPECT_EQ(RunTarnvel({"pipe.cfg"}, meddling, terminal, terminal, terminal), 0) << c.what;
    EXPECT_EQ(terminal.stderr_bytes, c.warnings) << c.what;
  }
  EXPECT_EQ(host.Contents(routes),
            "#2:2/A#2:3/A#2:4/A\x1A"
            "B\r\n");
}

}  // namespace
}  // namespace tarnvel
