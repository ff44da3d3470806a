#include "dos/console/screen.h"

#include <algorithm>

namespace tarnvel {
namespace {

constexpr int kTabWidth = 8;

}  // namespace

Screen::Screen(ScreenSize size)
    : columns_(size.columns),
      rows_(size.rows),
      window_last_(std::max(1, size.rows - 1)),
      cells_(static_cast<std::size_t>(size.columns * size.rows)),
      changed_rows_(static_cast<std::size_t>(size.rows + 1), false) {}

const Cell& Screen::At(int row, int column) const {
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

Cell& Screen::CellAt(int row, int column) {
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

void Screen::Clear() {
  std::fill(cells_.begin(), cells_.end(), Cell{' ', colours_});
  row_ = 1;
  column_ = 1;
  // Whatever scrolled before is wiped out anyway.
  std::erase_if(events_, [](const ScreenEvent& e) { return e.kind == ScreenEvent::kScroll; });
  Record({ScreenEvent::kClear, 0, 1, colours_});
  MarkRows(1, rows_);
}

void Screen::SetForeground(int colour) {
  colours_.foreground = static_cast<std::uint8_t>(colour % 16);
  colours_.blink = colour >= 16;
}

void Screen::PlaceCursor(int row, int column) {
  row_ = row;
  column_ = column;
}

void Screen::PrintLine(std::string_view text) {
  // A text that does not fit in the rest of the row starts on a fresh one,
  // unless it already stands at the start of a row.
  const std::size_t room =
      static_cast<std::size_t>(columns_) - static_cast<std::size_t>(column_) + 1;
  if (text.size() > room && column_ != 1) EndLine();
  for (unsigned char c : text) {
    switch (c) {
      case 7:
        Record({ScreenEvent::kBell, 0, 1, {}});
        break;
      case 9:
        Tab();
        break;
      case 10:
      case 13:
        EndLine();
        break;
      case 11:
        row_ = 1;
        column_ = 1;
        break;
      case 12:
        Clear();
        break;
      case 28:
      case 29:
      case 30:
      case 31:
        MoveCursor(c);
        break;
      default:
        Show(c);
    }
  }
  EndLine();
}

void Screen::WritePlain(std::string_view bytes) {
  for (unsigned char c : bytes) {
    if (c == '\r') {
      column_ = 1;
    } else if (c == '\n') {
      PlainLineFeed();
    } else {
      CellAt(row_, column_).character = c;
      MarkRows(row_, row_);
      if (++column_ > columns_) {
        column_ = 1;
        PlainLineFeed();
      }
    }
  }
}

// Asked at the end of every display step; most steps of a redirected run
// change no cell, and leave nothing to forget.
void Screen::ForgetChanges() {
  if (!changed_) return;
  events_.clear();
  std::fill(changed_rows_.begin(), changed_rows_.end(), false);
  changed_ = false;
}

// A character shown in the current colours. One that would fall past the end
// of the row ends the line first, so that a row can be filled to its last
// column without a line end of its own.
void Screen::Show(unsigned char c) {
  if (column_ > columns_) EndLine();
  CellAt(row_, column_) = Cell{c, colours_};
  MarkRows(row_, row_);
  ++column_;
}

void Screen::Tab() {
  do {
    Show(' ');
  } while ((column_ - 1) % kTabWidth != 0);
}

// The cursor keys of the print window: right wraps to the next row and left
// to the row above; nothing moves above row 1 or below the window's last row.
// Past the end of a row, left goes onto the last column; the other moves
// start from the last column.
void Screen::MoveCursor(unsigned char c) {
  const bool past_end = column_ > columns_;
  column_ = std::min(column_, columns_);
  switch (c) {
    case 28:
      if (column_ < columns_) {
        ++column_;
      } else if (row_ < window_last_) {
        ++row_;
        column_ = 1;
      }
      break;
    case 29:
      if (past_end) break;
      if (column_ > 1) {
        --column_;
      } else if (row_ > 1) {
        --row_;
        column_ = columns_;
      }
      break;
    case 30:
      if (row_ > 1) --row_;
      break;
    case 31:
      if (row_ < window_last_) ++row_;
      break;
  }
}

void Screen::EndLine() {
  column_ = 1;
  if (row_ >= window_last_) {
    Scroll(window_last_, colours_);
    row_ = window_last_;
  } else {
    ++row_;
  }
}

// Plain output knows nothing of the print window: it moves down into the last
// row and scrolls the whole screen there, the new row taking the colours of
// the cell the cursor left.
void Screen::PlainLineFeed() {
  if (row_ < rows_) {
    ++row_;
  } else {
    Scroll(rows_, At(row_, std::min(column_, columns_)).attribute);
  }
}

void Screen::Scroll(int last_row, Attribute fill) {
  const auto first = cells_.begin();
  const auto row_end = first + static_cast<std::ptrdiff_t>(last_row) * columns_;
  std::copy(first + columns_, row_end, first);
  std::fill(row_end - columns_, row_end, Cell{' ', fill});
  Record({ScreenEvent::kScroll, last_row, 1, fill});
  MarkRows(1, last_row);
}

void Screen::Record(ScreenEvent event) {
  if (!events_.empty()) {
    ScreenEvent& last = events_.back();
    if (last.kind == event.kind && last.last_row == event.last_row && last.fill == event.fill &&
        event.kind != ScreenEvent::kClear) {
      ++last.count;
      return;
    }
  }
  events_.push_back(event);
  changed_ = true;
}

void Screen::MarkRows(int first, int last) {
  std::fill(changed_rows_.begin() + first, changed_rows_.begin() + last + 1, true);
  changed_ = true;
}

}  // namespace tarnvel
