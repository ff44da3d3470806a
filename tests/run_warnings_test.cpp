// The warnings of a run that ends with status 0 but probably did not do what
// the sysop meant: each appears exactly when it should, on standard error
// only, and a good run writes nothing there.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/forwarding_host.h"
#include "routegen/driver.h"
#include "testing/memory_host.h"
#include "testing/memory_terminal.h"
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
      {"ZIP with a mark inside, which is no stray one",
       std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00\x1A\x9C\x42", 13) + "compressed",
       "it is an archive (ZIP"},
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
    std::string also = "";  // a warning after it, of what the line gave
  };
  const KeywordCase cases[] = {
      {",1,Ozone,Berlin,Sysop,000,300", ",1,Ozone,Berlin,Sysop,000,300", "zone line"},
      {";ZONE,3,comment", ";ZONE,3,comment", "zone line"},
      {";S Zone, 1 and its regions", ";S Zone, 1 and its regions", "zone line"},
      // Column 6 holds the comma, so the line keeps the net it had: none.
      {"\tHost,11,b", "\\x09Host,11,b", "host line",
       "tarnvel: warning: 1 route line has an empty net number, from nodelist line 2; a host "
       "line with no number after \"Host,\" gets no net: give it its number\n"},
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
    EXPECT_EQ(result.errors,
              "tarnvel: warning: nodelist line 2 \"" + std::string(c.shown) + "\" was taken as a " +
                  c.kind + " although it does not begin with " + keyword + kKeywordHint + c.also)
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

// The scratch directory's path, and the same as a DOS path on drive C:.
std::string Placed(std::string text, const ScratchDirectory& dir) {
  std::string dos = "C:" + dir.path();
  std::replace(dos.begin(), dos.end(), '/', '\\');
  std::transform(dos.begin(), dos.end(), dos.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"<dir>", dir.path()},
                                    std::pair<std::string, std::string>{"<DOS>", dos}}) {
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
      text.replace(at, mark.size(), value);
    }
  }
  return text;
}

const std::string kOneNet = "Zone,2,z\r\nHost,5,x\r\n";

// A slip in the configuration, the nodelist or the files around them, and
// the one line that each gives. Every run has a scratch directory of its
// own, with NET and OUT in it, mapped as drive D:.
struct SlipCase {
  const char* what;
  std::string config = kConfig;    // NODES.CFG, or what the FIFO FROM.FIF delivers
  std::string nodelist = kOneNet;  // NET/NODELIST.123; none when empty
  std::function<void(const ScratchDirectory&)> setup = [](const ScratchDirectory&) {};
  bool through_fifo = false;
  std::string routes_file = "OUT/ROUTES.LST";
  std::string routes = "#2:5/ALL\r\n";
  // The exact standard error; <dir> is the scratch directory, <DOS> its
  // DOS path.
  std::string warnings;
};

testing::RunResult RunSlip(const SlipCase& c, const ScratchDirectory& dir) {
  dir.MakeDirectory("NET");
  dir.MakeDirectory("OUT");
  if (!c.nodelist.empty()) dir.Write("NET/NODELIST.123", c.nodelist);
  c.setup(dir);
  const std::vector<std::string> env = {"TARNVEL_DRIVE_D=" + dir.path(), "LC_ALL=C.UTF-8"};
  if (!c.through_fifo) {
    dir.Write("NODES.CFG", c.config);
    return RunTarnvelProgram({"nodes.cfg"}, dir.path(), env);
  }
  // A pipe holds the whole configuration; this end stays open for the run,
  // so that the program's open of it does not wait.
  const std::string fifo = dir / "FROM.FIF";
  EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_EQ(write(writer, c.config.data(), c.config.size()), static_cast<ssize_t>(c.config.size()));
  auto result = RunTarnvelProgram({"from.fif"}, dir.path(), env);
  close(writer);
  return result;
}

TEST(WarningsOfSlips, EachSlipGivesItsOneLine) {
  const auto old_routes = [](const std::string& name) {
    return [name](const ScratchDirectory& dir) { dir.Write("OUT/" + name, "#2:1/OLD\r\n"); };
  };
  std::string nine_nets = "Zone,2,z\r\n";
  for (int net = 1; net <= 9; ++net) {
    if (net == 5) nine_nets += "\x1A";
    nine_nets += "Host," + std::to_string(net) + ",x\r\n";
  }
  const SlipCase cases[] = {
      {.what = "line 4 names the configuration file itself",
       .config = "Net\r\nd:\\net\\nodelist\r\n all\r\nd:\\nodes.cfg\r\n",
       .routes_file = "NODES.CFG",
       .warnings = "tarnvel: warning: the route list D:\\NODES.CFG (<dir>/NODES.CFG) is the "
                   "configuration file the run read, so its four lines are gone; write the four "
                   "lines again, and give line 4 a file of its own\n"},
      {.what = "a nodelist segment: host lines before any zone line",
       .nodelist = "Host,100,x\r\n,1,a\r\nHost,101,y\r\n",
       .routes = "#:100/ALL\r\n#:101/ALL\r\n",
       .warnings = "tarnvel: warning: 2 route lines have an empty zone, the first from nodelist "
                   "line 1; a host line before any zone line gets no zone, as in a nodelist "
                   "segment or a list from before zones: put the Zone line it belongs to at the "
                   "top\n"},
      {.what = "a 1986 nodelist, from before zones",
       .nodelist = ";A FidoNet Nodelist for Friday, May 2, 1986\r\nHost,100,Net_100\r\n"
                   ",1,Node_1\r\nHost,101,Net_101\r\n,1,Node_1\r\n\x1A",
       .routes = "#:100/ALL\r\n#:101/ALL\r\n",
       .warnings = "tarnvel: warning: 2 route lines have an empty zone, the first from nodelist "
                   "line 2; a host line before any zone line gets no zone, as in a nodelist "
                   "segment or a list from before zones: put the Zone line it belongs to at the "
                   "top\n"},
      {.what = "a host line Host, alone",
       .nodelist = "Zone,2,z\r\nHost,\r\n",
       .routes = "#2:/ALL\r\n",
       .warnings = "tarnvel: warning: 1 route line has an empty net number, from nodelist line "
                   "2; a host line with no number after \"Host,\" gets no net: give it its "
                   "number\n"},
      {.what = "a nodediff read as the nodelist",
       .nodelist = ";A FidoNet Nodelist for Friday, August 2, 1996 -- Day number 214 : 1\r\n"
                   "D2\r\nA2\r\n;A FidoNet Nodelist for Friday, August 9, 1996\r\n;A\r\n"
                   "C40\r\nA1\r\nHost,120,New_Net\r\n",
       .routes = "#:120/ALL\r\n",
       .warnings = "tarnvel: warning: the nodelist D:\\NET\\NODELIST.123 "
                   "(<dir>/NET/NODELIST.123) looks like a nodediff: its first line is a comment "
                   "and its second the command \"D2\"; apply it to the last nodelist first, with "
                   "a nodelist processor, and read the nodelist that gives\n"
                   "tarnvel: warning: 1 route line has an empty zone, from nodelist line 8; a "
                   "host line before any zone line gets no zone, as in a nodelist segment or a "
                   "list from before zones: put the Zone line it belongs to at the top\n"},
      {.what = "a stray ^Z in the middle of the nodelist",
       .nodelist = nine_nets,
       .routes = "#2:1/ALL\r\n#2:2/ALL\r\n#2:3/ALL\r\n#2:4/ALL\r\n",
       .warnings = "tarnvel: warning: the data of the nodelist D:\\NET\\NODELIST.123 "
                   "(<dir>/NET/NODELIST.123) end at an end-of-data mark (^Z) at offset 50, in "
                   "line 6, and the rest of the file (50 bytes) was not read; a ^Z ends a file "
                   "for a DOS program: take the stray one out, or fetch the nodelist again\n"},
      {.what = "a long name in line 4",
       .config = "Net\r\nd:\\net\\nodelist\r\n all\r\nd:\\out\\routes.list\r\n",
       .routes_file = "OUT/ROUTES.LIS",
       .warnings = "tarnvel: warning: line 4 of NODES.CFG names \"routes.list\", which DOS cuts "
                   "to 8.3: the route list was written as D:\\OUT\\ROUTES.LIS "
                   "(<dir>/OUT/ROUTES.LIS); a DOS name has at most 8 characters, a dot and 3 "
                   "more: give line 4 such a name, or have the program that reads the route "
                   "list read ROUTES.LIS\n"},
      {.what = "the old route list in small letters",
       .setup = old_routes("routes.lst"),
       .warnings = "tarnvel: warning: the old route list <dir>/OUT/routes.lst was deleted and "
                   "the route list D:\\OUT\\ROUTES.LST (<dir>/OUT/ROUTES.LST) written; a program "
                   "that reads routes.lst no longer finds it: have it read ROUTES.LST\n"},
      {.what = "the old route list a symbolic link to the mailer's file",
       .setup =
           [](const ScratchDirectory& dir) {
             dir.MakeDirectory("MAILER");
             dir.Write("MAILER/ROUTES.LST", "#2:1/OLD\r\n");
             std::filesystem::create_symlink("../MAILER/ROUTES.LST", dir / "OUT/ROUTES.LST");
           },
       .warnings = "tarnvel: warning: the old route list D:\\OUT\\ROUTES.LST "
                   "(<dir>/OUT/ROUTES.LST) was a symbolic link: the link was deleted and the "
                   "route list written as a file in its place; the file it pointed to is "
                   "unchanged: have the program that reads the route list read this file, as a "
                   "file written is never written through a link\n"},
      {.what = "lines 3 and 4 swapped",
       .config = "Net\r\nd:\\net\\nodelist\r\nd:\\out\\routes.lst\r\n all\r\n",
       .routes_file = "ALL",
       .routes = "#2:5/D:\\OUT\\ROUTES.LST\r\n",
       .warnings = "tarnvel: warning: the route suffix \"D:\\OUT\\ROUTES.LST\" (line 3 of "
                   "NODES.CFG) looks like a file name, and the route list was written as "
                   "<DOS>\\ALL (<dir>/ALL); lines 3 and 4 swapped? line 3 is what follows the "
                   "net in every route line, as ALL, and line 4 the route list's file\n"},
      {.what = "a slash before the suffix",
       .config = "Net\r\nd:\\net\\nodelist\r\n/all\r\nd:\\out\\routes.lst\r\n",
       .routes = "#2:5//ALL\r\n",
       .warnings = "tarnvel: warning: the route suffix \"/ALL\" (line 3 of NODES.CFG) begins "
                   "with a slash, so every route line has two after the net; the slash before "
                   "the suffix is written anyway: drop it from line 3\n"},
      {.what = "a configuration saved with a byte-order mark",
       .config = "\xEF\xBB\xBFNet\r\nd:\\net\\nodelist\r\n all\r\nd:\\out\\routes.lst\r\n",
       .warnings = "tarnvel: warning: the configuration file <DOS>\\NODES.CFG (<dir>/NODES.CFG) "
                   "begins with a UTF-8 byte-order mark (EF BB BF), which is then part of the "
                   "network's name; save the file without the mark, as plain text rather than "
                   "\"UTF-8 with BOM\"\n"},
      {.what = "a suffix holding ^Z, from a configuration read from a pipe",
       .config = "Net\r\nd:\\net\\nodelist\r\nA\x1A"
                 "B\r\nd:\\out\\routes.lst\r\n",
       .nodelist = "Zone,2,z\r\nHost,1,a\r\nHost,2,b\r\nHost,3,c\r\n",
       .through_fifo = true,
       .routes = "#2:1/A#2:2/A#2:3/A\x1A"
                 "B\r\n",
       .warnings = "tarnvel: warning: 3 route lines hold an end-of-data mark (^Z), the first "
                   "from nodelist line 2, so each line after one of them went in at its mark, "
                   "over the rest of it; a DOS program reads the route list only up to its first "
                   "mark: take the ^Z out of the route suffix, line 3 of FROM.FIF\n"},
      {.what = "two nodelists whose names differ in case only",
       .nodelist = "",
       .setup =
           [](const ScratchDirectory& dir) {
             dir.Write("NET/NODELIST.214", "Zone,2,z\r\nHost,214,x\r\n");
             dir.Write("NET/nodelist.214", "Zone,2,z\r\nHost,999,y\r\n");
           },
       .routes = "#2:214/ALL\r\n",
       .warnings = "tarnvel: warning: several files match D:\\NET\\NODELIST.* (<dir>/NET): "
                   "NODELIST.214 is read, not nodelist.214; the first file the directory lists "
                   "is read, which need not be the newest: keep only the nodelist to read "
                   "there\n"},
  };
  for (const SlipCase& c : cases) {
    ScratchDirectory dir;
    const auto result = RunSlip(c, dir);
    EXPECT_EQ(result.status, 0) << c.what;
    EXPECT_EQ(result.errors, Placed(c.warnings, dir)) << c.what;
    EXPECT_EQ(dir.Read(c.routes_file), c.routes) << c.what;
  }
}

// A nodediff's second line is its first command: a letter and a count.
TEST_F(Warnings, ANodediffIsKnownByItsFirstTwoLines) {
  struct NodediffCase {
    std::string first_two;
    const char* command;  // "" when it is no nodediff
  };
  const NodediffCase cases[] = {
      {";A Nodelist\r\nA1\r\n", "A1"},    {";A Nodelist\r\n  C12345 \r\n", "C12345"},
      {";A Nodelist\r\nD123456\r\n", ""}, {";A Nodelist\r\nd1\r\n", ""},
      {";A Nodelist\r\nA\r\n", ""},       {";A Nodelist\r\nA1 x\r\n", ""},
      {";A Nodelist\r\n\tA1\r\n", ""},    {"Zone,2,z\r\nA1\r\n", ""},
      {";A Nodelist\r\n;A 1996\r\n", ""},
  };
  for (const auto& c : cases) {
    const auto result = RunOver(c.first_two + kOneNet);
    EXPECT_EQ(result.status, 0) << c.first_two;
    EXPECT_EQ(result.errors,
              *c.command == '\0'
                  ? ""
                  : "tarnvel: warning: the nodelist D:\\NET\\NODELIST.123 (" + dir.path() +
                        "/NET/NODELIST.123) looks like a nodediff: its first line is a comment "
                        "and its second the command \"" +
                        c.command +
                        "\"; apply it to the last nodelist first, with a nodelist processor, and "
                        "read the nodelist that gives\n")
        << c.first_two;
  }
}

// What follows a mark that ended the data decides: the padding some DOS
// programs leave after it is no data, anything else is, however far in.
TEST_F(Warnings, AMarkBeforeTheEndIsToldByWhatFollowsIt) {
  struct MarkCase {
    const char* what;
    std::string after;  // the bytes after the mark
    const char* rest;   // "" when it is no warning
  };
  const MarkCase cases[] = {
      {"nothing", "", ""},
      {"padding", std::string("\r\n\x1A\0 \t\x1A", 7), ""},
      {"padding past the first block", std::string(1000, '\0'), ""},
      {"a letter", "x", "1 byte"},
      {"a line past the first block", std::string(600, ' ') + "Host,6,y\r\n", "610 bytes"},
  };
  for (const auto& c : cases) {
    const auto result = RunOver(kOneNet + "\x1A" + c.after);
    EXPECT_EQ(result.status, 0) << c.what;
    EXPECT_EQ(dir.Read("OUT/ROUTES.LST"), "#2:5/ALL\r\n") << c.what;
    EXPECT_EQ(result.errors,
              *c.rest == '\0'
                  ? ""
                  : "tarnvel: warning: the data of the nodelist D:\\NET\\NODELIST.123 (" +
                        dir.path() +
                        "/NET/NODELIST.123) end at an end-of-data mark (^Z) at offset 20, in "
                        "line 3, and the rest of the file (" +
                        c.rest +
                        ") was not read; a ^Z ends a file for a DOS program: take the stray one "
                        "out, or fetch the nodelist again\n")
        << c.what;
  }
}

// The 8.3 rule cuts a long base or extension; a final dot it drops cuts
// nothing.
TEST_F(Warnings, ARouteListNameCutTo83IsNamed) {
  struct NameCase {
    const char* line4;
    const char* written;
    bool cut;
  };
  const NameCase cases[] = {
      {"d:\\out\\routes.list", "ROUTES.LIS", true},
      {"d:\\out\\routelists", "ROUTELIS.TS", true},
      {"d:\\out\\routes.", "ROUTES", false},
      {"d:\\out\\routes.lst", "ROUTES.LST", false},
  };
  for (const auto& c : cases) {
    dir.Write("NODES.CFG", std::string("Net\r\nd:\\net\\nodelist\r\n all\r\n") + c.line4 + "\r\n");
    const auto result = RunOver(kOneNet);
    EXPECT_EQ(dir.Read(std::string("OUT/") + c.written), "#2:5/ALL\r\n") << c.line4;
    const std::string name = std::string(c.line4).substr(7);
    EXPECT_EQ(result.errors,
              !c.cut ? ""
                     : "tarnvel: warning: line 4 of NODES.CFG names \"" + name +
                           "\", which DOS cuts to 8.3: the route list was written as D:\\OUT\\" +
                           c.written + " (" + dir.path() + "/OUT/" + c.written +
                           "); a DOS name has at most 8 characters, a dot and 3 more: give line "
                           "4 such a name, or have the program that reads the route list read " +
                           c.written + "\n")
        << c.line4;
  }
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

// Another program empties the route list in the moment between the open of
// the third line's write and the write itself: the line goes to the start
// of the emptied file, no hole before it, and the fourth line's append sees
// the loss.
TEST_F(MemoryWarnings, ACutJustBeforeAWriteIsSeenAtTheNextLine) {
  const std::string routes = "/fido/OUT/ROUTES.LST";
  host.AddFile("/fido/NET/NODELIST.123",
               "Zone,2,z\r\nHost,1,a\r\nHost,2,b\r\nHost,3,c\r\nHost,4,d\r\n");
  class CuttingHost : public ForwardingHost {
   public:
    CuttingHost(MemoryHost& target, const std::string& path)
        : ForwardingHost(target), target_(target), path_(path) {}
    HostStatus Append(int handle, const char* bytes, std::size_t count,
                      std::size_t* written) override {
      if (++appends_ == 3) target_.AddFile(path_, "");
      return ForwardingHost::Append(handle, bytes, count, written);
    }

   private:
    MemoryHost& target_;
    std::string path_;
    int appends_ = 0;
  };
  CuttingHost cutting(host, routes);
  EXPECT_EQ(Run(cutting), 0);
  EXPECT_EQ(host.Contents(routes), "#2:3/ALL\r\n#2:4/ALL\r\n");
  EXPECT_EQ(terminal.stderr_bytes,
            "tarnvel: warning: the route list D:\\OUT\\ROUTES.LST lost lines during the run: it "
            "holds 2 of the 4 lines written; another program removed, cut or replaced it between "
            "two lines: run again when nothing else writes it\n");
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
    EXPECT_EQ(RunTarnvel({"pipe.cfg"}, meddling, terminal), 0) << c.what;
    EXPECT_EQ(terminal.stderr_bytes, c.warnings) << c.what;
  }
  EXPECT_EQ(host.Contents(routes),
            "#2:2/A#2:3/A#2:4/A\x1A"
            "B\r\n");
}

}  // namespace
}  // namespace tarnvel
