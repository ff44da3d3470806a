// Whole runs of the real program that fail: the report they end with, its
// address, which names the site that failed, and what each failing step
// leaves of the route list.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <string>
#include <vector>

#include "dos/run/run_error.h"
#include "routegen/raise_sites.h"
#include "tests/run_support.h"

namespace tarnvel {
namespace {

using testing::Header;
using testing::HostLines;
using testing::IsReport;
using testing::kTypicalConfig;
using testing::Run;
using testing::RunTarnvelProgram;
using testing::ZoneLines;

TEST_F(Run, StartFailuresGiveTheExactReport) {
  dir.Write("THREE.CFG", "a\r\nb\r\nc\r\n");
  dir.Write("LF.CFG", "a\nb\nc\nd\n");
  dir.MakeDirectory("ADIR");
  struct StartCase {
    std::vector<std::string> words;
    const char* message;
  };
  const StartCase cases[] = {
      {{}, "Bad file name or number"},           {{"missing.cfg"}, "File not found"},
      {{"three.cfg"}, "Input past end of file"}, {{"lf.cfg"}, "Input past end of file"},
      {{"nosuch\\nodes.cfg"}, "Path not found"}, {{"no+des.cfg"}, "Bad file name"},
      {{"q:nodes.cfg"}, "Device unavailable"},   {{"adir"}, "Path/File access error"},
  };
  for (const auto& c : cases) {
    const auto result = Tarnvel(c.words);
    EXPECT_EQ(result.status, 255) << c.message;
    EXPECT_TRUE(IsReport(result.output, c.message)) << c.message << ": " << result.output;
  }
}

TEST_F(Run, CallSitesTellFailingPlacesApart) {
  const auto no_name = Tarnvel({});
  dir.Write("THREE.CFG", "a\r\nb\r\nc\r\n");
  const auto short_config = Tarnvel({"three.cfg"});
  const std::regex address("at address ([0-9A-F]{4}):([0-9A-F]{4})");
  std::smatch first, second;
  ASSERT_TRUE(std::regex_search(no_name.output, first, address));
  ASSERT_TRUE(std::regex_search(short_config.output, second, address));
  EXPECT_EQ(first[1], second[1]);
  EXPECT_NE(first[2], second[2]);
}

// Whole runs that fail at known places carry those places' addresses.
TEST(RaiseSites, AReportCarriesTheAddressOfTheSiteThatFailed) {
  testing::ScratchDirectory dir;
  dir.Write("THREE.CFG", "a\r\nb\r\nc\r\n");
  dir.Write("NOLIST.CFG", "Net\r\nnosuch\\nodelist\r\nall\r\nroutes.lst\r\n");
  struct SiteCase {
    std::vector<std::string> words;
    RaiseSite site;
  };
  const SiteCase cases[] = {
      {{}, site::kOpenConfiguration},
      {{"three.cfg"}, site::kReadRouteListPath},
      {{"nolist.cfg"}, site::kOpenNodelist},
  };
  const std::regex address("at address D3A9:([0-9A-F]{4})\r\n");
  for (const SiteCase& c : cases) {
    const testing::RunResult result = testing::RunTarnvelProgram(c.words, dir.path());
    std::smatch match;
    ASSERT_TRUE(std::regex_search(result.output, match, address)) << c.site.name;
    EXPECT_EQ(std::stoi(match[1], nullptr, 16), ReportOffset(c.site)) << c.site.name;
  }
}

TEST_F(Run, EachFailingStepLeavesWhatItsPlaceInTheRunPromises) {
  const std::string old = "#9:9/OLD\r\n";
  // Steps 1 and 2: nothing is changed.
  dir.Write("OUT/ROUTES.LST", old);
  EXPECT_EQ(Tarnvel({"missing.cfg"}).status, 255);
  EXPECT_EQ(dir.Read("OUT/ROUTES.LST"), old);
  // Step 3: the deletion is refused, the old file stays.
  dir.Write("NODES.CFG", kTypicalConfig);
  chmod((dir / "OUT/ROUTES.LST").c_str(), 0444);
  EXPECT_TRUE(IsReport(Tarnvel({"nodes.cfg"}).output, "Path/File access error"));
  EXPECT_EQ(dir.Read("OUT/ROUTES.LST"), old);
  chmod((dir / "OUT/ROUTES.LST").c_str(), 0644);
  // Steps 4 to 7: the old file is gone, no new one exists.
  EXPECT_TRUE(IsReport(Tarnvel({"nodes.cfg"}).output, "File not found"));
  EXPECT_FALSE(dir.Exists("OUT/ROUTES.LST"));
  // Step 8: the lines of the host lines before the failure stay.
  dir.Write("NET/NODELIST.123", "Zone,1,z\r\nHost,2,a\r\nHost,3," + std::string(32767, 'x'));
  const auto result = Tarnvel({"nodes.cfg"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(dir.Read("OUT/ROUTES.LST"), "#1:2/ALL\r\n");
}

TEST_F(Run, AFileSizeLimitEndsTheRunWithDiskFullAndOnlyWholeLines) {
  dir.Write("NODES.CFG", kTypicalConfig);
  dir.Write("NET/NODELIST.123", "Zone,2,z\r\nHost,250,a\r\nHost,251,b\r\nHost,252,c\r\n");
  // Room for the first line (12 bytes) and half of the second.
  const auto result =
      RunTarnvelProgram({"nodes.cfg"}, dir.path(), {"TARNVEL_DRIVE_D=" + dir.path()}, 18);
  EXPECT_EQ(result.status, 255);
  const std::string before =
      Header("Example Net") + ZoneLines("2") + HostLines("2", "250") + HostLines("2", "251");
  ASSERT_TRUE(result.output.starts_with(before)) << result.output;
  EXPECT_TRUE(IsReport(result.output.substr(before.size()), "Disk full")) << result.output;
  EXPECT_EQ(dir.Read("OUT/ROUTES.LST"), "#2:250/ALL\r\n");
}

}  // namespace
}  // namespace tarnvel
