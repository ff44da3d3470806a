#pragma once

// The console side of a run: the four display operations of the progress
// screen and the plain character output that the error report uses.
//
// The screen model is the truth. How it reaches the sysop is settled once,
// when the console is set up (ConsoleMode); the display operations draw into
// the model whatever the mode, except that PrintLine writes its text as a
// line to standard output wherever the screen is not painted there.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "dos/console/screen.h"
#include "dos/console/screen_painter.h"
#include "dos/run/raise_site.h"
#include "platform/terminal.h"

namespace tarnvel {

enum class ConsoleMode {
  // Standard output is a console that places its cursor: the screen model
  // is painted there.
  kPaintedScreen,
  // Standard output is redirected and takes the progress lines, while the
  // console (the controlling terminal) shows the screen model: it is
  // cleared, and the error report's key prompt is seen there.
  kTranscriptAfterClear,
  // Standard output takes the progress lines, and no console shows the
  // screen: it lives in memory only.
  kPlainTranscript,
  // Standard output is a console that cannot place its cursor (TERM unset,
  // empty or dumb): the progress lines go there as plain lines.
  kDumbTerminal,
};

// The bytes a display step made for standard output, sent at its end. Its
// room is kept from step to step and written in place: every host line
// adds three progress lines here.
class PendingBytes {
 public:
  // Room for count more bytes at the end, for the caller to fill.
  char* Extend(std::size_t count) {
    if (room_.size() - size_ < count) room_.resize(std::max(2 * room_.size(), size_ + count));
    char* const at = room_.data() + size_;
    size_ += count;
    return at;
  }
  std::string_view Bytes() const { return {room_.data(), size_}; }
  void Clear() { size_ = 0; }

 private:
  std::string room_;
  std::size_t size_ = 0;
};

// A progress line fixed in the program, found when the program is compiled
// to hold no CR and no LF: redirected standard output takes it as it is,
// without a search for line ends.
class FixedLine {
 public:
  consteval FixedLine(std::string_view text) : text_(text) {
    for (const char c : text) {
      if (c == '\r' || c == '\n') throw "a fixed progress line holds no line end";
    }
  }
  consteval FixedLine(const char* text) : FixedLine(std::string_view(text)) {}
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

class Console {
 public:
  // Sets the console up for the run: its mode, and a screen of the size of
  // the console (80 by 25 when the console reports no size, or one the
  // screen cannot hold). Keys typed from now on are not shown.
  Console(ConsoleDevice& device, Keyboard& keys);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  ConsoleMode mode() const { return mode_; }
  const Screen& screen() const { return screen_; }

  // Every cell becomes a blank in the current colours; the cursor goes home.
  void ClearScreen();
  // 0..15, or 16..31 for the same colours blinking; anything else raises 5.
  void SetForeground(int colour, RaiseSite site);
  // Row 1..H, column 1..W; anything else raises 5.
  void PlaceCursor(int row, int column, RaiseSite site);
  // The text at the cursor, then the end of the line.
  void PrintLine(std::string_view text);
  // The same for a line fixed in the program: two of the three lines of
  // every host line shown.
  void PrintFixedLine(FixedLine line);

  // Plain character output, as the error report writes it: to standard
  // output unless the screen is painted there and has been taken over;
  // then at the display cursor, keeping the colours of the cells it lands
  // in.
  void WritePlain(std::string_view bytes);
  // Whether the key prompt is shown and waited in: standard input and
  // standard output are both the console.
  bool PromptsForKey();
  // The wait of the key prompt for one key. Whenever the program comes back
  // to the foreground during it, the screen is painted afresh and the wait
  // begins again.
  void WaitForKeyPress();
  // At either end of a run: the cursor shown again at the display cursor,
  // the colours and the terminal modes put back for the shell.
  void Restore();

 private:
  friend class ScreenUpdate;

  bool PaintsConsole() const;
  bool DrawsScreen() const { return mode_ == ConsoleMode::kPaintedScreen; }
  // Whether the progress lines go to standard output as they are.
  bool Redirected() const {
    return mode_ == ConsoleMode::kPlainTranscript || mode_ == ConsoleMode::kTranscriptAfterClear;
  }
  void TakeOver() { taken_over_ = true; }
  // Sends what the display operations did since the last time, unless a
  // ScreenUpdate holds it back: each operation of a display step asks, and
  // only the step's end sends.
  void Flush() {
    if (held_ == 0) Send();
  }
  void Send();
  void NoteSignalEnd(int row);

  ConsoleDevice& device_;
  Keyboard& keys_;
  const ConsoleMode mode_;
  Screen screen_;
  ScreenPainter painter_;
  // From the first display operation on, the screen is the program's.
  bool taken_over_ = false;
  int held_ = 0;
  PendingBytes pending_stdout_;
  // The row a signal that ends the program leaves the cursor on, as last
  // given to the terminal; 0 before any.
  int signal_row_ = 0;
};

// Holds back the output of the display operations while it lives, so that a
// whole display step reaches the terminal in one write.
class ScreenUpdate {
 public:
  explicit ScreenUpdate(Console& console) : console_(console) { ++console_.held_; }
  ~ScreenUpdate() {
    --console_.held_;
    console_.Flush();
  }
  ScreenUpdate(const ScreenUpdate&) = delete;
  ScreenUpdate& operator=(const ScreenUpdate&) = delete;

 private:
  Console& console_;
};

}  // namespace tarnvel
