#include "dos/console.h"

#include <algorithm>
#include <string>

#include "dos/code_page_850.h"
#include "dos/platform.h"
#include "dos/run_context.h"
#include "dos/run_error.h"
#include "platform/terminal.h"

namespace tarnvel {
namespace {

ConsoleState& TheConsole() { return CurrentRun().console; }

// The widest and tallest screen kept in memory. No real terminal comes near; a
// console that reports more reports nonsense, and is drawn on as one whose
// size cannot be read.
constexpr int kLargestSide = 2048;

ScreenSize HeldSize(ScreenSize size) {
  if (size.columns < 1 || size.rows < 1 || size.columns > kLargestSide ||
      size.rows > kLargestSide) {
    return ScreenSize{};
  }
  return size;
}

// Whether the console shows the screen model: it must be there and able to
// place its cursor.
bool PaintsConsole() { return Term().HasConsole() && Term().AddressesCursor(); }

// Whether the display operations draw on the screen; otherwise the progress
// lines go to standard output as plain lines, as they do when it is
// redirected.
bool DrawsScreen() { return Term().StdoutIsConsole() && Term().AddressesCursor(); }

// A signal that ends the program leaves the cursor in column 1 of the row
// below the picture, so that what the shell writes then does not stick to
// the last value painted; below the last row, the screen moves up one.
void NoteSignalEnd(int row) {
  if (row == TheConsole().signal_row) return;
  TheConsole().signal_row = row;
  const int rows = TheConsole().screen.Rows();
  std::string bytes = "\x1b[" + std::to_string(std::min(row, rows)) + ";1H";
  if (row > rows) bytes += "\r\n";
  Term().SetSignalEnd(bytes);
}

// Sends what the display operations did since the last time, unless a
// ScreenUpdate holds it back.
void Flush() {
  if (TheConsole().held > 0) return;
  if (!TheConsole().pending_stdout.empty()) {
    Term().WriteStdout(TheConsole().pending_stdout);
    TheConsole().pending_stdout.clear();
  }
  // Asked at every step, painted or not: it is where a run that began in
  // the background takes the terminal once it finds itself in the
  // foreground.
  const bool afresh = Term().WasContinued();
  if (!TheConsole().taken_over || !PaintsConsole()) {
    TheConsole().screen.ForgetChanges();
    return;
  }
  ScreenPainter& painter = TheConsole().painter;
  const std::string bytes =
      afresh ? painter.Repaint(TheConsole().screen) : painter.Paint(TheConsole().screen);
  if (!bytes.empty()) Term().WriteConsole(bytes);
  NoteSignalEnd(painter.LowestRowWithText() + 1);
}

// A progress line on redirected standard output: the text as it is, with
// every CR or LF in it and its own end written as CR LF. Each line thus
// starts in column 1 of that output, where the fit rule never breaks it.
void AppendRedirectedLine(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  out += "\r\n";
}

// The same line on a console that cannot place its cursor: every character
// is shown as the painted screen shows it, so that no byte of a nodelist
// acts on the terminal; only the line ends and the bell keep their effect.
void AppendConsoleLine(std::string& out, std::string_view text) {
  for (unsigned char c : text) {
    if (c == '\r' || c == '\n') {
      out += "\r\n";
    } else if (c == '\a') {
      out += '\a';
    } else {
      AppendShownCharacter(out, c);
    }
  }
  out += "\r\n";
}

}  // namespace

void SetUpConsole() {
  TheConsole() = ConsoleState(HeldSize(Term().ConsoleSize()));
  Term().SilenceKeys();
}

void ClearScreen(CallSite) {
  TheConsole().taken_over = true;
  TheConsole().screen.Clear();
  Flush();
}

void SetForeground(int colour, CallSite where) {
  if (colour < 0 || colour > 31) RaiseError(kIllegalFunctionCall, where);
  TheConsole().taken_over = true;
  TheConsole().screen.SetForeground(colour);
  Flush();
}

void PlaceCursor(int row, int column, CallSite where) {
  Screen& screen = TheConsole().screen;
  if (row < 1 || row > screen.Rows() || column < 1 || column > screen.Columns()) {
    RaiseError(kIllegalFunctionCall, where);
  }
  TheConsole().taken_over = true;
  screen.PlaceCursor(row, column);
  Flush();
}

void PrintLine(std::string_view text, CallSite) {
  TheConsole().taken_over = true;
  if (DrawsScreen()) {
    TheConsole().screen.PrintLine(text);
  } else if (Term().StdoutIsConsole()) {
    AppendConsoleLine(TheConsole().pending_stdout, text);
  } else {
    AppendRedirectedLine(TheConsole().pending_stdout, text);
  }
  Flush();
}

void WritePlain(std::string_view bytes) {
  if (!TheConsole().taken_over || !DrawsScreen()) {
    Flush();
    Term().WriteStdout(bytes);
    return;
  }
  TheConsole().screen.WritePlain(bytes);
  Flush();
}

void WaitForKeyPress() {
  // Plain output leaves the prompt's line open; a signal that ends the wait
  // closes it, so that the shell goes on at the start of a line.
  const bool plain = !TheConsole().taken_over || !DrawsScreen();
  if (plain) Term().SetSignalEnd("\r\n");
  while (!Term().AwaitKey()) Flush();
  if (plain) Term().SetSignalEnd("");
}

void RestoreConsole() {
  Flush();
  if (TheConsole().taken_over && PaintsConsole()) {
    const std::string bytes = TheConsole().painter.Release(TheConsole().screen);
    if (!bytes.empty()) Term().WriteConsole(bytes);
  }
  Term().RestoreModes();
}

ScreenUpdate::ScreenUpdate() { ++TheConsole().held; }

ScreenUpdate::~ScreenUpdate() {
  --TheConsole().held;
  Flush();
}

}  // namespace tarnvel
