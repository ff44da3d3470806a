#include "routegen/command_line.h"

#include <gtest/gtest.h>

#include "dos/run_context.h"
#include "routegen/state.h"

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
  for (const auto& c : cases) {
    StartRun(Platform{nullptr, nullptr, c.words});
    ResetState();
    ReadCommandLine();
    EXPECT_EQ(ConfigName, c.config_name);
  }
}

}  // namespace
}  // namespace tarnvel
