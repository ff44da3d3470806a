// Whole dry runs of the real program: each tells what the real run then
// does, and leaves every file and folder as it found them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/run_support.h"

namespace tarnvel {
namespace {

using testing::DosPath;
using testing::RunResult;
using testing::ScratchDirectory;

// Runs the program on scratch folders and compares what a dry run says with what the real run then
// does. Each parameterized case writes a configuration and a nodelist, lets its fixture alter the
// folder, takes a snapshot, and runs dry, dry with the short option, and real, in that order
// because the real run changes the tree. Told picks single values out of the dry run's account,
// and RouteLines splits the written route list so that the two can be compared. Two further tests
// pin the exact account for the shipped example and the failures for wrong arguments and an
// unwritable output.
std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(TARNVEL_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every entry of the tree: its mode, size, modification time and, for a
// file, its bytes.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  // Keyed by path, so two snapshots compare equal whatever order the directory iteration takes.
  // The root itself is not an entry; access times are left out, so a mere read makes no
  // difference.
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    struct stat st {};
    // lstat describes a link itself, not what it points to.
    lstat(entry.path().c_str(), &st);
    std::string facts = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                        std::to_string(st.st_mtim.tv_sec) + "." +
                        std::to_string(st.st_mtim.tv_nsec);
    // Bytes are read from regular files only; opening a FIFO here could block.
    if (S_ISREG(st.st_mode)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      facts += " " + bytes.str();
    }
    entries[entry.path().string()] = facts;
  }
  return entries;
}

// Splits at CR LF. A final CR LF adds no empty line, and an unterminated last line is kept:
// "a\r\nb\r\n" and "a\r\nb" both give "a" and "b".
std::vector<std::string> RouteLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    // With no CR LF left, end is npos and the count is huge; substr cuts it to what remains.
    lines.push_back(bytes.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

// The value of the account's line that begins with label, or "<none>".
std::string Told(const std::string& account, const std::string& label) {
  std::istringstream lines(account);
  for (std::string line; std::getline(lines, line);) {
    // The label must open the line, so "route list: " does not match the line "old route list:
    // ...".
    if (line.starts_with(label)) return line.substr(label.size());
  }
  return "<none>";
}

struct Fixture {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // or underscores.
  const char* name;
  const char* route_list_line;  // line 4 of the configuration
  // Called once the configuration and the nodelist are written, and before the snapshot, so it may
  // remove or replace either.
  std::function<void(const ScratchDirectory&)> arrange;
  // The exit status expected of the dry run and the real run alike.
  int status;
  const char* old_route_list;          // what the account says of it, from ", "
  const char* written = "ROUTES.LST";  // where the real run puts the route lines
};

void Give(const ScratchDirectory& dir, const std::string& relative, mode_t mode) {
  chmod((dir / relative).c_str(), mode);
}

// The old list "#1:1/OLD\r\n" is 8 characters and CR LF, hence 10 bytes. A status of 255 can still
// come with "would be deleted": the old list goes before the run fails.
const Fixture kFixtures[] = {
    {"FirstRun", "routes.lst", [](const ScratchDirectory&) {}, 0, "none"},
    {"OldListReplaced", "routes.lst",
     [](const ScratchDirectory& dir) { dir.Write("ROUTES.LST", "#1:1/OLD\r\n"); }, 0,
     "10 bytes, would be deleted"},
    {"MissingNodelist", "routes.lst",
     [](const ScratchDirectory& dir) {
       dir.Write("ROUTES.LST", "#1:1/OLD\r\n");
       // The failure comes after the old list is dealt with, so the account still has a line for
       // it.
       std::filesystem::remove(dir / "NODELIST.214");
     },
     255, "10 bytes, would be deleted"},
    {"ReadOnlyRouteList", "routes.lst",
     [](const ScratchDirectory& dir) {
       dir.Write("ROUTES.LST", "#1:1/OLD\r\n");
       Give(dir, "ROUTES.LST", 0444);
     },
     255, "<none>"},
    {"FolderNotWritableWithOldList", "out\\routes.lst",
     [](const ScratchDirectory& dir) {
       dir.MakeDirectory("OUT");
       dir.Write("OUT/ROUTES.LST", "#1:1/OLD\r\n");
       // The mode is set last, since 0555 bars an ordinary user from creating the entries above;
       // it also bars the run from deleting or creating one.
       Give(dir, "OUT", 0555);
     },
     255, "<none>"},
    {"FolderNotWritable", "out\\routes.lst",
     [](const ScratchDirectory& dir) {
       dir.MakeDirectory("OUT");
       Give(dir, "OUT", 0555);
     },
     255, "none"},
    {"RouteListIsTheNodelist", "nodelist.214", [](const ScratchDirectory&) {}, 255,
     "4469 bytes, would be deleted"},
    {"RouteListIsTheConfiguration", "nodes.cfg", [](const ScratchDirectory&) {}, 0,
     "40 bytes, would be deleted", "NODES.CFG"},
};

class DryRun : public ::testing::TestWithParam<Fixture> {};

// The runs are made without root's privileges, so that a folder's mode holds;
// the tree is open to that user.
TEST_P(DryRun, TellsWhatTheRealRunThenDoesAndChangesNothing) {
  const Fixture& fixture = GetParam();
  ScratchDirectory dir;
  dir.Write("nodes.cfg",
            std::string("Example Net\r\nnodelist\r\n all\r\n") + fixture.route_list_line + "\r\n");
  dir.Write("NODELIST.214", SourceFile("examples/NODELIST.214"));
  fixture.arrange(dir);
  Give(dir, "", 0777);
  // Taken after the last change of the setup, so a difference can only come from the runs.
  const auto before = Snapshot(dir.path());

  const RunResult dry =
      testing::RunTarnvelProgramUnprivileged({"--dry-run", "nodes.cfg"}, dir.path());
  EXPECT_EQ(Snapshot(dir.path()), before);
  const RunResult short_form =
      testing::RunTarnvelProgramUnprivileged({"-n", "nodes.cfg"}, dir.path());
  EXPECT_EQ(short_form.output, dry.output);
  // Comes last because it may delete the old list and write a new one, which would change what a
  // dry run reports.
  const RunResult real = testing::RunTarnvelProgramUnprivileged({"nodes.cfg"}, dir.path());

  EXPECT_EQ(dry.status, fixture.status) << dry.errors;
  EXPECT_EQ(dry.status, real.status);
  EXPECT_EQ(dry.errors, real.errors);
  const std::string dos = DosPath(dir.path());
  EXPECT_EQ(Told(dry.output, "configuration: "), dos + "\\NODES.CFG (" + dir / "nodes.cfg" + ")");
  const std::string old_list = Told(dry.output, "old route list: ");
  EXPECT_TRUE(old_list == fixture.old_route_list || old_list.ends_with(fixture.old_route_list))
      << dry.output;
  // A failing run must not promise any route lines, and there is no written list to compare with.
  if (real.status != 0) {
    EXPECT_EQ(Told(dry.output, "first line: "), "<none>") << dry.output;
    return;
  }
  EXPECT_EQ(Told(dry.output, "nodelist: "),
            dos + "\\NODELIST.214 (" + dir / "NODELIST.214" + "), 4469 bytes");
  const std::string routes = dir.Read(fixture.written);
  EXPECT_EQ(routes, SourceFile("examples/EXPECTED.LST"));
  const std::vector<std::string> lines = RouteLines(routes);
  // The counts come from the file the real run wrote. The leading ", " keeps a count such as 19
  // from passing for 9.
  EXPECT_TRUE(Told(dry.output, "route list: ")
                  .ends_with(", " + std::to_string(lines.size()) + " lines, " +
                             std::to_string(routes.size()) + " bytes, would be written"))
      << dry.output;
  EXPECT_EQ(Told(dry.output, "first line: "), lines.front());
  EXPECT_EQ(Told(dry.output, "last line: "), lines.back());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DryRun, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.name); });

// The example as it ships, run where it lies, is the account the README
// shows.
TEST(DryRunAnswers, TheExampleIsToldLineByLine) {
  ScratchDirectory dir;
  for (const char* file : {"nodes.cfg", "NODELIST.214"}) {
    dir.Write(file, SourceFile(std::string("examples/") + file));
  }
  const RunResult dry = testing::RunTarnvelProgram({"-n", "nodes.cfg"}, dir.path());
  const std::string dos = DosPath(dir.path());
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.errors, "");
  // Comparing the whole text fixes the order of the lines too, and rules out extra ones.
  EXPECT_EQ(dry.output, "configuration: " + dos + "\\NODES.CFG (" + dir / "nodes.cfg" +
                            ")\n"
                            "old route list: none\n"
                            "nodelist: " +
                            dos + "\\NODELIST.214 (" + dir / "NODELIST.214" +
                            "), 4469 bytes\n"
                            "route list: " +
                            dos + "\\ROUTES.LST (" + dir / "ROUTES.LST" +
                            "), 9 lines, 108 bytes, would be written\n"
                            "first line: #7:100/ALL\n"
                            "last line: #9:301/ALL\n");
  EXPECT_FALSE(dir.Exists("ROUTES.LST"));
}

// Without one configuration file a dry run answers as a run without one
// does; an account that cannot be written fails as --help does.
TEST(DryRunAnswers, WrongWordsAndAnUnwritableAnswerFailAsOtherAnswersDo) {
  ScratchDirectory dir;
  dir.Write("nodes.cfg", SourceFile("examples/nodes.cfg"));
  dir.Write("NODELIST.214", SourceFile("examples/NODELIST.214"));
  // A run with no arguments supplies the expected error text, so its wording is not repeated here.
  const RunResult bare = testing::RunTarnvelProgram({}, dir.path());
  // No file after the long option, none after the short one, and two files where one is wanted.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--dry-run"}, {"-n"}, {"-n", "nodes.cfg", "other.cfg"}}) {
    const RunResult dry = testing::RunTarnvelProgram(words, dir.path());
    EXPECT_EQ(dry.status, 255) << words.size();
    EXPECT_EQ(dry.errors, bare.errors);
    EXPECT_EQ(dry.output, "");
  }
  // On Linux each write to /dev/full fails with ENOSPC, which gives the message's last words.
  const RunResult full = testing::RunTarnvelProgramOn("/dev/null", "/dev/full",
                                                      {"--dry-run", "nodes.cfg"}, dir.path());
  EXPECT_EQ(full.status, 255);
  EXPECT_EQ(full.errors,
            "tarnvel: writing the answer to standard output: No space left on device\n");
  EXPECT_FALSE(dir.Exists("ROUTES.LST"));

  // A configuration file may itself be called "-n"; written as "./-n" it no longer starts with a
  // dash and is taken as a file name.
  dir.Write("-n", SourceFile("examples/nodes.cfg"));
  const RunResult named = testing::RunTarnvelProgram({"-n", "./-n"}, dir.path());
  EXPECT_EQ(named.status, 0) << named.errors;
  EXPECT_TRUE(named.output.starts_with("configuration: ")) << named.output;
}

}  // namespace
}  // namespace tarnvel
