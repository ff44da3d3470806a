// The warnings of a run that goes on, told what the steps met: the tally of
// the scan gives each warning its counts and the line it names first.

#include "routegen/slip_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/memory_platform.h"

namespace tarnvel {
namespace {

using testing::kAt;

// A nodelist line as the scan meets it, and the route line it gives, if it
// is a host line.
struct Met {
  Text line;
  Text route_line = {};
  Text zone = {};
  Text net = {};
};

// The warnings over the nodelist C:\WORK\NODELIST.214, open, and a route
// list whose name and suffix give none of their own.
class SlipWarningsTest : public testing::MemoryPlatformTest {
 protected:
  SlipWarningsTest() {
    host.AddFile("/work/NODELIST.214", "");
    state.ConfigName = "NODES.CFG";
    state.RouteSuffix = "ALL";
    state.RouteListPath = "ROUTES.LST";
    state.InputFileNumber = 1;
    input.OpenForReading("NODELIST.214", 1, kAt);
  }

  // The warnings of a scan that met these lines.
  std::vector<Text> WarningsOf(const std::vector<Met>& scan) {
    for (const Met& met : scan) {
      const Text head = Normalise(met.line).substr(0, 9);
      warnings.LineRead(met.line, head);
      if (!head.starts_with("HOST,") && head.find("HOST,") != Text::npos) {
        warnings.KeywordFurtherIn(met.line, false);
      }
      if (!met.route_line.empty()) warnings.RouteLineAppended(met.route_line, met.zone, met.net);
    }
    warnings.ScanEnded(std::nullopt);
    return run.warnings.Lines();
  }

  RunState state;
  SlipWarnings warnings{run, state};
};

// Each line on standard error begins so.
const Text kWarning = "tarnvel: warning: ";

const Met kHost{"Host,1,a", "#2:1/ALL\r\n", "2", "1"};
const Met kComment{";S nothing"};

TEST_F(SlipWarningsTest, RouteLinesOfAKindAreCountedFromTheFirst) {
  EXPECT_EQ(
      WarningsOf({kComment,
                  kHost,
                  {"Host,2", "#2:\x1A/ALL\r\n", "2", "\x1A"},
                  kHost,
                  {"Host,3", "#2:\n3/ALL\r\n", "2", "\n3"},
                  {"Host,", "#:/ALL\r\n", "", ""},
                  {"Host,4", "#2:4\x1A/ALL\r\n", "2", "4\x1A"}}),
      (std::vector<Text>{
          kWarning +
              "1 route line has an empty zone or net number, from nodelist line 6; a host line "
              "before any zone line gets no zone, as in a nodelist segment or a list from "
              "before zones: put the Zone line it belongs to at the top; a host line with no "
              "number after \"Host,\" gets no net: give it its number",
          kWarning +
              "2 route lines hold an end-of-data mark (^Z), the first from nodelist line 3, so "
              "each line after one of them went in at its mark, over the rest of it; a DOS "
              "program reads the route list only up to its first mark: take the ^Z out of the "
              "nodelist",
          kWarning +
              "1 route line holds a line feed inside it, from nodelist line 5; a program that "
              "reads the route list line by line sees more lines than there are nets: give the "
              "nodelist CR LF line ends (unix2dos)"}));
}

TEST_F(SlipWarningsTest, FiveLinesWithAKeywordFurtherInAreNamedAndTheRestCounted) {
  std::vector<Met> scan = {kHost};
  for (int net = 1; net <= 7; ++net) {
    scan.push_back({";Host," + std::to_string(net), "#2:x/ALL\r\n", "2", "x"});
  }
  const std::vector<Text> lines = WarningsOf(scan);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0],
            kWarning +
                "nodelist line 2 \";Host,1\" was taken as a host line although it does not begin "
                "with Host,; \"Zone,\" or \"Host,\" anywhere in the first 9 characters of a line "
                "makes it one, and its number is taken from column 6");
  EXPECT_EQ(lines[4].substr(0, 42), kWarning + "nodelist line 6 \";Host,5");
  EXPECT_EQ(lines[5],
            kWarning +
                "2 more nodelist lines were taken as zone or host lines although they do not begin "
                "with Zone, or Host,; only the first 5 are named");
}

// A nodediff's first line is the comment of the nodelist it edits; its
// second is a command and a count of lines.
TEST_F(SlipWarningsTest, ANodediffIsKnownByItsFirstTwoLines) {
  struct NodediffCase {
    Text first;
    Text second;
    Text command;  // empty for no nodediff
  };
  const NodediffCase cases[] = {
      {";A Nodelist for Friday", "A12", "A12"},
      {";A Nodelist for Friday", "  D3  ", "D3"},
      {";A Nodelist for Friday", "C99999", "C99999"},
      {";A Nodelist for Friday", "C999999", ""},
      {";A Nodelist for Friday", "A", ""},
      {";A Nodelist for Friday", "X12", ""},
      {";A Nodelist for Friday", "A1b", ""},
      {";A Nodelist for Friday", "", ""},
      {"Zone,2,Europe", "A12", ""},
  };
  for (const NodediffCase& c : cases) {
    RunState fresh = state;
    SlipWarnings told(run, fresh);
    told.LineRead(c.first, Normalise(c.first).substr(0, 9));
    told.LineRead(c.second, Normalise(c.second).substr(0, 9));
    told.RouteLineAppended("#2:1/ALL\r\n", "2", "1");
    run.warnings = RunWarnings{};
    told.ScanEnded(std::nullopt);
    const std::vector<Text> expected =
        c.command.empty()
            ? std::vector<Text>{}
            : std::vector<Text>{
                  kWarning +
                  "the nodelist C:\\WORK\\NODELIST.214 (/work/NODELIST.214) looks like a nodediff: "
                  "its first line is a comment and its second the command \"" +
                  c.command +
                  "\"; apply it to the last nodelist first, with a nodelist processor, and read "
                  "the nodelist that gives"};
    EXPECT_EQ(run.warnings.Lines(), expected) << c.first << " / " << c.second;
  }
}

// Without a host line, the likely reason is named.
TEST_F(SlipWarningsTest, ANodelistWithoutAHostLineIsToldWhatItIs) {
  struct NoHostCase {
    std::vector<Met> scan;
    const char* hint;
  };
  const NoHostCase cases[] = {
      {{}, "the file is empty"},
      {{{"Boss,2:240/1"}, {",1,Point"}},
       "it is a pointlist (Boss lines, no Host lines): line 2 should name the nodelist"},
      {{kComment, {"Zone,2,Europe"}},
       "no line has \"Host,\" in its first 9 characters: check that line 2 names a nodelist"},
  };
  for (const NoHostCase& c : cases) {
    RunState fresh = state;
    SlipWarnings told(run, fresh);
    for (const Met& met : c.scan) told.LineRead(met.line, Normalise(met.line).substr(0, 9));
    run.warnings = RunWarnings{};
    told.ScanEnded(std::nullopt);
    EXPECT_EQ(run.warnings.Lines(),
              std::vector<Text>{kWarning +
                                "the nodelist C:\\WORK\\NODELIST.214 (/work/NODELIST.214) has no "
                                "host line, so no route list was written; " +
                                Text(c.hint)})
        << c.hint;
  }
}

}  // namespace
}  // namespace tarnvel
