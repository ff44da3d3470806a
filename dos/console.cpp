#include "dos/console.h"

#include <string>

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

// Sends what the display operations did since the last time, unless a
// ScreenUpdate holds it back.
void Flush() {
  if (TheConsole().held > 0) return;
  if (!TheConsole().pending_stdout.empty()) {
    Term().WriteStdout(TheConsole().pending_stdout);
    TheConsole().pending_stdout.clear();
  }
  if (!TheConsole().taken_over || !PaintsConsole()) {
    TheConsole().screen.ForgetChanges();
    return;
  }
  const std::string bytes = Term().WasContinued()
                                ? TheConsole().painter.Repaint(TheConsole().screen)
                                : TheConsole().painter.Paint(TheConsole().screen);
  if (!bytes.empty()) Term().WriteConsole(bytes);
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
