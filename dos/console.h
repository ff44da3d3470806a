#pragma once

// The console side of a run: the four display operations of the progress
// screen and the plain character output that the error report uses.
//
// The screen model is the truth. When standard output is the console the
// display operations draw into it and the console shows it; when standard
// output is redirected, PrintLine writes its text there as a line instead,
// while the other three still act on the console (or on the model alone when
// there is no console).

#include <string_view>

#include "dos/call_site.h"

namespace tarnvel {

// Called once at the start of a run: the screen takes the size of the console
// (80 by 25 when the console reports a size the screen cannot hold), and keys
// typed from now on are not shown.
void SetUpConsole();

// Every cell becomes a blank in the current colours; the cursor goes home.
void ClearScreen(CallSite where = CallSite::current());
// 0..15, or 16..31 for the same colours blinking; anything else raises 5.
void SetForeground(int colour, CallSite where = CallSite::current());
// Row 1..H, column 1..W; anything else raises 5.
void PlaceCursor(int row, int column, CallSite where = CallSite::current());
// The text at the cursor, then the end of the line.
void PrintLine(std::string_view text, CallSite where = CallSite::current());

// Plain character output, as the error report writes it: to standard output
// when it is not the console or the screen has not been taken over yet;
// otherwise at the display cursor, keeping the colours of the cells it lands
// in.
void WritePlain(std::string_view bytes);
// The wait of the key prompt for one key. Whenever the program comes back to
// the foreground during it, the screen is painted afresh and the wait begins
// again.
void WaitForKeyPress();
// At either end of a run: the cursor shown again at the display cursor, the
// colours and the terminal modes put back for the shell.
void RestoreConsole();

// Holds back the output of the display operations while it lives, so that a
// whole display step reaches the terminal in one write.
class ScreenUpdate {
 public:
  ScreenUpdate();
  ~ScreenUpdate();
  ScreenUpdate(const ScreenUpdate&) = delete;
  ScreenUpdate& operator=(const ScreenUpdate&) = delete;
};

}  // namespace tarnvel
