#pragma once

// Keeps a terminal showing a Screen, with ECMA-48 sequences. The painter
// remembers what the terminal shows and sends only the cells that differ, so
// a progress step that rewrites a row with nearly the same text costs a few
// bytes. The terminal's own wrapping and scrolling are never relied on.

#include <string>
#include <vector>

#include "dos/console/screen.h"

namespace tarnvel {

class ScreenPainter {
 public:
  explicit ScreenPainter(ScreenSize size);

  // The bytes that bring the terminal up to date with the screen; the first
  // call hides the cursor. The screen's changes are forgotten afterwards.
  std::string Paint(Screen& screen);
  // As Paint, but every cell is drawn anew, whatever the terminal shows:
  // after the program was stopped and continued. The bytes are those the
  // first paint of the same cells gives, after a clear in the colours of the
  // last clear.
  std::string Repaint(Screen& screen);

  // The lowest row that shows anything but blanks, 0 for none.
  int LowestRowWithText() const;

  // The bytes that give the terminal back to the shell: the cursor shown at
  // the display cursor, the colours reset. Empty when nothing was painted.
  std::string Release(const Screen& screen);

 private:
  Cell& Shown(int row, int column);
  void Clear(std::string& out, Attribute fill);
  void Scroll(std::string& out, const ScreenEvent& scroll);
  void PaintChanges(std::string& out, Screen& screen, bool every_row);
  void PaintRow(std::string& out, const Screen& screen, int row);
  void MoveTo(std::string& out, int row, int column);
  void SetAttribute(std::string& out, Attribute attribute);

  int columns_;
  int rows_;
  // What the terminal shows; a cell nobody has painted yet matches nothing.
  std::vector<Cell> shown_;
  // By row, counted from 1: whether it shows anything but blanks.
  std::vector<bool> row_has_text_;
  bool painted_ = false;
  // The colours of the last clear, and whether there was one.
  bool cleared_ = false;
  Attribute clear_fill_;
  // The terminal's cursor and colours; 0 and false while unknown.
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  bool attribute_known_ = false;
  Attribute attribute_;
};

}  // namespace tarnvel
