// The real program on a terminal, a tmux pane of 80 by 25, shows the
// characters of the cells of the screen's picture (doc/screen.svg) in its
// colours.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_support.h"
#include "tests/tmux_capture.h"
#include "tools/screen_picture.h"

namespace tarnvel {
namespace {

namespace fs = std::filesystem;

const std::string kExamples = TARNVEL_SOURCE_DIR "/examples";

using testing::CommandOutput;
using testing::Lines;
using testing::ReadFile;

// What the Linux console shows for the ANSI colours 0..7 and their bright
// forms 8..15, the colours the image is drawn in.
constexpr const char* kConsoleColour[16] = {
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff"};

std::string ConsoleColour(int ansi) {
  if (ansi < 0) return "default";
  return ansi < 16 ? kConsoleColour[ansi] : "colour " + std::to_string(ansi);
}

// The cells of a capture-pane -e in the image's terms.
Picture ParseCapture(const std::string& capture) {
  Picture rows;
  for (const auto& captured : testing::ParseCapture(capture)) {
    std::vector<PictureCell>& row = rows.emplace_back();
    for (const testing::CapturedCell& cell : captured) {
      row.push_back(
          {cell.character, ConsoleColour(cell.foreground), ConsoleColour(cell.background)});
    }
  }
  return rows;
}

std::string RowText(const std::vector<PictureCell>& row) {
  std::string text;
  for (const PictureCell& cell : row) text += cell.character;
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The real program run on a copy of examples/ in a tmux pane of 80 by 25, on
// a server of its own; the pane keeps the picture after the program ends.
class ScreenPictureOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux not installed";
    fs::copy(kExamples, dir_ / "EX");
    std::ofstream(dir_ / "tmux.conf") << "set -g status off\n";
    tmux_ = "tmux -u -S " + (dir_ / "sock").string() + " -f " + (dir_ / "tmux.conf").string();
    const std::string run = "cd " + (dir_ / "EX").string() + " && " + TARNVEL_BINARY +
                            " nodes.cfg; echo $? > " + (dir_ / "status").string() +
                            "; exec sleep 600";
    std::system((tmux_ + " new-session -d -x 80 -y 25 '" + run + "'").c_str());
  }
  void TearDown() override {
    if (tmux_.empty()) return;
    std::system((tmux_ + " kill-server 2>/dev/null").c_str());
  }
  // The exit status, once the program has ended.
  int Status() {
    for (int tries = 0; tries < 400 && ReadFile(dir_ / "status").empty(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    const std::string status = ReadFile(dir_ / "status");
    return status.empty() ? -1 : std::stoi(status);
  }
  std::string Capture(const std::string& options) {
    return CommandOutput(tmux_ + " capture-pane -p " + options);
  }

  testing::ScratchDirectory scratch_;
  fs::path dir_ = scratch_.path();
  std::string tmux_;
};

TEST_F(ScreenPictureOnTerminal, TheTerminalShowsTheCellsOfTheImage) {
  ASSERT_EQ(Status(), 0);
  const Picture picture = PictureOf(FinalScreen(kExamples));
  ASSERT_EQ(picture.size(), 25u);
  const std::vector<std::string> text = Lines(Capture(""));
  ASSERT_EQ(text.size(), 25u);
  for (std::size_t row = 0; row < 25; ++row) {
    EXPECT_EQ(text[row], RowText(picture[row])) << "row " << row + 1;
  }
  // tmux leaves out the blanks at the end of a row; every cell it gives has
  // the image's character and background, and a character shown in it the
  // image's foreground.
  const Picture shown = ParseCapture(Capture("-e"));
  ASSERT_EQ(shown.size(), 25u);
  for (std::size_t row = 0; row < 25; ++row) {
    for (std::size_t column = 0; column < shown[row].size() && column < 80; ++column) {
      const PictureCell& seen = shown[row][column];
      const PictureCell& drawn = picture[row][column];
      const std::string where = "row " + std::to_string(row + 1) + ", column " +
                                std::to_string(column + 1) + " (" + seen.character + ")";
      EXPECT_EQ(seen.character, drawn.character) << where;
      EXPECT_EQ(seen.background, drawn.background) << where;
      if (seen.character != " ") {
        EXPECT_EQ(seen.foreground, drawn.foreground) << where;
      }
    }
  }
}

}  // namespace
}  // namespace tarnvel
