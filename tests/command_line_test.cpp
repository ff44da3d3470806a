#include "routegen/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "routegen/driver.h"
#include "testing/memory_host.h"
#include "testing/memory_terminal.h"

namespace tarnvel {
namespace {

struct CommandLineCase {
  std::vector<std::string> words;
  // What the line on standard error of a run with no configuration file
  // tells of the name it opened: resolved where the name resolves, as it is
  // where it does not.
  std::string opened;
};

TEST(CommandLine, ConfigNameIsTheFirstBlankSeparatedWordInCapitals) {
  const std::string nodes_cfg = "C:\\WORK\\NODES.CFG (/work/NODES.CFG): File not found";
  const CommandLineCase cases[] = {
      {{"nodes.cfg"}, nodes_cfg},
      {{"", "", "nodes.cfg", "", "extra"}, nodes_cfg},  // "  nodes.cfg  extra"
      {{"  nodes.cfg  extra"}, nodes_cfg},
      {{}, "Bad file name or number"},
      {{"   "}, "Bad file name or number"},
      {{"a.cfg\tx", "y"}, "A.CFG\\x09X: Bad file name"},   // a tab is part of the word
      {{"\tnodes.cfg"}, "\\x09NODES.CFG: Bad file name"},  // and is neither skipped nor trimmed
      // accented small letters too
      {{"\x84.cfg"}, "C:\\WORK\\\\x8E.CFG (/work/\\x8E.CFG): File not found"},
      {{"a.cfg\rtail"}, "C:\\WORK\\A.CFG (/work/A.CFG): File not found"},  // the text ends at a CR
      {{"d:\\net\\nodes.cfg", "x"}, "D:\\NET\\NODES.CFG: Path not found"},
  };
  for (const auto& c : cases) {
    MemoryHost host;
    host.AddDirectory("/work");
    host.SetWorkingDirectory("/work");
    host.MapDrive('D', "/work");
    MemoryTerminal terminal{MemoryTerminal::Console::kNone};
    EXPECT_EQ(RunTarnvel(c.words, host, terminal, terminal, terminal), 255);
    const std::string line = "tarnvel: opening the configuration file: " + c.opened;
    EXPECT_EQ(terminal.stderr_bytes.substr(0, line.size()), line) << c.opened;
  }
}

}  // namespace
}  // namespace tarnvel
