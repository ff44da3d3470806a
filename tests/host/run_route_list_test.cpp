// Whole runs of the real program that complete: the route list and the
// transcript they give.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/run_support.h"

namespace tarnvel {
namespace {

using testing::Config;
using testing::Header;
using testing::HostLines;
using testing::kCompleted;
using testing::kTypicalConfig;
using testing::Run;
using testing::RunTarnvelProgram;
using testing::ScratchDirectory;
using testing::ZoneLines;

// One row of the table. The config and nodelist texts are written to disk as they stand, line ends
// included, and the routes, transcript and status must match in full. The warning needs only to
// occur somewhere in standard error, so a row gives just its telling part; a row that leaves it
// out demands silence there.
struct WholeRunCase {
  const char* what;
  std::string config;
  std::string nodelist;  // NET/NODELIST.123
  std::string routes;    // OUT/ROUTES.LST afterwards, "<missing>" for none
  std::string transcript;
  int status;
  const char* warning = "";  // what standard error tells, "" for nothing
};

// Two zones with three host lines between them, so three routes. The comment line and the node
// line, which starts with an empty first field, add nothing to the route list or the transcript.
const std::string kWorkedExample =
    ";A sample nodelist\r\n"
    "Zone,7,Seventh_Zone,Nowhere,Coordinator,000-0000,300,XA\r\n"
    "Host,100,Net_100,Nowhere,Host_Sysop,000-0001,300,XA\r\n"
    ",1,Node_1,Nowhere,Sysop_One,000-0002,300\r\n"
    "Host,101,Net_101,Elsewhere,Host_Sysop,000-0003,300,XA\r\n"
    "Zone,8,Eighth_Zone,Faraway,Coordinator,000-0004,300,XA\r\n"
    "Host,200,Net_200,Faraway,Host_Sysop,000-0005,300,XA\r\n";

std::vector<WholeRunCase> WholeRunCases() {
  return {
      {"worked example", kTypicalConfig, kWorkedExample,
       "#7:100/ALL\r\n#7:101/ALL\r\n#8:200/ALL\r\n",
       Header("Example Net") + ZoneLines("7") + HostLines("7", "100") + HostLines("7", "101") +
           ZoneLines("8") + HostLines("8", "200") + kCompleted,
       0},
      {"host before any zone", kTypicalConfig, "Host,100,x\r\n", "#:100/ALL\r\n",
       Header("Example Net") + HostLines("", "100") + kCompleted, 0,
       "1 route line has an empty zone, from nodelist line 1"},
      {"small letters and blanks",
       Config("  my net ", "d:\\net\\nodelist", "  host  ", " D:\\OUT\\Routes.Lst  "),
       "   zone,2,z\r\n   host,250,x  \r\n", "#2:250/HOST\r\n",
       Header("  my net ") + ZoneLines("2") + HostLines("2", "250") + kCompleted, 0},
      {"a field in small letters, and one that ends the line before blanks", kTypicalConfig,
       "zone,2b,z\r\nhost,\x84x  \r\n", "#2B:\x8EX/ALL\r\n",
       Header("Example Net") + ZoneLines("2B") + HostLines("2B", "\x8EX") + kCompleted, 0},
      {"leading tab repeats the previous net", kTypicalConfig,
       "Zone,1,z\r\nHost,10,a\r\n\tHost,11,b\r\n", "#1:10/ALL\r\n#1:10/ALL\r\n",
       Header("Example Net") + ZoneLines("1") + HostLines("1", "10") + HostLines("1", "10") +
           kCompleted,
       0, "line 3 \"\\x09Host,11,b\" was taken as a host line"},
      {"comment holding ZONE, keeps the zone", kTypicalConfig,
       "Zone,2,z\r\n;ZONE,3,comment\r\nHost,5,x\r\n", "#2:5/ALL\r\n",
       Header("Example Net") + ZoneLines("2") + ZoneLines("2") + HostLines("2", "5") + kCompleted,
       0, "line 2 \";ZONE,3,comment\" was taken as a zone line"},
      {"empty net field keeps the net", kTypicalConfig, "Zone,2,z\r\nHost,5,x\r\nHost,,y\r\n",
       "#2:5/ALL\r\n#2:5/ALL\r\n",
       Header("Example Net") + ZoneLines("2") + HostLines("2", "5") + HostLines("2", "5") +
           kCompleted,
       0},
      {"fields without a further comma run to the end of the line", kTypicalConfig,
       "Zone,2\r\nHost,100\r\nHost,\r\n", "#2:100/ALL\r\n#2:/ALL\r\n",
       Header("Example Net") + ZoneLines("2") + HostLines("2", "100") + HostLines("2", "") +
           kCompleted,
       0, "1 route line has an empty net number, from nodelist line 3"},
      {"end-of-data mark in the middle", kTypicalConfig, "Zone,2,z\r\nHost,5,x\r\n\x1AHost,6,y\r\n",
       "#2:5/ALL\r\n", Header("Example Net") + ZoneLines("2") + HostLines("2", "5") + kCompleted, 0,
       "end-of-data mark (^Z) at offset 20, in line 3"},
      {"LF-only line ends make one line", kTypicalConfig, "Zone,2,z\nHost,5,x\nHost,6,y\n",
       "<missing>", Header("Example Net") + ZoneLines("2") + kCompleted, 0, "LF line ends"},
      {"no host lines leave no route list", kTypicalConfig, "Zone,2,z\r\n,1,node\r\n", "<missing>",
       Header("Example Net") + ZoneLines("2") + kCompleted, 0, "has no host line"},
      {"the longest route line, 32,767 bytes with its CR LF",
       Config("N", "d:\\net\\nodelist", std::string(32758, 'x'), "d:\\out\\routes.lst"),
       "Zone,7,z\r\nHost,100,a\r\n", "#7:100/" + std::string(32758, 'X') + "\r\n",
       Header("N") + ZoneLines("7") + HostLines("7", "100") + kCompleted, 0},
  };
}

TEST_F(Run, WholeRunsGiveExactRouteListsAndTranscripts) {
  for (const auto& c : WholeRunCases()) {
    // Each case gets its own directory, so no file left by one row can reach the next.
    ScratchDirectory fresh;
    fresh.MakeDirectory("NET");
    fresh.MakeDirectory("OUT");
    // An old route list is there before every run. A run that appended without removing it would
    // show this text, and the "<missing>" rows prove that it goes even when no route line follows.
    fresh.Write("OUT/ROUTES.LST", "from an earlier run\r\n");
    fresh.Write("NODES.CFG", c.config);
    fresh.Write("NET/NODELIST.123", c.nodelist);
    const auto result =
        RunTarnvelProgram({"nodes.cfg"}, fresh.path(), {"TARNVEL_DRIVE_D=" + fresh.path()});
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(fresh.Read("OUT/ROUTES.LST"), c.routes) << c.what;
    EXPECT_EQ(result.output, c.transcript) << c.what;
    // An empty warning needs its own branch: find("") succeeds at position 0 in any text, so the
    // search below would let unexpected warnings pass.
    if (*c.warning == '\0') {
      EXPECT_EQ(result.errors, "") << c.what;
    } else {
      EXPECT_NE(result.errors.find(c.warning), std::string::npos)
          << c.what << ": " << result.errors;
    }
  }
}

TEST_F(Run, AConfigurationNamingItselfAsRouteListIsReplacedByTheRoutes) {
  // The fourth line names the configuration itself, relative to the starting directory. The run
  // passes only if all four lines are read before the old route list is removed, since both are
  // one file.
  dir.Write("NODES.CFG", Config("N", "d:\\net\\nodelist", "x", "nodes.cfg"));
  dir.Write("NET/NODELIST.123", "Zone,1,z\r\nHost,2,h\r\n");
  const auto result = Tarnvel({"nodes.cfg"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.Read("NODES.CFG"), "#1:2/X\r\n");
}

// The expected list grows beside the nodelist: 3 zones of 1,000 nets, 100 to 1099, make 3,000
// routes. The nets repeat in each zone, so a zone carried over wrongly shows up in the comparison.
TEST_F(Run, AThousandsOfHostsNodelistGivesEveryRouteInOrder) {
  std::string nodelist = ";S generated\r\n";
  std::string routes;
  for (int zone = 1; zone <= 3; ++zone) {
    nodelist += "Zone," + std::to_string(zone) + ",Zone_" + std::to_string(zone) + ",x\r\n";
    for (int net = 100; net < 1100; ++net) {
      nodelist += "Host," + std::to_string(net) + ",Net,City,Sysop,1-2-3,9600,CM\r\n";
      // A node line after each host line must give no route.
      nodelist += ",1,Node,City,Sysop,1-2-4,9600\r\n";
      routes += "#" + std::to_string(zone) + ":" + std::to_string(net) + "/ALL\r\n";
    }
  }
  dir.Write("NODES.CFG", kTypicalConfig);
  // The closing ^Z stands after the last CR LF, so it must not cost the final route.
  dir.Write("NET/NODELIST.123", nodelist + "\x1A");
  EXPECT_EQ(Tarnvel({"nodes.cfg"}).status, 0);
  // Comparing the whole text catches a lost, doubled or misplaced line anywhere in the list.
  EXPECT_EQ(dir.Read("OUT/ROUTES.LST"), routes);
}

}  // namespace
}  // namespace tarnvel
