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

#include "tests/run_support.h"
#include "tests/tmux_capture.h"

namespace tarnvel {
namespace {

namespace fs = std::filesystem;

using testing::CommandOutput;
using testing::Lines;
using testing::ReadFile;

// A shown cell: its character (UTF-8) and its foreground as a PC palette
// number, -1 for the terminal's default.
struct ShownCell {
  std::string character;
  int foreground;
};

int PcColour(int ansi) {
  constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPc[ansi % 8] + (ansi >= 8 ? 8 : 0);
}

bool WaitUntil(const std::function<bool()>& condition) {
  for (int tries = 0; tries < 200; ++tries) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return condition();
}

// How the wrapper shell runs the command.
enum class Job {
  // A plain command of the shell.
  kCommand,
  // A job; once it stops, Resume() brings it back with fg.
  kStopThenFg,
  // A job; once it stops, Resume() continues it with bg, and Front() then
  // brings it back with fg.
  kStopThenBgThenFg,
  // A job started with &; Front() brings it to the foreground with fg.
  kBackgroundThenFg,
  // Started with & in a process group of its own; Front() makes that group
  // the terminal's foreground without continuing it, as no shell does.
  kBackgroundThenFront,
};

// One command in a fresh tmux server of its own, on a socket of its own in a
// scratch directory, so that the server and its socket go with the pane. A
// wrapper shell records the terminal modes before and after, the exit
// status, and then writes "#" where the shell would continue, so the test
// sees where the cursor was left and in which colours. Everything the
// terminal receives is kept.
//
// As a job (see Job) that stops, the shell records the modes and its
// status, says so on the screen, and waits to bring it back.
class TmuxPane {
 public:
  TmuxPane(const std::string& command, int columns, int rows, Job job = Job::kCommand)
      : tmux_("tmux -u -S " + (dir_ / "sock").string() + " -f " + (dir_ / "tmux.conf").string()) {
    const std::string d = dir_.string();
    std::ofstream(dir_ / "tmux.conf") << "set -g status off\n";
    std::ofstream(dir_ / "run.sh") << "echo $$ > " << d << "/pid\nexec " << command << "\n";
    std::ofstream wrap(dir_ / "wrap.sh");
    const std::string run = "sh " + d + "/run.sh";
    const auto wait_for = [&](const char* file) {
      return "until [ -e " + d + "/" + file + " ]; do sleep 0.02; done\n";
    };
    const std::string stopped = "echo $? > " + d + "/stop_status\nstty -g > " + d + "/stopped\n";
    // The break keys reach the whole foreground group; the wrapper must
    // outlive them without passing an ignored signal on to the command.
    wrap << "trap : INT QUIT\n"
         << wait_for("go") << "stty -g > " << d << "/before\n"
         << "echo '$ tarnvel'\n";
    switch (job) {
      case Job::kCommand:
        wrap << run << "\n";
        break;
      case Job::kStopThenFg:
        wrap << "set -m\n" << run << "\n" << stopped << wait_for("resume") << "fg >/dev/null\n";
        break;
      case Job::kStopThenBgThenFg:
        wrap << "set -m\n"
             << run << "\n"
             << stopped << wait_for("resume") << "bg >/dev/null\n"
             << wait_for("front") << "fg >/dev/null\n";
        break;
      case Job::kBackgroundThenFg:
        wrap << "set -m\n" << run << " &\n" << wait_for("front") << "fg >/dev/null\n";
        break;
      case Job::kBackgroundThenFront:
        // Without job control a command started with & would read /dev/null.
        wrap << "perl -e 'setpgrp(0, 0); exec @ARGV' " << run << " </dev/tty &\n"
             << "job=$!\n"
             << wait_for("front") << "perl -MPOSIX -e 'tcsetpgrp(0, $ARGV[0])' $job\n"
             << "wait $job\n";
        break;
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

  // Also when a case fails: the server goes, and its socket with the
  // scratch directory.
  ~TmuxPane() { std::system((tmux_ + " kill-server 2>/dev/null").c_str()); }

  std::string Socket() { return CommandOutput(tmux_ + " display -p '#{socket_path}'"); }
  int ServerPid() { return std::stoi(CommandOutput(tmux_ + " display -p '#{pid}'")); }

  std::vector<std::string> Text() { return Lines(CommandOutput(tmux_ + " capture-pane -p")); }
  std::vector<std::vector<ShownCell>> Cells() {
    std::vector<std::vector<ShownCell>> rows;
    for (const auto& captured :
         testing::ParseCapture(CommandOutput(tmux_ + " capture-pane -p -e"))) {
      std::vector<ShownCell>& row = rows.emplace_back();
      for (const testing::CapturedCell& cell : captured) {
        row.push_back({cell.character, cell.foreground < 0 ? -1 : PcColour(cell.foreground)});
      }
    }
    return rows;
  }
  std::string Row(int row) {
    const std::vector<std::string> text = Text();
    return row <= static_cast<int>(text.size()) ? text[row - 1] : "";
  }
  // Row, column and visibility of the cursor, counted from 1.
  std::string Cursor() {
    return CommandOutput(tmux_ + " display -p '#{cursor_y} #{cursor_x} #{cursor_flag}'");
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
    return CommandOutput(tmux_ + " display -p '#{scroll_region_upper} #{scroll_region_lower}'");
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
  void Front() { std::ofstream(dir_ / "front"); }
  // Whether echo is on now in the pane's terminal, as another process sees
  // it.
  bool Echoes() {
    const std::string tty = CommandOutput(tmux_ + " display -p '#{pane_tty}'");
    return CommandOutput("stty -a -F " + tty.substr(0, tty.find('\n'))).find(" -echo ") ==
           std::string::npos;
  }
  // The command's state letter in /proc: R or S while it runs, T when stopped.
  char State() {
    const std::string fields = StatFields();
    return fields.empty() ? '?' : fields[0];
  }
  // Whether the command's process group is the terminal's foreground one.
  bool InForeground() {
    std::stringstream fields(StatFields());
    std::vector<std::string> values;
    for (std::string field; fields >> field;) values.push_back(field);
    // From the state on: state, ppid, pgrp, session, tty, tpgid.
    return values.size() > 5 && values[2] == values[5];
  }
  std::string Title() { return CommandOutput(tmux_ + " display -p '#{pane_title}'"); }
  void SendKey(const std::string& key) { std::system((tmux_ + " send-keys " + key).c_str()); }
  void Signal(int number) {
    WaitUntil([&] { return !ReadFile(dir_ / "pid").empty(); });
    kill(std::stoi(ReadFile(dir_ / "pid")), number);
  }

 private:
  // The fields of /proc/<pid>/stat after the command's name, from its state
  // on.
  std::string StatFields() {
    WaitUntil([&] { return !ReadFile(dir_ / "pid").empty(); });
    const std::string pid = std::to_string(std::stoi(ReadFile(dir_ / "pid")));
    const std::string stat = ReadFile("/proc/" + pid + "/stat");
    const std::size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? "" : stat.substr(end + 2);
  }

  testing::ScratchDirectory scratch_;
  fs::path dir_ = scratch_.path();
  std::string tmux_;
};

void AfterKeyPause() { std::this_thread::sleep_for(std::chrono::milliseconds(400)); }

// Keys typed now neither appear nor end the run.
void ExpectKeysNotShown(TmuxPane& pane) {
  pane.SendKey("x y z");
  AfterKeyPause();
  for (const std::string& line : pane.Text())
    EXPECT_EQ(line.find("xyz"), std::string::npos) << line;
  EXPECT_FALSE(pane.Ended());
}

std::string Demo(const std::string& scenario) {
  return std::string(TARNVEL_DISPLAY_DEMO) + " " + scenario;
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux not installed";
  }
};

// A pane's tmux server ends with the pane, and leaves no socket behind.
TEST_F(TerminalTest, PaneLeavesNoServerOrSocket) {
  std::string socket;
  int server = 0;
  {
    TmuxPane pane("true", 80, 25);
    ASSERT_EQ(pane.Status(), 0);
    socket = pane.Socket();
    server = pane.ServerPid();
    socket.erase(socket.find('\n'));
    ASSERT_TRUE(fs::exists(socket)) << socket;
  }
  EXPECT_FALSE(fs::exists(socket)) << socket;
  EXPECT_TRUE(WaitUntil([&] { return kill(server, 0) != 0; })) << "server " << server;
}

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
  // The blanks between label and value keep the terminal's own colours, as
  // the clear left them, also after a repaint.
  EXPECT_EQ(cells[2][13].foreground, -1);
  EXPECT_EQ(cells[3][13].foreground, -1);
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
  WholeRunTerminalTest() { std::ofstream(dir_ / "NODES.CFG") << testing::kOneFolderConfig; }
  void Nodelist(const std::string& bytes) { std::ofstream(dir_ / "NODELIST.123") << bytes; }
  std::string Tarnvel() { return "env -C " + dir_.string() + " " + TARNVEL_BINARY + " nodes.cfg"; }
  testing::ScratchDirectory scratch_;
  fs::path dir_ = scratch_.path();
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
  // The diagnostic wraps over a few rows; then the shell's prompt.
  std::string diagnostic;
  int row = 6;
  for (; row < 12 && pane.Row(row) != "#"; ++row) diagnostic += pane.Row(row);
  EXPECT_TRUE(diagnostic.starts_with("tarnvel: opening the nodelist: ")) << diagnostic;
  EXPECT_NE(diagnostic.find(": File not found; the search for NODELIST.* in "), std::string::npos)
      << diagnostic;
  EXPECT_EQ(pane.Row(row), "#");
  EXPECT_EQ(pane.Received().find('\x1b'), std::string::npos);
  EXPECT_TRUE(pane.ModesRestored());
}

// Bytes of the configuration and the nodelist reach a dumb terminal as the
// painted screen shows them, never as control sequences: no window title is
// set, no line deleted. Redirected, the transcript keeps them as they are.
TEST_F(WholeRunTerminalTest, DumbTerminalShowsControlBytesAsGlyphs) {
  std::ofstream(dir_ / "NODES.CFG") << "Evil\x1b]2;PWNED\aNet\r\nnodelist\r\nall\r\nroutes.lst\r\n";
  Nodelist("Zone,10,a\r\nHost,1\x1b[1M\x01\x7f,b\r\n");
  TmuxPane pane("env TERM=dumb " + Tarnvel(), 80, 25);
  ASSERT_EQ(pane.Status(), 0);
  const std::vector<std::string> expected = {"$ tarnvel",
                                             "Processing Evil\u2190]2;PWNEDNet Nodelist File...",
                                             "",
                                             "Found Zone :",
                                             "10:",
                                             "Found Host :",
                                             "",
                                             "10:1\u2190[1M\u263a\u2302\\",
                                             "Processing Completed!",
                                             "#"};
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(pane.Row(row), row <= 10 ? expected[row - 1] : "") << "row " << row;
  }
  EXPECT_NE(pane.Title(), "PWNED\n");
  EXPECT_EQ(pane.Received().find('\x1b'), std::string::npos);

  TmuxPane redirected("env TERM=dumb " + Tarnvel() + " >" + (dir_ / "out").string(), 80, 25);
  ASSERT_EQ(redirected.Status(), 0);
  const std::string transcript = ReadFile(dir_ / "out");
  EXPECT_NE(transcript.find("Processing Evil\x1b]2;PWNED\aNet Nodelist File...\r\n"),
            std::string::npos);
  EXPECT_NE(transcript.find("10:1\x1b[1M\x01\x7f\\\r\n"), std::string::npos);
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
  TmuxPane pane(Demo("pause"), 80, 25, Job::kStopThenFg);
  ASSERT_TRUE(pane.WaitForText("Found Host :  2:5\\"));
  pane.SendKey("C-z");
  EXPECT_EQ(pane.StopStatus(), 128 + SIGTSTP);
  EXPECT_TRUE(pane.ModesRestoredWhenStopped());
  EXPECT_TRUE(pane.Cursor().ends_with(" 1\n"));
  EXPECT_TRUE(pane.WaitForText("Stopped"));
  pane.Resume();
  ExpectPicture(pane, 25);
}

// Brought to the foreground with fg, the demo takes the terminal again:
// typed keys do not show, and its last two steps paint the whole picture.
void ExpectTerminalTakenAtFg(TmuxPane& pane) {
  pane.Front();
  EXPECT_TRUE(WaitUntil([&] { return !pane.Echoes(); }));
  ExpectKeysNotShown(pane);
  pane.Signal(SIGUSR1);
  ASSERT_TRUE(pane.WaitForText("Processing Completed!"));
  pane.Signal(SIGUSR1);
  ExpectPicture(pane, 25);
}

// Continued in the background (bg), the program leaves the terminal to the
// shell; brought to the foreground (fg), it takes it again: typed keys do
// not show, and the next step paints the picture afresh.
TEST_F(TerminalTest, CtrlZBgAndFgTakeTheTerminalAgain) {
  TmuxPane pane(Demo("hold"), 80, 25, Job::kStopThenBgThenFg);
  ASSERT_TRUE(pane.WaitForText("Found Host :  2:5\\"));
  pane.SendKey("C-z");
  EXPECT_EQ(pane.StopStatus(), 128 + SIGTSTP);
  pane.Resume();
  EXPECT_TRUE(WaitUntil([&] { return pane.State() != 'T'; }));
  EXPECT_TRUE(pane.Echoes());
  ExpectTerminalTakenAtFg(pane);
}

// Started with & and then brought to the foreground with fg.
TEST_F(TerminalTest, StartedInBackgroundTakesTheTerminalAtFg) {
  TmuxPane pane(Demo("hold"), 80, 25, Job::kBackgroundThenFg);
  ASSERT_TRUE(pane.WaitForText("Found Host :  2:5\\"));
  EXPECT_TRUE(pane.Echoes());
  ExpectTerminalTakenAtFg(pane);
}

// Made the foreground job without a continue, the program takes the
// terminal at the first display step that finds it there.
TEST_F(TerminalTest, BroughtToForegroundWithoutContinueTakesTheTerminalAtNextStep) {
  TmuxPane pane(Demo("hold"), 80, 25, Job::kBackgroundThenFront);
  ASSERT_TRUE(pane.WaitForText("Found Host :  2:5\\"));
  pane.Front();
  ASSERT_TRUE(WaitUntil([&] { return pane.InForeground(); }));
  EXPECT_TRUE(pane.Echoes());
  pane.Signal(SIGUSR1);
  ASSERT_TRUE(pane.WaitForText("Processing Completed!"));
  EXPECT_TRUE(WaitUntil([&] { return !pane.Echoes(); }));
  pane.Signal(SIGUSR1);
  ExpectPicture(pane, 25);
}

// A failed run in the background neither touches the terminal nor gets
// stopped for it at its key prompt: it waits to be brought to the
// foreground, and there one key ends it.
TEST_F(TerminalTest, KeyPromptInBackgroundWaitsForTheForeground) {
  TmuxPane pane(Demo("fail-after-clear"), 80, 25, Job::kBackgroundThenFg);
  ASSERT_TRUE(pane.WaitForText("Press any key to return to system"));
  AfterKeyPause();
  EXPECT_NE(pane.State(), 'T');
  EXPECT_TRUE(pane.Echoes());
  pane.Front();
  EXPECT_TRUE(WaitUntil([&] { return !pane.Echoes(); }));
  AfterKeyPause();
  EXPECT_FALSE(pane.Ended());
  pane.SendKey("x");
  EXPECT_EQ(pane.Status(), 255);
  EXPECT_TRUE(pane.Row(2).starts_with("File not found in module TARNVEL  at address "));
  EXPECT_EQ(pane.Row(4), "Press any key to return to system");
  EXPECT_EQ(pane.Row(5), "tarnvel: clearing the screen: File not found");
  EXPECT_EQ(pane.Row(6), "#");
  EXPECT_TRUE(pane.ModesRestored());
}

// A signal that ends the program while the terminal holds its output
// (Ctrl-S) still ends it: the handler does not wait for ever to put the
// terminal back.
TEST_F(TerminalTest, EndingSignalWhileOutputIsHeldStillEnds) {
  TmuxPane pane(Demo("wait"), 80, 25);
  ASSERT_TRUE(pane.WaitForText("Found Host :  2:5\\"));
  pane.SendKey("C-s");
  AfterKeyPause();
  pane.Signal(SIGTERM);
  // The shell's "Terminated" waits for the output too.
  EXPECT_TRUE(WaitUntil([&] { return pane.State() == 'Z' || pane.State() == '?'; }));
  pane.SendKey("C-q");
  EXPECT_EQ(pane.Status(), 128 + SIGTERM);
  EXPECT_TRUE(pane.ModesRestored());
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

// The shell goes on in column 1 of the row below the picture: its word for
// the signal does not stick to the host value.
TEST_F(TerminalTest, TerminateDuringRunPutsTerminalBack) {
  for (const auto& [signal, word] :
       {std::pair{SIGTERM, "Terminated"}, std::pair{SIGHUP, "Hangup"}}) {
    TmuxPane pane(Demo("wait"), 80, 25);
    ASSERT_TRUE(pane.WaitForText("Found Host :  2:5\\"));
    pane.Signal(signal);
    EXPECT_EQ(pane.Status(), 128 + signal);
    EXPECT_EQ(pane.Row(4), "Found Host :  2:5\\") << word;
    EXPECT_EQ(pane.Row(5), word);
    EXPECT_EQ(pane.Row(6), "#") << word;
    EXPECT_EQ(pane.Cursor(), "5 1 1\n") << word;
    EXPECT_TRUE(pane.ModesRestored()) << word;
  }
}

// Ended at the key prompt, a failed run still leaves its line on standard
// error, below the prompt, painted or plain.
TEST_F(TerminalTest, TerminateInKeyPromptRestoresModes) {
  struct PromptCase {
    const char* scenario;
    int signal;
    const char* word;
    int prompt_row;
    const char* line;
  };
  const PromptCase cases[] = {
      {"fail-after-clear", SIGHUP, "Hangup", 4, "tarnvel: clearing the screen: File not found"},
      {"fail-after-clear", SIGTERM, "Terminated", 4,
       "tarnvel: clearing the screen: File not found"},
      {"fail-before", SIGTERM, "Terminated", 5, "tarnvel: Bad file name or number"},
  };
  for (const PromptCase& prompt : cases) {
    TmuxPane pane(Demo(prompt.scenario), 80, 25);
    ASSERT_TRUE(pane.WaitForText("Press any key to return to system"));
    AfterKeyPause();
    pane.Signal(prompt.signal);
    EXPECT_EQ(pane.Status(), 128 + prompt.signal) << prompt.scenario;
    EXPECT_EQ(pane.Row(prompt.prompt_row), "Press any key to return to system") << prompt.scenario;
    EXPECT_EQ(pane.Row(prompt.prompt_row + 1), prompt.line) << prompt.scenario;
    EXPECT_EQ(pane.Row(prompt.prompt_row + 2), prompt.word) << prompt.scenario;
    EXPECT_EQ(pane.Row(prompt.prompt_row + 3), "#") << prompt.scenario;
    EXPECT_TRUE(pane.Cursor().ends_with(" 1\n")) << prompt.scenario;
    EXPECT_TRUE(pane.ModesRestored()) << prompt.scenario;
  }
}

}  // namespace
}  // namespace tarnvel
