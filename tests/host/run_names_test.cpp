// Whole runs of the real program that find their files by DOS names: the
// nodelist the search decides on, and folders named by their short names,
// hidden, or held in UTF-8.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_support.h"

namespace tarnvel {
namespace {

using testing::Config;
using testing::IsReport;
using testing::Run;
using testing::RunTarnvelProgram;
using testing::ScratchDirectory;

TEST_F(Run, TheSearchResultDecidesTheNameOpened) {
  struct SelectionCase {
    const char* file;     // in NET, or "" for none
    const char* message;  // "" when the run completes
  };
  const SelectionCase cases[] = {
      {"NODELIST.123", ""},
      {"NODELIST.AB", "Bad file name"},
      {"NODELIST.A", "Bad file name"},
      {"NODELIST", "File not found"},
      {"", "File not found"},
  };
  for (const auto& c : cases) {
    ScratchDirectory fresh;
    fresh.MakeDirectory("NET");
    fresh.Write("NODES.CFG", Config("N", "d:\\net\\nodelist", "x", "d:\\routes.lst"));
    if (*c.file) fresh.Write(std::string("NET/") + c.file, "Host,1,a\r\n");
    const auto result =
        RunTarnvelProgram({"nodes.cfg"}, fresh.path(), {"TARNVEL_DRIVE_D=" + fresh.path()});
    if (*c.message) {
      EXPECT_EQ(result.status, 255) << c.file;
      EXPECT_TRUE(IsReport(result.output, c.message)) << c.file << ": " << result.output;
    } else {
      EXPECT_EQ(result.status, 0) << c.file;
      EXPECT_EQ(fresh.Read("ROUTES.LST"), "#:1/X\r\n");
    }
  }
}

TEST_F(Run, NodelistWithoutExtensionIsFoundButItsLastThreeLettersAreOpened) {
  dir.Write("NODES.CFG", Config("N", "d:\\net\\nodelist", "x", "d:\\routes.lst"));
  dir.Write("NET/NODELIST", "Host,1,a\r\n");
  dir.Write("NET/NODELIST.IST", "Host,2,b\r\n");
  // Listing order decides which is found; either way NODELIST.IST is read.
  const auto result = Tarnvel({"nodes.cfg"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.Read("ROUTES.LST"), "#:2/X\r\n");
}

// The README's first command, in a copy of the example inside a folder
// named like an unpacked release.
TEST_F(Run, TheExampleRunsInAReleaseFolder) {
  const std::string examples = dir / "tarnvel-1.0.0/examples";
  std::filesystem::create_directories(examples);
  for (const char* file : {"nodes.cfg", "NODELIST.214", "EXPECTED.LST"}) {
    std::filesystem::copy_file(std::string(TARNVEL_SOURCE_DIR) + "/examples/" + file,
                               examples + "/" + file);
  }
  const auto result = RunTarnvelProgram({"nodes.cfg"}, examples);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(dir.Read("tarnvel-1.0.0/examples/ROUTES.LST"),
            dir.Read("tarnvel-1.0.0/examples/EXPECTED.LST"));
}

// Line 2 names the nodelist's folder and line 4 the route list's by the
// folder's short name; the route list is created in it under its DOS name.
TEST_F(Run, FoldersWithoutADosFormOfTheirOwnAreNamedByTheirShortNames) {
  const std::pair<std::string, std::string> folders[] = {
      {".fido", "fido~1"}, {"my.node.d", "mynode~1.d"}, {"tarnvel-1.0.0", "tarnve~1.0"}};
  for (const auto& [folder, short_name] : folders) {
    dir.MakeDirectory(folder);
    dir.Write(folder + "/nodelist.214", "Zone,2,z\r\nHost,5,x\r\n");
    const std::string base = "d:\\" + short_name + "\\";
    dir.Write("NODES.CFG", Config("N", base + "nodelist", "x", base + "routes.lst"));
    for (int run = 1; run <= 2; ++run) {  // the second removes the first's route list
      const auto result = Tarnvel({"nodes.cfg"});
      EXPECT_EQ(result.status, 0) << folder << result.output;
      EXPECT_EQ(result.errors, "") << folder;
      EXPECT_EQ(dir.Read(folder + "/ROUTES.LST"), "#2:5/X\r\n") << folder << " run " << run;
    }
  }
}

// A dot file plays the part of a hidden file: named as the route list by its
// short name, it is appended to, but the search does not find it, so it is
// never removed.
TEST_F(Run, AHiddenRouteListIsAppendedToAndNeverRemoved) {
  dir.Write("OUT/.routes", "#1:1/OLD\r\n");
  dir.Write("NET/NODELIST.214", "Zone,2,z\r\nHost,5,x\r\n");
  dir.Write("NODES.CFG", Config("N", "d:\\net\\nodelist", "x", "d:\\out\\routes~1"));
  EXPECT_EQ(Tarnvel({"nodes.cfg"}).status, 0);
  EXPECT_EQ(dir.Read("OUT/.routes"), "#1:1/OLD\r\n#2:5/X\r\n");
}

// The command line capitalises a folder M\xC3\xA1laga (UTF-8) by code page
// 850, line 2 only its a..z, and line 4 is normalised: all three find it.
TEST_F(Run, AUtf8FolderIsFoundFromTheCommandLineAndTheConfiguration) {
  const std::string malaga = "M\xC3\xA1laga";
  dir.MakeDirectory(malaga);
  dir.Write(malaga + "/n.cfg",
            Config("N", "d:\\" + malaga + "\\nodelist", "x", "d:\\" + malaga + "\\routes.lst"));
  dir.Write(malaga + "/nodelist.214", "Zone,2,z\r\nHost,5,x\r\n");
  const auto result = Tarnvel({dir / malaga + "/n.cfg"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(dir.Read(malaga + "/ROUTES.LST"), "#2:5/X\r\n");
}

}  // namespace
}  // namespace tarnvel
