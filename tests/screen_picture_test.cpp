// The picture of the screen in the README, doc/screen.svg, shows what the
// program paints: drawn anew from the screen model of a run over examples/ it
// is the committed image byte for byte.

#include <gtest/gtest.h>

#include <string>

#include "tests/tmux_capture.h"
#include "tools/screen_picture.h"

namespace tarnvel {
namespace {

const std::string kExamples = TARNVEL_SOURCE_DIR "/examples";

using testing::ReadFile;

TEST(ScreenPicture, TheCommittedImageIsTheOneTheScreenModelGives) {
  const std::string svg = Svg(PictureOf(FinalScreen(kExamples)));
  EXPECT_TRUE(ReadFile(TARNVEL_SOURCE_DIR "/doc/screen.svg") == svg)
      << "doc/screen.svg is not what the program paints now; draw it anew with\n"
         "  build/tools/screen_svg examples > doc/screen.svg\n"
         "It should be:\n"
      << svg;
}

}  // namespace
}  // namespace tarnvel
