#include "routegen/command_line.h"

#include <gtest/gtest.h>

#include "routegen/route_generator.h"
#include "testing/memory_host.h"
#include "testing/memory_terminal.h"

namespace tarnvel {
namespace {

struct CommandLineCase {
  std::vector<std::string> words;
  Text config_name;
};

TEST(CommandLine, ConfigNameIsTheFirstBlankSeparatedWordInCapitals) {
  const CommandLineCase cases[] = {
      {{"nodes.cfg"}, "NODES.CFG"},
      {{"", "", "nodes.cfg", "", "extra"}, "NODES.CFG"},  // "  nodes.cfg  extra"
      {{"  nodes.cfg  extra"}, "NODES.CFG"},
      {{}, ""},
      {{"   "}, ""},
      {{"a.cfg\tx", "y"}, "A.CFG\tX"},   // a tab is part of the word
      {{"\tnodes.cfg"}, "\tNODES.CFG"},  // and is neither skipped nor trimmed
      {{"\x84.cfg"}, "\x8E.CFG"},        // accented small letters too
      {{"a.cfg\rtail"}, "A.CFG"},        // the text ends at a CR
      {{"d:\\net\\nodes.cfg", "x"}, "D:\\NET\\NODES.CFG"},
  };
  MemoryHost host;
  MemoryTerminal terminal{MemoryTerminal::Console::kNone};
  for (const auto& c : cases) {
    RunTime run(host, terminal, terminal, terminal, c.words);
    RouteGenerator steps(run);
    steps.ReadCommandLine();
    EXPECT_EQ(steps.state().ConfigName, c.config_name);
  }
}

}  // namespace
}  // namespace tarnvel
