#pragma once

// The terminal side of the platform, in three parts: the console a run shows
// itself on (standard output and the screen), the keys it reads there, and
// standard error, which takes the lines for the sysop beside the console.

#include <string_view>

namespace tarnvel {

// A console's size in cells as the console reports it; 0 by 0 when it cannot
// be read.
struct WindowSize {
  int columns = 0;
  int rows = 0;
};

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // Whether standard output is the console (a terminal).
  virtual bool StdoutIsConsole() = 0;
  // Plain bytes to standard output; a failed write is ignored.
  virtual void WriteStdout(std::string_view bytes) = 0;

  // Whether there is a visible console to draw the screen on.
  virtual bool HasConsole() = 0;
  // Whether the console can place its cursor: not when TERM is unset, empty
  // or dumb; such a console shows plain lines only.
  virtual bool AddressesCursor() = 0;
  virtual WindowSize ConsoleSize() = 0;
  // Bytes (control sequences and shown characters) to the console.
  virtual void WriteConsole(std::string_view bytes) = 0;
  // The terminal modes as they were before the run.
  virtual void RestoreModes() = 0;

  // Whether the program was continued, or came to the foreground after it
  // began or went on in the background, since the last call: it has taken
  // the terminal again (keys silenced), and the console shows whatever the
  // shell left, so it must be painted afresh.
  virtual bool WasContinued() = 0;
  // The console bytes that a signal ending or stopping the program writes
  // after it has put the terminal back, so that what the shell writes next
  // starts on a line of its own below the picture. Empty for none.
  virtual void SetSignalEnd(std::string_view console_bytes) = 0;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // Whether standard input is the console (a terminal).
  virtual bool StdinIsConsole() = 0;
  // From the start of the run to its end: when standard input is the
  // console, keys typed are not shown (the break keys included); they stay
  // in the input queue. ConsoleDevice::RestoreModes ends it.
  virtual void SilenceKeys() = 0;
  // The wait of the key prompt: after a short pause, typed-ahead keys are
  // discarded, one key is read without echo, and the rest of its bytes are
  // discarded; the terminal modes are restored afterwards. In the background
  // it leaves the terminal alone and waits to be brought to the foreground.
  // Gives false, without a key, when the program was continued or came to
  // the foreground meanwhile: ConsoleDevice::WasContinued then says so, and
  // the console is painted afresh before the wait begins again.
  virtual bool AwaitKey() = 0;
};

class ErrorStream {
 public:
  virtual ~ErrorStream() = default;

  // Whether the locale's character set (LC_ALL, LC_CTYPE, LANG) is UTF-8,
  // so that text for standard error is written in it.
  virtual bool LocaleIsUtf8() = 0;
  // A diagnostic line to standard error; a failed write is ignored.
  virtual void WriteStderr(std::string_view bytes) = 0;
  // The line a failed run ends with on standard error, known before its
  // report and key prompt: a signal that ends the program before
  // WriteHeldStderrLine still writes it on the way out.
  virtual void HoldStderrLine(std::string_view line) = 0;
  virtual void WriteHeldStderrLine() = 0;
};

}  // namespace tarnvel
