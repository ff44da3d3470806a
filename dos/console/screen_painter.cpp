#include "dos/console/screen_painter.h"

#include <algorithm>

#include "dos/run/code_page_850.h"

namespace tarnvel {
namespace {

constexpr std::string_view kCsi = "\x1b[";

// A foreground no screen cell has: a terminal cell of unknown content.
constexpr Cell kUnknown{' ', Attribute{0xFF, 0xFF, false}};

// The ANSI colour of each PC palette number 0..7 (the PC counts blue as 1,
// ANSI counts red as 1).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

ScreenPainter::ScreenPainter(ScreenSize size)
    : columns_(size.columns),
      rows_(size.rows),
      shown_(static_cast<std::size_t>(size.columns * size.rows), kUnknown),
      row_has_text_(static_cast<std::size_t>(size.rows + 1), false) {}

std::string ScreenPainter::Paint(Screen& screen) {
  std::string out;
  if (!painted_) {
    out += "\x1b[?25l";
    painted_ = true;
  }
  PaintChanges(out, screen, false);
  return out;
}

// What the shell wrote goes, also where the screen does not reach. The clear
// is the one the first paint made, so every blank comes back in the colours
// it had then (the terminal's own foreground, as its clear left it) rather
// than painted one by one in the screen's.
std::string ScreenPainter::Repaint(Screen& screen) {
  std::fill(shown_.begin(), shown_.end(), kUnknown);
  cursor_row_ = 0;
  attribute_known_ = false;
  std::string out = "\x1b[?25l";
  painted_ = true;
  if (cleared_) {
    Clear(out, clear_fill_);
  } else {
    out += "\x1b[0m\x1b[2J";
  }
  PaintChanges(out, screen, true);
  return out;
}

int ScreenPainter::LowestRowWithText() const {
  for (int row = rows_; row >= 1; --row) {
    if (row_has_text_[static_cast<std::size_t>(row)]) return row;
  }
  return 0;
}

void ScreenPainter::PaintChanges(std::string& out, Screen& screen, bool every_row) {
  for (const ScreenEvent& event : screen.Events()) {
    switch (event.kind) {
      case ScreenEvent::kClear:
        Clear(out, event.fill);
        break;
      case ScreenEvent::kScroll:
        Scroll(out, event);
        break;
      case ScreenEvent::kBell:
        out.append(static_cast<std::size_t>(event.count), '\a');
        break;
    }
  }
  for (int row = 1; row <= rows_; ++row) {
    if (every_row || screen.RowChanged(row)) PaintRow(out, screen, row);
  }
  screen.ForgetChanges();
}

std::string ScreenPainter::Release(const Screen& screen) {
  if (!painted_) return "";
  std::string out;
  MoveTo(out, screen.CursorRow(), std::min(screen.CursorColumn(), columns_));
  out += "\x1b[0m\x1b[?25h";
  attribute_known_ = false;
  return out;
}

Cell& ScreenPainter::Shown(int row, int column) {
  return shown_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

void ScreenPainter::Clear(std::string& out, Attribute fill) {
  SetAttribute(out, fill);
  out += kCsi;
  out += "2J";
  std::fill(shown_.begin(), shown_.end(), Cell{' ', fill});
  std::fill(row_has_text_.begin(), row_has_text_.end(), false);
  cleared_ = true;
  clear_fill_ = fill;
}

// Rows 1..last_row move up inside a scrolling region set for the purpose; a
// scroll by the whole region or more is left to the repaint of its rows.
void ScreenPainter::Scroll(std::string& out, const ScreenEvent& scroll) {
  const auto first = shown_.begin();
  const auto region_end = first + static_cast<std::ptrdiff_t>(scroll.last_row) * columns_;
  const auto flags = row_has_text_.begin() + 1;
  if (scroll.count >= scroll.last_row) {
    std::fill(first, region_end, kUnknown);
    std::fill(flags, flags + scroll.last_row, false);
    return;
  }
  out += kCsi;
  out += "1;";
  AppendNumber(out, scroll.last_row);
  out += 'r';
  cursor_row_ = 0;
  MoveTo(out, scroll.last_row, 1);
  SetAttribute(out, scroll.fill);
  out.append(static_cast<std::size_t>(scroll.count), '\n');
  out += kCsi;
  out += 'r';
  cursor_row_ = 0;
  const auto moved = static_cast<std::ptrdiff_t>(scroll.count) * columns_;
  std::copy(first + moved, region_end, first);
  std::fill(region_end - moved, region_end, Cell{' ', scroll.fill});
  std::copy(flags + scroll.count, flags + scroll.last_row, flags);
  std::fill(flags + scroll.last_row - scroll.count, flags + scroll.last_row, false);
}

void ScreenPainter::PaintRow(std::string& out, const Screen& screen, int row) {
  bool has_text = false;
  for (int column = 1; column <= columns_; ++column) {
    const Cell& cell = screen.At(row, column);
    has_text = has_text || (cell.character != ' ' && cell.character != 0);
    Cell& shown = Shown(row, column);
    if (cell == shown) continue;
    MoveTo(out, row, column);
    SetAttribute(out, cell.attribute);
    AppendShownCharacter(out, cell.character);
    shown = cell;
    // In the last column the terminal would wrap at the next character; the
    // next one is always placed explicitly instead.
    cursor_column_ = column < columns_ ? column + 1 : 0;
  }
  row_has_text_[static_cast<std::size_t>(row)] = has_text;
}

void ScreenPainter::MoveTo(std::string& out, int row, int column) {
  if (row == cursor_row_ && column == cursor_column_) return;
  out += kCsi;
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'H';
  cursor_row_ = row;
  cursor_column_ = column;
}

void ScreenPainter::SetAttribute(std::string& out, Attribute attribute) {
  if (attribute_known_ && attribute == attribute_) return;
  out += kCsi;
  out += attribute.blink ? "0;5;" : "0;";
  const int foreground = attribute.foreground;
  AppendNumber(out, (foreground < 8 ? 30 : 90) + kAnsiColour[foreground % 8]);
  out += ';';
  AppendNumber(out, 40 + kAnsiColour[attribute.background % 8]);
  out += 'm';
  attribute_known_ = true;
  attribute_ = attribute;
}

}  // namespace tarnvel
