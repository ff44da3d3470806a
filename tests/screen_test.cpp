#include "dos/console/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "dos/console/console.h"
#include "dos/run/run_error.h"
#include "dos/run_program.h"
#include "routegen/progress.h"
#include "testing/memory_host.h"
#include "testing/memory_terminal.h"

namespace tarnvel {
namespace {

std::string TrimmedRow(const Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= screen.Columns(); ++column) {
    text += static_cast<char>(screen.At(row, column).character);
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

constexpr RaiseSite kAt{"test"};

// Every row not listed must be blank.
void ExpectRows(const Screen& screen, const std::map<int, std::string>& rows) {
  for (int row = 1; row <= screen.Rows(); ++row) {
    const auto listed = rows.find(row);
    EXPECT_EQ(TrimmedRow(screen, row), listed == rows.end() ? "" : listed->second) << "row " << row;
  }
}

struct ModelCase {
  const char* name;
  std::function<void(Screen&)> act;
  std::map<int, std::string> rows;
  int cursor_row;
  int cursor_column;
};

// A 10 by 5 screen: the print window is rows 1 to 4.
const ModelCase kModelCases[] = {
    {"TextLongerThanRestOfRowStartsOnNewRow",
     [](Screen& s) {
       s.PlaceCursor(1, 5);
       s.PrintLine("abcdefg");
     },
     {{2, "abcdefg"}},
     3,
     1},
    {"TextFillingRestOfRowStaysThere",
     [](Screen& s) {
       s.PlaceCursor(1, 5);
       s.PrintLine("abcdef");
     },
     {{1, "    abcdef"}},
     2,
     1},
    {"LongTextInColumnOneWraps",
     [](Screen& s) { s.PrintLine("0123456789abcde"); },
     {{1, "0123456789"}, {2, "abcde"}},
     3,
     1},
    {"ExactlyWidthLeavesNoEmptyRow",
     [](Screen& s) {
       s.PrintLine("0123456789");
       s.PrintLine("x");
     },
     {{1, "0123456789"}, {2, "x"}},
     3,
     1},
    {"LineFeedPastTheEndMovesOneRow",
     [](Screen& s) { s.PrintLine("0123456789\nx"); },
     {{1, "0123456789"}, {2, "x"}},
     3,
     1},
    {"EmptyTextLeavesEmptyRow",
     [](Screen& s) {
       s.PrintLine("a");
       s.PrintLine("");
       s.PrintLine("b");
     },
     {{1, "a"}, {3, "b"}},
     4,
     1},
    {"ScrollAtWindowEndLeavesLastRowAlone",
     [](Screen& s) {
       for (const char* line : {"r1", "r2", "r3"}) s.PrintLine(line);
       s.PlaceCursor(5, 1);
       s.PrintLine("last");
       s.PrintLine("r4");
       s.PrintLine("r5");
     },
     {{2, "r4"}, {3, "r5"}, {5, "last"}},
     4,
     1},
    {"TabToNextStop", [](Screen& s) { s.PrintLine("a\tb"); }, {{1, "a       b"}}, 2, 1},
    {"TabAtStopWritesAtLeastOneBlank",
     [](Screen& s) {
       s.PlaceCursor(1, 9);
       s.PrintLine("\tx");
     },
     {{2, "        x"}},
     3,
     1},
    {"RightFromLastColumnGoesToNextRow",
     [](Screen& s) {
       s.PlaceCursor(1, 10);
       s.PrintLine("\x1c");
     },
     {},
     3,
     1},
    {"LeftFromFirstColumnGoesToRowAbove",
     [](Screen& s) {
       s.PlaceCursor(2, 1);
       s.PrintLine("\x1dZ");
     },
     {{1, "         Z"}},
     2,
     1},
    {"LeftFromPastTheEndLandsOnLastColumn",
     [](Screen& s) { s.PrintLine("0123456789\x1dZ"); },
     {{1, "012345678Z"}},
     2,
     1},
    {"NothingMovesAboveRowOne", [](Screen& s) { s.PrintLine("\x1e\x1dZ"); }, {{1, "Z"}}, 2, 1},
    {"NothingMovesBelowWindow",
     [](Screen& s) {
       s.PlaceCursor(4, 1);
       s.PrintLine("\x1fZ");
     },
     {{3, "Z"}},
     4,
     1},
    {"HomeAndClearCharacters",
     [](Screen& s) {
       s.PrintLine("old");
       s.PrintLine(
           "ab\x0c"
           "cd\x0bX");
     },
     {{1, "Xd"}},
     2,
     1},
};

// gtest shows a failing case by its name instead of a byte dump.
void PrintTo(const ModelCase& c, std::ostream* out) { *out << c.name; }

class ModelTest : public testing::TestWithParam<ModelCase> {};

TEST_P(ModelTest, Picture) {
  Screen screen(ScreenSize{10, 5});
  GetParam().act(screen);
  ExpectRows(screen, GetParam().rows);
  EXPECT_EQ(screen.CursorRow(), GetParam().cursor_row);
  EXPECT_EQ(screen.CursorColumn(), GetParam().cursor_column);
}

INSTANTIATE_TEST_SUITE_P(Screen, ModelTest, testing::ValuesIn(kModelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenColours, WrittenClearedAndScrolledInCurrentColours) {
  Screen screen(ScreenSize{10, 5});
  screen.SetForeground(20);
  screen.Clear();
  EXPECT_EQ(screen.At(5, 10).attribute, (Attribute{4, 0, true}));
  screen.SetForeground(11);
  screen.PrintLine("a");
  EXPECT_EQ(screen.At(1, 1).attribute, (Attribute{11, 0, false}));
  screen.PlaceCursor(4, 1);
  screen.SetForeground(9);
  screen.PrintLine("");
  EXPECT_EQ(screen.At(4, 3).attribute, (Attribute{9, 0, false}));
  EXPECT_EQ(screen.At(5, 3).attribute, (Attribute{4, 0, true}));
}

// The changes are kept from one ForgetChanges() to the next, whatever kind
// they are, and a forget with nothing to forget leaves the next change
// recorded as any other.
TEST(ScreenChanges, KeptUntilForgottenAndRecordedAgainAfter) {
  const std::function<void(Screen&)> changes[] = {
      [](Screen& s) { s.PrintLine("a"); },
      [](Screen& s) { s.WritePlain("b"); },
      [](Screen& s) { s.Clear(); },
      [](Screen& s) { s.PrintLine("\a"); },
  };
  Screen screen(ScreenSize{10, 5});
  for (const auto& change : changes) {
    screen.PlaceCursor(2, 1);
    screen.SetForeground(3);
    screen.ForgetChanges();
    screen.ForgetChanges();
    EXPECT_TRUE(screen.Events().empty());
    EXPECT_FALSE(screen.RowChanged(2));
    change(screen);
    EXPECT_TRUE(screen.RowChanged(2) || !screen.Events().empty());
    screen.ForgetChanges();
    EXPECT_TRUE(screen.Events().empty());
    for (int row = 1; row <= 5; ++row) EXPECT_FALSE(screen.RowChanged(row)) << "row " << row;
  }
}

TEST(ScreenPlainOutput, KeepsCellColoursWrapsAndScrollsWholeScreen) {
  Screen screen(ScreenSize{10, 5});
  screen.SetForeground(11);
  screen.PrintLine("header");
  screen.WritePlain("abc\r\n");
  EXPECT_EQ(TrimmedRow(screen, 2), "abc");
  EXPECT_EQ(screen.At(1, 1).attribute.foreground, 11);
  EXPECT_EQ(screen.At(2, 1).attribute.foreground, 7);

  screen.PlaceCursor(1, 1);
  screen.WritePlain("PLAIN");
  EXPECT_EQ(TrimmedRow(screen, 1), "PLAINr");
  EXPECT_EQ(screen.At(1, 1).attribute.foreground, 11);

  screen.PlaceCursor(4, 1);
  screen.WritePlain("0123456789abcdefghijkl");
  ExpectRows(screen, {{1, "abc"}, {3, "0123456789"}, {4, "abcdefghij"}, {5, "kl"}});
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorColumn(), 3);
}

// The console operations over a terminal in memory.
class ConsoleTest : public testing::Test {
 protected:
  void Start(WindowSize size = {80, 25}) {
    terminal.size = size;
    screen_.reset();
    run = std::make_unique<RunTime>(host, terminal, terminal, terminal, std::vector<std::string>{});
    screen_ = std::make_unique<ProgressScreen>(*run);
  }

  Console& console() { return run->console; }
  const Screen& RunScreen() { return run->console.screen(); }

  MemoryHost host;
  MemoryTerminal terminal;
  std::unique_ptr<RunTime> run;
  std::unique_ptr<ProgressScreen> screen_;
};

int RaisedNumber(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const RunError& error) {
    return error.number;
  }
  return 0;
}

TEST_F(ConsoleTest, OutOfRangeColourAndPlaceRaiseIllegalFunctionCall) {
  Start();
  EXPECT_EQ(RaisedNumber([&] { console().SetForeground(32, kAt); }), kIllegalFunctionCall);
  EXPECT_EQ(RaisedNumber([&] { console().SetForeground(-1, kAt); }), kIllegalFunctionCall);
  EXPECT_EQ(RaisedNumber([&] { console().SetForeground(31, kAt); }), 0);
  for (const auto& place : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
    EXPECT_EQ(RaisedNumber([&] { console().PlaceCursor(place.first, place.second, kAt); }),
              kIllegalFunctionCall)
        << place.first << "," << place.second;
  }
  EXPECT_EQ(RaisedNumber([&] { console().PlaceCursor(25, 80, kAt); }), 0);
}

TEST_F(ConsoleTest, ProgressPictureOfARun) {
  Start();
  screen_->Start();
  screen_->ShowHeader("Example Net");
  screen_->ShowZone("10");
  screen_->ShowHost("10", "100");
  screen_->ShowZone("2");
  screen_->ShowHost("2", "5");
  screen_->ShowCompletion();

  const Screen& screen = RunScreen();
  ExpectRows(screen, {{1, "Processing Example Net Nodelist File..."},
                      {3, "Found Zone :  2::"},
                      {4, "Found Host :  2:5\\"},
                      {8, "Processing Completed!"}});
  EXPECT_EQ(screen.At(1, 1).attribute.foreground, 11);
  EXPECT_EQ(screen.At(3, 13).attribute.foreground, 12);
  EXPECT_EQ(screen.At(3, 15).attribute.foreground, 15);
  EXPECT_EQ(screen.At(4, 1).attribute.foreground, 12);
  EXPECT_EQ(screen.At(4, 38).attribute.foreground, 15);
  EXPECT_EQ(screen.At(8, 21).attribute.foreground, 10);
  EXPECT_EQ(screen.CursorRow(), 9);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(terminal.stdout_bytes, "");
}

TEST_F(ConsoleTest, LongValuesAndHeader) {
  Start();
  screen_->Start();
  screen_->ShowHeader(std::string(75, 'N'));
  const Screen& screen = RunScreen();
  EXPECT_EQ(TrimmedRow(screen, 2), "NNNNNN Nodelist File...");
  EXPECT_EQ(TrimmedRow(screen, 3), "");
  EXPECT_EQ(screen.CursorRow(), 4);

  // A host value longer than the 24-column field runs on; a shorter one
  // leaves that tail standing.
  screen_->ShowHost("1", std::string(30, '9'));
  screen_->ShowHost("1", "2");
  EXPECT_EQ(TrimmedRow(screen, 4), "Found Host :  1:2\\" + std::string(20, ' ') + "99999999\\");

  // A zone value that does not fit after column 14 starts in column 1 of the
  // row below; so does a host value of that length.
  const std::string zone(66, '3');
  screen_->ShowZone(zone);
  EXPECT_EQ(TrimmedRow(screen, 3), "Found Zone :");
  EXPECT_EQ(TrimmedRow(screen, 4), zone + ":");
  screen_->ShowHost(zone, "2");
  EXPECT_EQ(TrimmedRow(screen, 5), zone + ":2\\");
}

// The display steps of a run with a long header; what reached standard
// output.
std::string TranscriptOfARun(ProgressScreen& screen, Console& console) {
  const std::string network = " Example  Net " + std::string(80, '.');
  screen.Start();
  screen.ShowHeader(network);
  screen.ShowZone("7");
  screen.ShowHost("7", "100");
  screen.ShowCompletion();
  console.WritePlain("\r\nreport\r\n");
  return "Processing " + network +
         " Nodelist File...\r\n"
         "\r\n"
         "Found Zone : \r\n"
         "7:\r\n"
         "Found Host : \r\n"
         "                        \r\n"
         "7:100\\\r\n"
         "Processing Completed!\r\n"
         "\r\nreport\r\n";
}

TEST_F(ConsoleTest, RedirectedTranscript) {
  terminal.stdout_is_console = false;
  Start();
  EXPECT_EQ(terminal.stdout_bytes, TranscriptOfARun(*screen_, console()));
  // The console is still cleared, and shows no text.
  ExpectRows(RunScreen(), {});
  EXPECT_NE(terminal.console_bytes.find("\x1b[2J"), std::string::npos);
}

// A console that cannot place its cursor (TERM dumb) shows the transcript
// as plain lines and gets no control sequence at all.
TEST_F(ConsoleTest, DumbConsoleShowsTheTranscript) {
  for (const bool stdout_is_console : {true, false}) {
    terminal = MemoryTerminal{};
    terminal.addresses_cursor = false;
    terminal.stdout_is_console = stdout_is_console;
    Start();
    EXPECT_EQ(terminal.stdout_bytes, TranscriptOfARun(*screen_, console()));
    console().Restore();
    EXPECT_EQ(terminal.console_bytes, "");
  }
}

// On a console that cannot place its cursor, the glyphs of the painted
// screen stand for every byte but the line ends and the bell.
TEST_F(ConsoleTest, DumbConsoleShowsEveryByteAsAGlyph) {
  terminal.addresses_cursor = false;
  Start();
  console().PrintLine(std::string("a\x1b]0;x\a\x01\x82\0b\tc\rd", 15));
  EXPECT_EQ(terminal.stdout_bytes, "a←]0;x\a☺é b○c\r\nd\r\n");
  EXPECT_EQ(terminal.console_bytes, "");
}

TEST_F(ConsoleTest, RedirectedLineEndsInsideTextAndOtherBytesUnchanged) {
  terminal.stdout_is_console = false;
  terminal.has_console = false;
  Start();
  console().PrintLine(std::string("a\rb\nc\r\n\x1b\a\0", 10));
  EXPECT_EQ(terminal.stdout_bytes, std::string("a\r\nb\r\nc\r\n\r\n\x1b\a\0\r\n", 16));
  EXPECT_EQ(terminal.console_bytes, "");
}

// The redirected line is looked at eight bytes at a time for a byte as low as
// a line end: a CR or an LF is found wherever it stands, in a whole word or
// in the short tail, and the other low bytes (0x0C, 0x0D's neighbours, NUL)
// only send the line to the slower search, which leaves them as they are.
TEST_F(ConsoleTest, RedirectedLineEndIsFoundAtEveryPlace) {
  terminal.stdout_is_console = false;
  terminal.has_console = false;
  Start();
  const char kLow[] = {'\r', '\n', '\x0c', '\x0e', '\0', '\x8d'};
  for (std::size_t length = 1; length <= 17; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const char low : kLow) {
        std::string text(length, 'x');
        text[at] = low;
        const bool ends = low == '\r' || low == '\n';
        const std::string expected =
            ends ? text.substr(0, at) + "\r\n" + text.substr(at + 1) : text;
        terminal.stdout_bytes.clear();
        console().PrintLine(text);
        EXPECT_EQ(terminal.stdout_bytes, expected + "\r\n")
            << "byte " << int(low) << " at " << at << " of " << length;
      }
    }
  }
}

// The bytes of a display step are kept in room that outlives it: a step
// that outgrows the room keeps what it made before, and a shorter step
// after a long one sends its own bytes only, on either kind of transcript.
TEST_F(ConsoleTest, TranscriptStepsSendTheirOwnBytesWhateverCameBefore) {
  for (const bool addresses_cursor : {true, false}) {
    terminal = MemoryTerminal{};
    terminal.stdout_is_console = false;
    terminal.has_console = false;
    terminal.addresses_cursor = addresses_cursor;
    Start();
    const std::string long_line(3000, 'x');
    {
      ScreenUpdate update(console());
      console().PrintLine("a");
      console().PrintLine(long_line);
      console().PrintLine("b\rc");
      EXPECT_EQ(terminal.stdout_bytes, "") << "sent before the step's end";
    }
    EXPECT_EQ(terminal.stdout_bytes, "a\r\n" + long_line + "\r\nb\r\nc\r\n");
    terminal.stdout_bytes.clear();
    console().PrintLine("de");
    console().PrintLine("");
    EXPECT_EQ(terminal.stdout_bytes, "de\r\n\r\n");
  }
}

// A line fixed in the program is shown as the same text given as any other:
// the same bytes on standard output, the same console bytes and the same
// picture, on each kind of console.
TEST_F(ConsoleTest, AFixedLineIsShownAsTheSameText) {
  struct Mode {
    const char* what;
    bool stdout_is_console;
    bool has_console;
    bool addresses_cursor;
  };
  const Mode modes[] = {{"painted", true, true, true},
                        {"transcript after a clear", false, true, true},
                        {"plain transcript", false, false, true},
                        {"dumb console", true, true, false}};
  for (const Mode& mode : modes) {
    std::string seen[2][3];
    for (const bool fixed : {false, true}) {
      terminal = MemoryTerminal{};
      terminal.stdout_is_console = mode.stdout_is_console;
      terminal.has_console = mode.has_console;
      terminal.addresses_cursor = mode.addresses_cursor;
      Start();
      {
        ScreenUpdate update(console());
        console().PlaceCursor(4, 1, kAt);
        if (fixed) {
          console().PrintFixedLine("Found Host : ");
          console().PrintFixedLine("");
          console().PrintFixedLine("\x82t\xe9 \a\x1b[2J");
        } else {
          console().PrintLine("Found Host : ");
          console().PrintLine("");
          console().PrintLine("\x82t\xe9 \a\x1b[2J");
        }
      }
      console().Restore();
      seen[fixed][0] = terminal.stdout_bytes;
      seen[fixed][1] = terminal.console_bytes;
      seen[fixed][2] = TrimmedRow(RunScreen(), 4) + "|" + TrimmedRow(RunScreen(), 5) + "|" +
                       TrimmedRow(RunScreen(), 6);
    }
    EXPECT_EQ(seen[1][0], seen[0][0]) << mode.what;
    EXPECT_EQ(seen[1][1], seen[0][1]) << mode.what;
    EXPECT_EQ(seen[1][2], seen[0][2]) << mode.what;
  }
  terminal = MemoryTerminal{};
  terminal.stdout_is_console = false;
  terminal.has_console = false;
  Start();
  console().PrintFixedLine("Found Host : ");
  EXPECT_EQ(terminal.stdout_bytes, "Found Host : \r\n");
}

TEST_F(ConsoleTest, ShownTextNeverReachesTerminalRaw) {
  Start();
  console().PrintLine("\x1b[2J\x1b]0;owned\a");
  EXPECT_EQ(terminal.console_bytes.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(terminal.console_bytes.find("\x1b]"), std::string::npos);
  EXPECT_NE(terminal.console_bytes.find("←[2J←]0;owned"), std::string::npos);
  // The bell sounds; it is not a glyph.
  EXPECT_NE(terminal.console_bytes.find('\a'), std::string::npos);
}

TEST_F(ConsoleTest, CodePage850ShownAsUnicode) {
  Start();
  console().PrintLine(std::string("\x80\x9b\xdb\xf0\xff\x01\x18\x7f\0|", 10));
  EXPECT_NE(terminal.console_bytes.find("Çø█\u00ad\u00a0☺↑⌂ |"), std::string::npos);
}

TEST_F(ConsoleTest, ColoursAsAnsiAndCursorBack) {
  Start();
  console().ClearScreen();
  console().SetForeground(22, kAt);  // brown, blinking
  console().PrintLine("x");
  console().SetForeground(9, kAt);
  console().PrintLine("y");
  console().Restore();
  const std::string& bytes = terminal.console_bytes;
  EXPECT_EQ(bytes.rfind("\x1b[?25l", 0), 0u);
  EXPECT_NE(bytes.find("\x1b[0;37;40m\x1b[2J"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[0;5;33;40mx"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[0;94;40my"), std::string::npos);
  EXPECT_TRUE(bytes.ends_with("\x1b[3;1H\x1b[0m\x1b[?25h")) << bytes;
}

TEST_F(ConsoleTest, NothingTakenOverNothingRestored) {
  Start();
  console().WritePlain("\r\nFile not found\r\n");
  console().Restore();
  EXPECT_EQ(terminal.stdout_bytes, "\r\nFile not found\r\n");
  EXPECT_EQ(terminal.console_bytes, "");
}

TEST_F(ConsoleTest, ReportAfterClearStandsOnRowTwo) {
  Start();
  screen_->Start();
  console().WritePlain("\r\nFile not found\r\n");
  console().WritePlain("\r\nPress any key to return to system");
  ExpectRows(RunScreen(), {{2, "File not found"}, {4, "Press any key to return to system"}});
  EXPECT_EQ(terminal.stdout_bytes, "");
}

TEST_F(ConsoleTest, StepReachesTerminalInOneWriteWithOnlyTheChange) {
  Start();
  screen_->Start();
  screen_->ShowHost("2", "100");
  const std::size_t before = terminal.console_bytes.size();
  screen_->ShowHost("2", "101");
  EXPECT_EQ(terminal.console_bytes.substr(before), "\x1b[4;19H1");
}

// A console that reports no size, or more cells than any terminal has, is
// drawn on as a PC's text screen.
TEST_F(ConsoleTest, ImpossibleConsoleSizeIsTakenAs80By25) {
  for (const WindowSize size :
       {WindowSize{0, 0}, WindowSize{65535, 65535}, WindowSize{100, 5000}}) {
    Start(size);
    EXPECT_EQ(RunScreen().Columns(), 80);
    EXPECT_EQ(RunScreen().Rows(), 25);
  }
  Start({300, 100});
  EXPECT_EQ(RunScreen().Columns(), 300);
  EXPECT_EQ(RunScreen().Rows(), 100);
}

// The repaint after a stop gives the very bytes that a first paint of the
// same picture gives: the same clear, so the same colours on every blank.
TEST_F(ConsoleTest, ContinuedProgramPaintsTheWholeScreenAfresh) {
  const auto steps = [&] {
    screen_->Start();
    screen_->ShowHeader("Example Net");
    screen_->ShowZone("2");
    screen_->ShowHost("2", "100");
  };
  Start();
  {
    ScreenUpdate once(console());
    steps();
    screen_->ShowCompletion();
  }
  const std::string first_paint = terminal.console_bytes;

  terminal = MemoryTerminal{};
  Start();
  steps();
  const std::size_t before = terminal.console_bytes.size();
  terminal.continued = true;
  screen_->ShowCompletion();
  EXPECT_EQ(terminal.console_bytes.substr(before), first_paint);
}

// A signal that ends the program leaves the cursor in column 1 of the row
// below the lowest row that shows anything, wherever the display cursor is;
// below the last row, the screen moves up one.
TEST_F(ConsoleTest, SignalLeavesTheCursorBelowThePicture) {
  Start();
  screen_->Start();
  EXPECT_EQ(terminal.signal_end, "\x1b[1;1H");
  screen_->ShowHeader("Example Net");
  screen_->ShowZone("2");
  EXPECT_EQ(terminal.signal_end, "\x1b[4;1H");
  screen_->ShowHost("2", "");
  screen_->ShowZone("2");
  EXPECT_EQ(terminal.signal_end, "\x1b[5;1H");
  screen_->ShowCompletion();
  EXPECT_EQ(terminal.signal_end, "\x1b[9;1H");
  console().PlaceCursor(25, 1, kAt);
  console().PrintLine("bottom");
  EXPECT_EQ(terminal.signal_end, "\x1b[25;1H\r\n");
  console().Restore();
  EXPECT_EQ(terminal.signal_end, "");
}

// Every end of a run, an unforeseen failure included, gives the terminal
// back: cursor, colours and modes.
TEST_F(ConsoleTest, EveryEndPutsTheTerminalBack) {
  struct EndCase {
    const char* name;
    void (*sequence)(RunTime&);
    int status;
    const char* stderr_text;
  };
  const EndCase cases[] = {
      {"normal end",
       [](RunTime& run) {
         run.console.ClearScreen();
         EndProgram(run);
       },
       0, ""},
      {"run error",
       [](RunTime& run) {
         run.console.ClearScreen();
         RaiseError(kFileNotFound, kAt);
       },
       255, "tarnvel: File not found\n"},
      {"unforeseen failure",
       [](RunTime& run) {
         run.console.ClearScreen();
         throw std::length_error("vector");
       },
       255, "tarnvel: unexpected failure: vector\n"},
      {"failure before the screen", [](RunTime&) { throw 7; }, 255,
       "tarnvel: unexpected failure: unknown exception\n"},
  };
  for (const EndCase& end : cases) {
    terminal = MemoryTerminal{};
    terminal.stdout_is_console = false;
    EXPECT_EQ(RunProgram(host, terminal, terminal, terminal, {}, end.sequence), end.status)
        << end.name;
    EXPECT_TRUE(terminal.keys_were_silenced) << end.name;
    EXPECT_FALSE(terminal.keys_silenced) << end.name;
    EXPECT_EQ(terminal.stderr_bytes, end.stderr_text) << end.name;
    if (terminal.console_bytes.empty()) continue;
    EXPECT_TRUE(terminal.console_bytes.ends_with("\x1b[0m\x1b[?25h")) << end.name;
  }
}

}  // namespace
}  // namespace tarnvel
