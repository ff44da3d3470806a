#pragma once

// The console's text screen as the program sees it: W by H cells, the display
// cursor and the current colours. The picture lives here; a terminal only
// shows it (ScreenPainter), and tests read it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnvel {

// In cells; unless given, those of a PC's text screen.
struct ScreenSize {
  int columns = 80;
  int rows = 25;
};

// Colours of the PC text palette: foreground 0..15, background 0..7.
struct Attribute {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool blink = false;

  bool operator==(const Attribute&) const = default;
};

struct Cell {
  unsigned char character = ' ';
  Attribute attribute;

  bool operator==(const Cell&) const = default;
};

// What a terminal must do besides drawing cells, in the order it happened.
struct ScreenEvent {
  enum Kind { kClear, kScroll, kBell };
  Kind kind;
  // kScroll: rows 1..last_row moved up count times.
  int last_row = 0;
  int count = 1;
  // kClear, kScroll: the colours of the blanks that appeared.
  Attribute fill;
};

class Screen {
 public:
  explicit Screen(ScreenSize size);

  ScreenSize Size() const { return {columns_, rows_}; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  const Cell& At(int row, int column) const;

  int CursorRow() const { return row_; }
  // Columns() + 1 while the cursor is past the end of its row.
  int CursorColumn() const { return column_; }

  // The display operations; arguments are in range (the console checks).
  void Clear();
  void SetForeground(int colour);
  void PlaceCursor(int row, int column);
  void PrintLine(std::string_view text);

  // Plain console output: at the cursor, in the colours the cells already
  // have, wrapping at the last column and scrolling the whole screen.
  void WritePlain(std::string_view bytes);

  // The changes since ForgetChanges(), for the painter.
  const std::vector<ScreenEvent>& Events() const { return events_; }
  bool RowChanged(int row) const { return changed_rows_[row]; }
  void ForgetChanges();

 private:
  Cell& CellAt(int row, int column);
  void Show(unsigned char c);
  void Tab();
  void MoveCursor(unsigned char c);
  void EndLine();
  void PlainLineFeed();
  void Scroll(int last_row, Attribute fill);
  void Record(ScreenEvent event);
  void MarkRows(int first, int last);

  int columns_;
  int rows_;
  // The print window is rows 1..window_last_; row H lies below it.
  int window_last_;
  std::vector<Cell> cells_;
  int row_ = 1;
  int column_ = 1;
  Attribute colours_;
  std::vector<ScreenEvent> events_;
  std::vector<bool> changed_rows_;
  // Whether there is an event or a changed row since ForgetChanges().
  bool changed_ = false;
};

}  // namespace tarnvel
