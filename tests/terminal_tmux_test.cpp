// The progress display on a real terminal: the program runs in a tmux pane,
// and the pane's picture, cursor, terminal modes and the program's exit
// status are read back. Skipped where tmux is not installed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tarnvel {
namespace {

namespace fs = std::filesystem;

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  pclose(pipe);
  return out;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A shown cell as capture-pane -e gives it: its character (UTF-8) and its
// foreground as a PC palette number, -1 for the terminal's default.
struct ShownCell {
  std::string character;
  int foreground;
};

int PcColour(int ansi) {
  constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPc[ansi % 8] + (ansi >= 8 ? 8 : 0);
}

// Reads the SGR sequences tmux writes; the colour state runs on from row to
// row as on a terminal.
std::vector<std::vector<ShownCell>> ParseCapture(const std::string& capture) {
  std::vector<std::vector<ShownCell>> rows;
  int foreground = -1;
  for (const std::string& line : Lines(capture)) {
    std::vector<ShownCell>& row = rows.emplace_back();
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        const std::size_t end = line.find_first_of("ABCDEFGHJKSTfmr", i + 2);
        std::vector<int> params;
        std::stringstream list(line.substr(i + 2, end - i - 2));
        for (std::string p; std::getline(list, p, ';');)
          params.push_back(p.empty() ? 0 : std::stoi(p));
        if (params.empty()) params.push_back(0);
        for (std::size_t k = 0; line[end] == 'm' && k < params.size(); ++k) {
          const int p = params[k];
          if (p == 0 || p == 39) foreground = -1;
          if (p >= 30 && p <= 37) foreground = PcColour(p - 30);
          if (p >= 90 && p <= 97) foreground = PcColour(p - 90 + 8);
          if (p == 38 && k + 2 < params.size()) {
            foreground = PcColour(params[k + 2]);
            k += 2;
          }
        }
        i = end + 1;
        continue;
      }
      std::size_t next = i + 1;
      while (next < line.size() && (static_cast<unsigned char>(line[next]) & 0xC0) == 0x80) ++next;
      row.push_back({line.substr(i, next - i), foreground});
      i = next;
    }
  }
  return rows;
}

bool WaitUntil(const std::function<bool()>& condition) {
  for (int tries = 0; tries < 200; ++tries) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return condition();
}

// One command in a fresh tmux server of its own. A wrapper shell records the
// terminal modes before and after, the exit status, and then writes "#"
// where the shell would continue, so the test sees where the cursor was left
// and in which colours. Everything the terminal receives is kept.
//
// With job control the command runs as a job: when it stops, the shell
// records the modes and its status, says so on the screen, and waits for
// Resume() to bring the job back with fg.
class TmuxPane {
 public:
  TmuxPane(const std::string& command, int columns, int rows, bool job_control = false)
      : dir_(fs::temp_directory_path() /
             ("tarnvel-tmux-" + std::to_string(getpid()) + "-" + std::to_string(++count_))),
        tmux_("tmux -u -L " + dir_.filename().string() + " -f " + (dir_ / "tmux.conf").string()) {
    fs::create_directories(dir_);
    const std::string d = dir_.string();
    std::ofstream(dir_ / "tmux.conf") << "set -g status off\n";
    std::ofstream(dir_ / "run.sh") << "echo $$ > " << d << "/pid\nexec " << command << "\n";
    std::ofstream wrap(dir_ / "wrap.sh");
    // The break keys reach the whole foreground group; the wrapper must
    // outlive them without passing an ignored signal on to the command.
    wrap << "trap : INT QUIT\n"
         << "until [ -e " << d << "/go ]; do sleep 0.02; done\n"
         << "stty -g > " << d << "/before\n"
         << "echo '$ tarnvel'\n";
    if (job_control) {
      wrap << "set -m\n"
           << "sh " << d << "/run.sh\n"
           << "echo $? > " << d << "/stop_status\n"
           << "stty -g > " << d << "/stopped\n"
           << "until [ -e " << d << "/resume ]; do sleep 0.02; done\n"
           << "fg >/dev/null\n";
    } else {
      wrap << "sh " << d << "/run.sh\n";
    }
    wrap << "echo $? > " << d << "/status.part\n"
         << "stty -g > " << d << "/after\n"
         << "printf '#'\n"
         << "mv " << d << "/status.part " << d << "/status\n"
         << "exec sleep 600\n";
    wrap.close();
    std::system((tmux_ + " new-session -d -x " + std::to_string(columns) + " -y " +
                 std::to_string(rows) + " 'sh " + d + "/wrap.sh'")
                    .c_str());
    std::system((tmux_ + " pipe-pane -O 'cat > " + d + "/received'").c_str());
    std::ofstream(dir_ / "go");
  }

  ~TmuxPane() {
    std::system((tmux_ + " kill-server 2>/dev/null").c_str());
    fs::remove_all(dir_);
  }

  std::vector<std::string> Text() { return Lines(Output(tmux_ + " capture-pane -p")); }
  std::vector<std::vector<ShownCell>> Cells() {
    return ParseCapture(Output(tmux_ + " capture-pane -p -e"));
  }
  std::string Row(int row) {
    const std::vector<std::string> text = Text();
    return row <= static_cast<int>(text.size()) ? text[row - 1] : "";
  }
  // Row, column and visibility of the cursor, counted from 1.
  std::string Cursor() {
    return Output(tmux_ + " display -p '#{cursor_y} #{cursor_x} #{cursor_flag}'");
  }

  bool WaitForText(const std::string& text) {
    return WaitUntil([&] {
      for (const std::string& line : Text()) {
        if (line.find(text) != std::string::npos) return true;
      }
      return false;
    });
  }
  // The exit status, once the command has ended and the shell has continued.
  int Status() {
    if (!WaitUntil([&] { return fs::exists(dir_ / "status"); }) || !WaitForText("#")) return -1;
    return std::stoi(ReadFile(dir_ / "status"));
  }
  bool Ended() { return fs::exists(dir_ / "status.part") || fs::exists(dir_ / "status"); }
  bool ModesRestored() { return ReadFile(dir_ / "before") == ReadFile(dir_ / "after"); }
  // The bytes the terminal has received so far.
  std::string Received() { return ReadFile(dir_ / "received"); }
  // The scrolling region, rows counted from 0.
  std::string ScrollRegion() {
    return Output(tmux_ + " display -p '#{scroll_region_upper} #{scroll_region_lower}'");
  }
  // With job control: the status the job stopped with, and whether the
  // modes were the shell's again then.
  int StopStatus() {
    if (!WaitUntil([&] { return !ReadFile(dir_ / "stop_status").empty(); })) return -1;
    return std::stoi(ReadFile(dir_ / "stop_status"));
  }
  bool ModesRestoredWhenStopped() {
    return WaitUntil([&] { return !ReadFile(dir_ / "stopped").empty(); }) &&
           ReadFile(dir_ / "before") == ReadFile(dir_ / "stopped");
  }
  void Resume() { std::ofstream(dir_ / "resume"); }
  void SendKey(const std::string& key) { std::system((tmux_ + " send-keys " + key).c_str()); }
  void Signal(int number) {
    WaitUntil([&] { return !ReadFile(dir_ / "pid").empty(); });
    kill(std::stoi(ReadFile(dir_ / "pid")), number);
  }

 private:
  static inline int count_ = 0;
  fs::path dir_;
  std::string tmux_;
};

void AfterKeyPause() { std::this_thread::sleep_for(std::chrono::milliseconds(400)); }

std::string Demo(const std::string& scenario) {
  return std::string(TARNVEL_DISPLAY_DEMO) + " " + scenario;
}

class TerminalTest : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux not installed";
  }
};

// The picture a run leaves, at the standard size and at another one. The
// cell after the cursor shows where the shell continues, in its own colours.
void ExpectPicture(TmuxPane& pane, int rows) {
  ASSERT_EQ(pane.Status(), 0);
  const std::vector<std::string> text = pane.Text();
  ASSERT_EQ(static_cast<int>(text.size()), rows);
  const std::vector<std::string> expected = {"Processing Example Net Nodelist File...",
                                             "",
                                             "Found Zone :  2::",
                                             "Found Host :  2:5\\",
                                             "",
                                             "",
                                             "",
                                             "Processing Completed!",
                                             "#"};
  for (int row = 1; row <= rows; ++row) {
    EXPECT_EQ(text[row - 1], row <= 9 ? expected[row - 1] : "") << "row " << row;
  }
  const auto cells = pane.Cells();
  EXPECT_EQ(cells[0][0].foreground, 11);
  EXPECT_EQ(cells[2][0].foreground, 12);
  EXPECT_EQ(cells[2][14].foreground, 15);
  EXPECT_EQ(cells[3][12].foreground, 12);
  EXPECT_EQ(cells[3][16].foreground, 15);
  EXPECT_EQ(cells[7][20].foreground, 10);
  EXPECT_EQ(cells[8][0].foreground, -1);
  EXPECT_EQ(pane.Cursor(), "8 1 1\n");
  EXPECT_TRUE(pane.ModesRestored());
}

void ExpectRunPicture(const std::string& command, int columns, int rows) {
  TmuxPane pane(command, columns, rows);
  ExpectPicture(pane, rows);
}

TEST_F(TerminalTest, RunPictureAtStandardSize) { ExpectRunPicture(Demo("run"), 80, 25); }

TEST_F(TerminalTest, RunPictureAtOtherSize) { ExpectRunPicture(Demo("run"), 100, 40); }

// The real program on real files, in a scratch directory of its own.
class WholeRunTerminalTest : public TerminalTest {
 protected:
  WholeRunTerminalTest() {
    char name[] = "/tmp/TNXXXXXX";
    dir_ = mkdtemp(name);
    std::ofstream(dir_ / "NODES.CFG") << "Example Net\r\nnodelist\r\nall\r\nroutes.lst\r\n";
  }
  ~WholeRunTerminalTest() override { fs::remove_all(dir_); }
  void Nodelist(const std::string& bytes) { std::ofstream(dir_ / "NODELIST.123") << bytes; }
  std::string Tarnvel() { return "env -C " + dir_.string() + " " + TARNVEL_BINARY + " nodes.cfg"; }
  fs::path dir_;
};

TEST_F(WholeRunTerminalTest, RunPictureWithZoneAndHostValues) {
  Nodelist("Zone,10,a\r\nHost,100,b\r\nZone,2,c\r\nHost,5,d\r\n");
  ExpectRunPicture(Tarnvel(), 80, 25);
  ExpectRunPicture(Tarnvel(), 100, 40);
}

TEST_F(WholeRunTerminalTest, MissingNodelistIsReportedOnTheClearedScreen) {
  TmuxPane pane(Tarnvel(), 80, 25);
  ASSERT_TRUE(pane.WaitForText("Press any key to return to system"));
  EXPECT_EQ(pane.Row(1), "");
  EXPECT_TRUE(pane.Row(2).starts_with("File not found in module TARNVEL  at address "));
  EXPECT_EQ(pane.Row(4), "Press any key to return to system");
  AfterKeyPause();
  pane.SendKey("x");
  EXPECT_EQ(pane.Status(), 255);
  EXPECT_TRUE(pane.ModesRestored());
}

// A terminal that reports a size no screen can have (stty can set any) is
// drawn on as 80 by 25, which the pane is.
TEST_F(WholeRunTerminalTest, ImpossibleTerminalSizeKeepsThePicture) {
  Nodelist("Zone,10,a\r\nHost,100,b\r\nZone,2,c\r\nHost,5,d\r\n");
  ExpectRunPicture("sh -c 'stty rows 65535 cols 65535; exec " + Tarnvel() + "'", 80, 25);
}

// With TERM unset, empty or dumb the terminal gets the plain lines of the
// transcript and not one escape byte; the key prompt still works.
TEST_F(WholeRunTerminalTest, DumbTerminalShowsPlainLines) {
  Nodelist("Zone,10,a\r\nHost,100,b\r\n");
  const std::vector<std::string> expected = {"$ tarnvel",
                                             "Processing Example Net Nodelist File...",
                                             "",
                                             "Found Zone :",
                                             "10:",
                                             "Found Host :",
                                             "",
                                             "10:100\\",
                                             "Processing Completed!",
                                             "#"};
  for (const std::string term : {"env -u TERM", "env TERM=", "env TERM=dumb"}) {
    TmuxPane pane(term + " " + Tarnvel(), 80, 25);
    ASSERT_EQ(pane.Status(), 0) << term;
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(pane.Row(row), row <= 10 ? expected[row - 1] : "") << term << ", row " << row;
    }
    EXPECT_EQ(pane.Received().find('\x1b'), std::string::npos) << term;
    EXPECT_TRUE(pane.ModesRestored()) << term;
  }
}

TEST_F(WholeRunTerminalTest, DumbTerminalReportAndKeyPrompt) {
  TmuxPane pane("env TERM=dumb " + Tarnvel(), 80, 25);
  ASSERT_TRUE(pane.WaitForText("Press any key to return to system"));
  EXPECT_EQ(pane.Row(2), "");
  EXPECT_TRUE(pane.Row(3).starts_with("File not found in module TARNVEL  at address "));
  EXPECT_EQ(pane.Row(4), "");
  EXPECT_EQ(pane.Row(5), "Press any key to return to system");
  AfterKeyPause();
  EXPECT_FALSE(pane.Ended());
  pane.SendKey("x");
  EXPECT_EQ(pane.Status(), 255);
  // The diagnostic, 96 characters, wraps once; then the shell's prompt.
  EXPECT_TRUE(pane.Row(6).starts_with("tarnvel: opening the nodelist: ")) << pane.Row(6);
  EXPECT_TRUE(pane.Row(7).ends_with(": File not found")) << pane.Row(7);
  EXPECT_EQ(pane.Row(8), "#");
  EXPECT_EQ(pane.Received().find('\x1b'), std::string::npos);
  EXPECT_TRUE(pane.ModesRestored());
}

// Keys typed during the run, the break keys included, neither appear nor
// end it; the modes are the shell's again afterwards.
TEST_F(TerminalTest, KeysTypedDuringRunNeitherShowNorStopIt) {
  TmuxPane pane(Demo("pause"), 80, 25);
  ASSERT_TRUE(pane.WaitForText("Found Host :  2:5\\"));
  pane.SendKey("C-c x y z C-\\\\");
  AfterKeyPause();
  EXPECT_EQ(pane.Row(4), "Found Host :  2:5\\");
  EXPECT_FALSE(pane.Ended());
  pane.Signal(SIGUSR1);
  ExpectPicture(pane, 25);
}

// Ctrl-Z gives the shell its terminal back (modes, cursor); fg takes it
// again and paints the picture afresh over what the shell wrote.
TEST_F(TerminalTest, CtrlZAndFg) {
  TmuxPane pane(Demo("pause"), 80, 25, /*job_control=*/true);
  ASSERT_TRUE(pane.WaitForText("Found Host :  2:5\\"));
  pane.SendKey("C-z");
  EXPECT_EQ(pane.StopStatus(), 128 + SIGTSTP);
  EXPECT_TRUE(pane.ModesRestoredWhenStopped());
  EXPECT_TRUE(pane.Cursor().ends_with(" 1\n"));
  EXPECT_TRUE(pane.WaitForText("Stopped"));
  pane.Resume();
  ExpectPicture(pane, 25);
}

// A terminating signal while the painter has a scrolling region set leaves
// the shell none.
TEST_F(TerminalTest, TerminateResetsScrollingRegion) {
  TmuxPane pane(Demo("region"), 80, 25);
  ASSERT_TRUE(WaitUntil([&] { return pane.ScrollRegion() == "2 9\n"; }));
  pane.Signal(SIGTERM);
  EXPECT_EQ(pane.Status(), 128 + SIGTERM);
  EXPECT_EQ(pane.ScrollRegion(), "0 24\n");
  EXPECT_TRUE(pane.Cursor().ends_with(" 1\n"));
}

TEST_F(TerminalTest, PrintWindowScrollsAboveLastRow) {
  TmuxPane pane(Demo("scroll"), 80, 25);
  ASSERT_EQ(pane.Status(), 0);
  const std::vector<std::string> text = pane.Text();
  ASSERT_EQ(text.size(), 25u);
  for (int row = 1; row <= 22; ++row) {
    EXPECT_EQ(text[row - 1], "line " + std::to_string(row + 8)) << "row " << row;
  }
  EXPECT_EQ(text[22], "");
  EXPECT_EQ(text[23], "#");
  EXPECT_EQ(text[24], "bottom");
}

TEST_F(TerminalTest, FailureAfterClearWaitsForKey) {
  TmuxPane pane(Demo("fail-after-clear"), 80, 25);
  ASSERT_TRUE(pane.WaitForText("Press any key to return to system"));
  EXPECT_EQ(pane.Row(1), "");
  EXPECT_TRUE(pane.Row(2).starts_with("File not found in module TARNVEL  at address "))
      << pane.Row(2);
  EXPECT_EQ(pane.Row(3), "");
  EXPECT_EQ(pane.Row(4), "Press any key to return to system");
  // Keys typed before the prompt's pause are discarded; wait it out.
  AfterKeyPause();
  EXPECT_FALSE(pane.Ended());
  EXPECT_TRUE(pane.Cursor().ends_with(" 0\n"));
  pane.SendKey("Up");
  EXPECT_EQ(pane.Status(), 255);
  // The diagnostic on standard error comes last, below the prompt.
  EXPECT_EQ(pane.Row(5), "tarnvel: clearing the screen: File not found");
  EXPECT_EQ(pane.Row(6), "#");
  EXPECT_EQ(pane.Cells()[4][0].foreground, -1);
  EXPECT_TRUE(pane.ModesRestored());
}

TEST_F(TerminalTest, FailureBeforeClearGoesBelowCommandLine) {
  TmuxPane pane(Demo("fail-before"), 80, 25);
  ASSERT_TRUE(pane.WaitForText("Press any key to return to system"));
  EXPECT_EQ(pane.Row(1), "$ tarnvel");
  EXPECT_EQ(pane.Row(2), "");
  EXPECT_TRUE(pane.Row(3).starts_with("Bad file name or number in module TARNVEL  at address "));
  EXPECT_EQ(pane.Row(4), "");
  EXPECT_EQ(pane.Row(5), "Press any key to return to system");
  AfterKeyPause();
  pane.SendKey("x");
  EXPECT_EQ(pane.Status(), 255);
  EXPECT_EQ(pane.Row(6), "tarnvel: Bad file name or number");
  EXPECT_EQ(pane.Row(7), "#");
  EXPECT_TRUE(pane.ModesRestored());
}

TEST_F(TerminalTest, TerminateDuringRunPutsTerminalBack) {
  TmuxPane pane(Demo("wait"), 80, 25);
  ASSERT_TRUE(pane.WaitForText("Found Host :  2:5\\"));
  pane.Signal(SIGTERM);
  EXPECT_EQ(pane.Status(), 128 + SIGTERM);
  EXPECT_TRUE(pane.Cursor().ends_with(" 1\n"));
  EXPECT_TRUE(pane.ModesRestored());
}

TEST_F(TerminalTest, TerminateInKeyPromptRestoresModes) {
  TmuxPane pane(Demo("fail-after-clear"), 80, 25);
  ASSERT_TRUE(pane.WaitForText("Press any key to return to system"));
  AfterKeyPause();
  pane.Signal(SIGHUP);
  EXPECT_EQ(pane.Status(), 128 + SIGHUP);
  EXPECT_TRUE(pane.Cursor().ends_with(" 1\n"));
  EXPECT_TRUE(pane.ModesRestored());
}

}  // namespace
}  // namespace tarnvel
