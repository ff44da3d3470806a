// Whole runs of the real program given an option word, and a configuration
// named like one.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_support.h"

namespace tarnvel {
namespace {

using testing::kTypicalConfig;
using testing::Run;

TEST_F(Run, OptionWordsAreAnsweredWithoutTouchingAnything) {
  for (const char* word : {"--help", "-h"}) {
    const auto result = Tarnvel({word});
    EXPECT_EQ(result.status, 0) << word;
    EXPECT_TRUE(result.output.starts_with("usage: tarnvel CONFIG-FILE\n")) << word;
    for (const char* status : {"  0 ", "  255 ", "  129 ", "  143 "}) {
      EXPECT_NE(result.output.find(status), std::string::npos) << word << status;
    }
    EXPECT_EQ(result.errors, "") << word;
  }
  for (const char* word : {"--version", "-V"}) {
    const auto result = Tarnvel({word});
    EXPECT_EQ(result.status, 0) << word;
    EXPECT_EQ(result.output, "tarnvel " TARNVEL_VERSION "\n") << word;
    EXPECT_EQ(result.errors, "") << word;
  }
  // Nothing was created or removed in the directory the runs started in.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST_F(Run, AConfigurationNamedLikeAnOptionIsGivenWithItsDirectory) {
  dir.Write("--HELP", kTypicalConfig);
  dir.Write("NET/NODELIST.123", "Zone,2,z\r\nHost,5,x\r\n");
  const auto result = Tarnvel({"./--help"});
  EXPECT_EQ(result.status, 0) << result.output << result.errors;
  EXPECT_EQ(dir.Read("OUT/ROUTES.LST"), "#2:5/ALL\r\n");
}

}  // namespace
}  // namespace tarnvel
