#include "dos/console/console.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "dos/run/code_page_850.h"
#include "dos/run/run_error.h"

namespace tarnvel {
namespace {

// The widest and tallest screen kept in memory. No real terminal comes near; a
// console that reports more reports nonsense, and is drawn on as one whose
// size cannot be read.
constexpr int kLargestSide = 2048;

ScreenSize HeldSize(WindowSize size) {
  if (size.columns < 1 || size.rows < 1 || size.columns > kLargestSide ||
      size.rows > kLargestSide) {
    return ScreenSize{};
  }
  return ScreenSize{size.columns, size.rows};
}

ConsoleMode ModeOf(ConsoleDevice& device) {
  if (!device.AddressesCursor()) {
    return device.StdoutIsConsole() ? ConsoleMode::kDumbTerminal : ConsoleMode::kPlainTranscript;
  }
  if (device.StdoutIsConsole()) return ConsoleMode::kPaintedScreen;
  return device.HasConsole() ? ConsoleMode::kTranscriptAfterClear : ConsoleMode::kPlainTranscript;
}

// The flag of every byte of word below 0x0E, the line ends among them (and
// perhaps of some bytes after such a one).
std::uint64_t LowBytes(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  return (word - kOnes * 0x0E) & ~word & (kOnes * 0x80);
}

// The last bytes of text from from on, fewer than 8, in a word whose other
// bytes are blanks; 4 or more are read in two loads of 4 that overlap.
std::uint64_t TailWord(std::string_view text, std::size_t from) {
  const char* const at = text.data() + from;
  const std::size_t count = text.size() - from;
  std::uint64_t word = 0x2020202020202020;
  if (count >= 4) {
    std::uint32_t first;
    std::uint32_t last;
    std::memcpy(&first, at, sizeof first);
    std::memcpy(&last, at + count - 4, sizeof last);
    return first | static_cast<std::uint64_t>(last) << 32;
  }
  for (std::size_t i = 0; i < count; ++i) {
    word = word << 8 | static_cast<unsigned char>(at[i]);
  }
  return word;
}

// Whether text may hold a CR or an LF: whether it has a byte below 0x0E, as
// both are. Progress lines nearly never do, so eight bytes are looked at at
// once, and only a text with such a byte is searched for its line ends.
bool MayHoldLineEnd(std::string_view text) {
  std::uint64_t low = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    low |= LowBytes(word);
  }
  return (low | LowBytes(TailWord(text, i))) != 0;
}

std::size_t FirstLineEnd(std::string_view text) {
  if (!MayHoldLineEnd(text)) return std::string_view::npos;
  return std::min(text.find('\r'), text.find('\n'));
}

// The text and its CR LF, written in place.
void AppendTextAndLineEnd(PendingBytes& out, std::string_view text) {
  char* const at = out.Extend(text.size() + 2);
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  at[text.size()] = '\r';
  at[text.size() + 1] = '\n';
}

// A progress line on redirected standard output: the text as it is, with
// every CR or LF in it and its own end written as CR LF. Each line thus
// starts in column 1 of that output, where the fit rule never breaks it.
void AppendRedirectedLine(PendingBytes& out, std::string_view text) {
  for (;;) {
    const std::size_t end = FirstLineEnd(text);
    AppendTextAndLineEnd(out, text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// The same line on a console that cannot place its cursor: every character
// is shown as the painted screen shows it, so that no byte of a nodelist
// acts on the terminal; only the line ends and the bell keep their effect.
void AppendConsoleLine(PendingBytes& out, std::string_view text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c == '\r' || c == '\n') {
      shown += "\r\n";
    } else if (c == '\a') {
      shown += '\a';
    } else {
      AppendShownCharacter(shown, c);
    }
  }
  shown += "\r\n";
  std::memcpy(out.Extend(shown.size()), shown.data(), shown.size());
}

}  // namespace

Console::Console(ConsoleDevice& device, Keyboard& keys)
    : device_(device),
      keys_(keys),
      mode_(ModeOf(device)),
      screen_(HeldSize(device.ConsoleSize())),
      // Where no console shows the screen, nothing is painted and there is
      // nothing shown to remember.
      painter_(PaintsConsole() ? screen_.Size() : ScreenSize{0, 0}) {
  keys_.SilenceKeys();
}

void Console::ClearScreen() {
  TakeOver();
  screen_.Clear();
  Flush();
}

void Console::SetForeground(int colour, RaiseSite site) {
  if (colour < 0 || colour > 31) RaiseError(kIllegalFunctionCall, site);
  TakeOver();
  screen_.SetForeground(colour);
  Flush();
}

void Console::PlaceCursor(int row, int column, RaiseSite site) {
  if (row < 1 || row > screen_.Rows() || column < 1 || column > screen_.Columns()) {
    RaiseError(kIllegalFunctionCall, site);
  }
  TakeOver();
  screen_.PlaceCursor(row, column);
  Flush();
}

void Console::PrintLine(std::string_view text) {
  TakeOver();
  if (DrawsScreen()) {
    screen_.PrintLine(text);
  } else if (mode_ == ConsoleMode::kDumbTerminal) {
    AppendConsoleLine(pending_stdout_, text);
  } else {
    AppendRedirectedLine(pending_stdout_, text);
  }
  Flush();
}

void Console::PrintFixedLine(FixedLine line) {
  if (!Redirected()) {
    PrintLine(line.text());
    return;
  }
  TakeOver();
  AppendTextAndLineEnd(pending_stdout_, line.text());
  Flush();
}

void Console::WritePlain(std::string_view bytes) {
  if (!taken_over_ || !DrawsScreen()) {
    Flush();
    device_.WriteStdout(bytes);
    return;
  }
  screen_.WritePlain(bytes);
  Flush();
}

bool Console::PromptsForKey() { return keys_.StdinIsConsole() && device_.StdoutIsConsole(); }

void Console::WaitForKeyPress() {
  // Plain output leaves the prompt's line open; a signal that ends the wait
  // closes it, so that the shell goes on at the start of a line.
  const bool plain = !taken_over_ || !DrawsScreen();
  if (plain) device_.SetSignalEnd("\r\n");
  while (!keys_.AwaitKey()) Flush();
  if (plain) device_.SetSignalEnd("");
}

void Console::Restore() {
  Flush();
  if (taken_over_ && PaintsConsole()) {
    const std::string bytes = painter_.Release(screen_);
    if (!bytes.empty()) device_.WriteConsole(bytes);
  }
  device_.RestoreModes();
}

// Whether a console shows the screen model.
bool Console::PaintsConsole() const {
  return mode_ == ConsoleMode::kPaintedScreen || mode_ == ConsoleMode::kTranscriptAfterClear;
}

void Console::Send() {
  if (const std::string_view bytes = pending_stdout_.Bytes(); !bytes.empty()) {
    device_.WriteStdout(bytes);
    pending_stdout_.Clear();
  }
  // Asked at every step, painted or not: it is where a run that began in
  // the background takes the terminal once it finds itself in the
  // foreground.
  const bool afresh = device_.WasContinued();
  if (!taken_over_ || !PaintsConsole()) {
    screen_.ForgetChanges();
    return;
  }
  const std::string bytes = afresh ? painter_.Repaint(screen_) : painter_.Paint(screen_);
  if (!bytes.empty()) device_.WriteConsole(bytes);
  NoteSignalEnd(painter_.LowestRowWithText() + 1);
}

// A signal that ends the program leaves the cursor in column 1 of the row
// below the picture, so that what the shell writes then does not stick to
// the last value painted; below the last row, the screen moves up one.
void Console::NoteSignalEnd(int row) {
  if (row == signal_row_) return;
  signal_row_ = row;
  const int rows = screen_.Rows();
  std::string bytes = "\x1b[" + std::to_string(std::min(row, rows)) + ";1H";
  if (row > rows) bytes += "\r\n";
  device_.SetSignalEnd(bytes);
}

}  // namespace tarnvel
