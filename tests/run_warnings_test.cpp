// The warnings of a run that ends with status 0 but probably did not do what
// the sysop meant: each appears exactly when it should, on standard error
// only, and a good run writes nothing there.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/forwarding_host.h"
#include "platform/memory_host.h"
#include "platform/memory_terminal.h"
#include "routegen/driver.h"
#include "tests/run_support.h"

namespace tarnvel {
namespace {

using testing::RunTarnvelProgram;
using testing::ScratchDirectory;

const std::string kConfig = "Net\r\nd:\\net\\nodelist\r\n all\r\nd:\\out\\routes.lst\r\n";
const std::string kKeywordHint =
    "; \"Zone,\" or \"Host,\" anywhere in the first 9 characters of a line makes it one, and its "
    "number is taken from column 6\n";

// Runs of the real program over NET/NODELIST.123 in a scratch directory
// mapped as drive D:, in a UTF-8 locale.
class Warnings : public ::testing::Test {
 protected:
  Warnings() {
    dir.MakeDirectory("NET");
    dir.MakeDirectory("OUT");
    dir.Write("NODES.CFG", kConfig);
  }
  testing::RunResult RunOver(const std::string& nodelist) {
    dir.Write("NET/NODELIST.123", nodelist);
    // Names and lines are shown in the locale's character set.
    return RunTarnvelProgram({"nodes.cfg"}, dir.path(),
                             {"TARNVEL_DRIVE_D=" + dir.path(), "LC_ALL=C.UTF-8"});
  }
  std::string NoHostLine(const std::string& hint) const {
    return "tarnvel: warning: the nodelist D:\\NET\\NODELIST.123 (" + dir.path() +
           "/NET/NODELIST.123) has no host line, so no route list was written; " + hint + "\n";
  }
  ScratchDirectory dir;
};

TEST_F(Warnings, NoHostLineNamesTheLikelyReason) {
  struct NoHostCase {
    const char* what;
    std::string nodelist;
    const char* hint;
  };
  const char* const unpack =
      " by its first bytes): unpack it, and keep archives away from the nodelist's base name";
  const NoHostCase cases[] = {
      {"ZIP", std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + "Host,1",
       "it is an archive (ZIP"},
      {"ARC, which reads as empty", std::string("\x1A\x08NODELIST.214\x00", 15),
       "it is an archive (ARC"},
      {"ARJ", "\x60\xEA\x2A\x00\x22\x0B", "it is an archive (ARJ"},
      {"LHA", "\x25\xA3-lh5-\x10\x20", "it is an archive (LHA"},
      {"RAR", std::string("Rar!\x1A\x07\x00\xCF", 8), "it is an archive (RAR"},
      {"7z", "7z\xBC\xAF\x27\x1C\x00\x04", "it is an archive (7z"},
      {"gzip", std::string("\x1F\x8B\x08\x08\x00\x00\x00\x00", 8), "it is an archive (gzip"},
      {"empty", "", "the file is empty"},
      {"LF line ends", "Zone,2,z\nHost,5,x\n", "it has LF line ends, so it was read as 1 line"},
      {"LF after a first CR LF line", ";A header\r\nZone,2,z\nHost,5,x\n",
       "it has LF line ends, so it was read as 2 lines"},
      {"pointlist", ";A pointlist\r\nBoss,2:240/5\r\n,1,Point_One,Town,Sysop,-Unpublished-,300\r\n",
       "it is a pointlist (Boss lines, no Host lines): line 2 should name the nodelist"},
      {"no likely reason", "Zone,2,z\r\n,1,node\r\n",
       "no line has \"Host,\" in its first 9 characters: check that line 2 names a nodelist"},
  };
  for (const auto& c : cases) {
    const auto result = RunOver(c.nodelist);
    EXPECT_EQ(result.status, 0) << c.what;
    EXPECT_EQ(dir.Read("OUT/ROUTES.LST"), "<missing>") << c.what;
    std::string hint = c.hint;
    if (hint.starts_with("it is an archive")) hint += unpack;
    if (hint.starts_with("it has LF")) hint += ": convert it with unix2dos";
    EXPECT_EQ(result.errors, NoHostLine(hint)) << c.what;
  }
}

// What the route lines written hold that a reader of the list would not
// expect.
TEST_F(Warnings, RouteLinesThatAreNotWhatAReaderExpectsAreNamed) {
  const std::string line_feed =
      "; a program that reads the route list line by line sees more lines than there are nets: "
      "give the nodelist CR LF line ends (unix2dos)\n";
  struct RouteLineCase {
    const char* what;
    std::string nodelist;
    std::string warning;  // "" for none
  };
  const RouteLineCase cases[] = {
      {"a host field with line feeds", "Zone,2,z\r\nHost,2\nANY LINE\n#\r\nHost,3,x\r\n",
       "tarnvel: warning: 1 route line holds a line feed inside it, from nodelist line 2" +
           line_feed},
      {"two of them", "Zone,2,z\r\n;c\r\nHost,2\nX\r\nHost,3\nY\r\n",
       "tarnvel: warning: 2 route lines hold a line feed inside them, the first from nodelist "
       "line 3" +
           line_feed},
      {"a line feed after the field's comma only", "Zone,2,z\r\nHost,2,a\nb\r\n", ""},
  };
  for (const auto& c : cases) {
    const auto result = RunOver(c.nodelist);
    EXPECT_EQ(result.status, 0) << c.what;
    EXPECT_EQ(result.errors, c.warning) << c.what;
  }
}

TEST_F(Warnings, AKeywordFurtherInThanTheLineStartIsNamed) {
  struct KeywordCase {
    std::string line;   // line 2 of the nodelist, between a zone and a host line
    const char* shown;  // "" when it is no warning
    const char* kind;
  };
  const KeywordCase cases[] = {
      {",1,Ozone,Berlin,Sysop,000,300", ",1,Ozone,Berlin,Sysop,000,300", "zone line"},
      {";ZONE,3,comment", ";ZONE,3,comment", "zone line"},
      {";S Zone, 1 and its regions", ";S Zone, 1 and its regions", "zone line"},
      {"\tHost,11,b", "\\x09Host,11,b", "host line"},
      {"\x1B[2JHOST,6", "\\x1B[2JHOST,6", "host line"},
      {",\x81,Zone,Bayreuth,Sysop_" + std::string(30, 'x'),
       ",\xC3\xBC,Zone,Bayreuth,Sysop_xxxxxxxxxxxxxxxxx...", "zone line"},
      {"   Zone,3,z", "", ""},
      {"host,7,small_letters", "", ""},
      {"Host ,5,no_keyword", "", ""},
      {"Region,10,Region_10", "", ""},
      {"Hub,100,Hub_100", "", ""},
      {"Pvt,5,Private", "", ""},
      {";A Zone 1 nodelist", "", ""},
      {",12,Ozone_BBS,Town", "", ""},
  };
  for (const auto& c : cases) {
    const auto result = RunOver("Zone,2,z\r\n" + c.line + "\r\nHost,5,x\r\n");
    EXPECT_EQ(result.status, 0) << c.line;
    if (*c.shown == '\0') {
      EXPECT_EQ(result.errors, "") << c.line;
      continue;
    }
    const std::string keyword = std::string(c.kind) == "zone line" ? "Zone," : "Host,";
    EXPECT_EQ(result.errors, "tarnvel: warning: nodelist line 2 \"" + std::string(c.shown) +
                                 "\" was taken as a " + c.kind +
                                 " although it does not begin with " + keyword + kKeywordHint)
        << c.line;
  }
  // The route list shows what the program made of ",1,Ozone,Berlin".
  RunOver("Zone,2,z\r\n,1,Ozone,Berlin\r\nHost,5,x\r\n");
  EXPECT_EQ(dir.Read("OUT/ROUTES.LST"), "#ONE:5/ALL\r\n");
}

TEST_F(Warnings, AfterFiveKeywordLinesOneLineCountsTheRest) {
  for (const int odd : {5, 6, 8}) {
    std::string nodelist = "Zone,2,z\r\nHost,5,x\r\n";
    for (int i = 0; i < odd; ++i) nodelist += ";ZONE,3,comment\r\n";
    const auto result = RunOver(nodelist);
    std::string expected;
    for (int i = 0; i < std::min(odd, 5); ++i) {
      expected += "tarnvel: warning: nodelist line " + std::to_string(3 + i) +
                  " \";ZONE,3,comment\" was taken as a zone line although it does not begin "
                  "with Zone," +
                  kKeywordHint;
    }
    if (odd > 5) {
      expected += "tarnvel: warning: " + std::to_string(odd - 5) +
                  " more nodelist lines were taken as zone or host lines although they do not "
                  "begin with Zone, or Host,; only the first 5 are named\n";
    }
    EXPECT_EQ(result.errors, expected) << odd;
  }
}

// A failed run ends with its one line: what was noted before the failure
// is not told.
TEST_F(Warnings, AFailedRunHasNoWarnings) {
  const auto result = RunOver(";ZONE,3,comment\r\nHost,5,x\r\n" + std::string(40000, 'x'));
  EXPECT_EQ(result.status, 255);
  EXPECT_TRUE(result.errors.starts_with("tarnvel: reading the nodelist: ")) << result.errors;
  EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
}

// A host name may hold any byte: one that a terminal would take as a
// command (U+009B, CSI, in UTF-8) is shown as \xNN.
TEST_F(Warnings, SeveralNodelistsOnDiskAreNamed) {
  const std::pair<std::string, std::string> others[] = {
      {"NODELIST.124", "NODELIST.124"}, {"NODELIST.\xC2\x9B", "NODELIST.\\xC2\\x9B"}};
  for (const auto& [other, shown] : others) {
    dir.Write("NET/" + other, "Zone,2,z\r\nHost,124,x\r\n");
    const auto result = RunOver("Zone,2,z\r\nHost,123,x\r\n");
    std::filesystem::remove(dir / ("NET/" + other));
    const bool own = dir.Read("OUT/ROUTES.LST") == "#2:123/ALL\r\n";
    EXPECT_EQ(result.errors, "tarnvel: warning: several files match D:\\NET\\NODELIST.* (" +
                                 dir.path() + "/NET): " + (own ? "NODELIST.123" : shown) +
                                 " is read, not " + (own ? shown : "NODELIST.123") +
                                 "; the first file the directory lists is read, which need not "
                                 "be the newest: keep only the nodelist to read there\n")
        << shown;
  }
}

std::string NameClashLine(const std::string& dos_name, const std::string& directory,
                          const std::string& taken_and_others) {
  return "tarnvel: warning: " + dos_name + " matches more than one entry of " + directory + ": " +
         taken_and_others +
         "; they have the same DOS form, and the first one the folder lists is used, which need "
         "not stay so: rename the others\n";
}

// Two configuration files whose names differ only in case: the run reads
// the one the folder lists first, and says which.
TEST_F(Warnings, ANameThatMatchesSeveralEntriesIsNamedWithTheOneUsed) {
  std::filesystem::remove(dir / "NODES.CFG");
  dir.Write("Nodes.cfg", kConfig);
  dir.Write("NODES.cfg", kConfig);
  const auto result = RunOver("Zone,2,z\r\nHost,5,x\r\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.Read("OUT/ROUTES.LST"), "#2:5/ALL\r\n");
  std::string config = "C:" + dir.path() + "/NODES.CFG";
  for (char& c : config) c = c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  EXPECT_TRUE(
      result.errors == NameClashLine(config, dir.path(), "Nodes.cfg is used, not NODES.cfg") ||
      result.errors == NameClashLine(config, dir.path(), "NODES.cfg is used, not Nodes.cfg"))
      << result.errors;
}

// A well-formed nodelist as the networks publish them: a header and
// comments, zones, regions, hosts, hubs and nodes with their keywords.
std::string WellFormedNodelist() {
  std::string list;
  const auto add = [&](std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) list += piece;
    list += "\r\n";
  };
  add({";A FidoNet Nodelist for Friday, December 25, 2026 -- Day number 359 : 4711"});
  add({";A"});
  add({";S Copyright 2026, the network; see the policy."});
  add({";U"});
  for (int zone = 1; zone <= 4; ++zone) {
    const std::string z = std::to_string(zone);
    add({"Zone,", z, ",Zone_", z, "_Coordinator,Somewhere,Sysop_Z,1-555-0100,9600,CM"});
    add({";S Zone ", z, ": the regions follow"});
    for (int region = 10; region < 20; ++region) {
      const std::string r = std::to_string(zone * 100 + region);
      add({"Region,", r, ",Region_", r, ",Town,Sysop_R,-Unpublished-,300,MO"});
      for (int host = 0; host < 10; ++host) {
        const std::string n = std::to_string(zone * 1000 + region * 10 + host);
        add({"Host,", n, ",Net_", n, ",Ozone_City,Host_Sysop,1-555-0101,9600,CM,XA"});
        add({"Hub,100,Hub_100,Town,Hub_Sysop,1-555-0102,9600,CM"});
        add({",1,Zone_Hub_BBS,Town,Sysop_One,1-555-0103,9600,CM"});
        add({"Pvt,2,Private_Node,Town,Sysop_Two,-Unpublished-,300"});
        add({"Hold,3,Held_Node,Town,Sysop_Three,1-555-0104,300"});
        add({"Down,4,Down_Node,Town,Sysop_Four,1-555-0105,300"});
        for (int node = 5; node < 25; ++node) {
          const std::string number = std::to_string(node);
          add({",", number, ",Node_", number, ",Hostelry,Sysop,1-555-0106,33600,CM,IBN,INA:x.org"});
        }
      }
    }
  }
  return list + "\x1A";
}

TEST_F(Warnings, ALargeWellFormedNodelistWritesNothingOnStderr) {
  const auto result = RunOver(WellFormedNodelist());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(dir.Read("OUT/ROUTES.LST").size(),
            4u * 10 * 10 * std::string("#1:1010/ALL\r\n").size());
}

// Runs over the in-memory host, where the order of a listing and what
// happens between two lines are the test's to choose.
class MemoryWarnings : public ::testing::Test {
 protected:
  MemoryWarnings() {
    host.AddFile("/fido/NODES.CFG", kConfig);
    host.AddDirectory("/fido/OUT");
    host.MapDrive('D', "/fido");
    host.SetWorkingDirectory("/fido");
    terminal.stdin_is_console = false;
    terminal.stdout_is_console = false;
    terminal.has_console = false;
  }
  int Run(HostFileSystem& on) { return RunTarnvel({"nodes.cfg"}, on, terminal); }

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
  host.AddFile("/fido/Nodes.Cfg", kConfig);
  host.AddFile("/fido/NODES.cfg", kConfig);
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
  EXPECT_EQ(RunTarnvel({"nodes.cfg"}, host, terminal), 0);
  EXPECT_EQ(terminal.stderr_bytes, "");
  EXPECT_EQ(host.Contents("/fido/fidonet-2025/ROUTES.LST"), "#2:2025/ALL\r\n");
  EXPECT_FALSE(host.Exists("/fido/fidonet-2024/ROUTES.LST"));

  EXPECT_EQ(RunTarnvel({"d:\\fidonet-.202\\nodes.cfg"}, host, terminal), 0);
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
    int open;  // 3 is the first open of the second line, 4 its second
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

}  // namespace
}  // namespace tarnvel
