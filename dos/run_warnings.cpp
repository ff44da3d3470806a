/*
 * Builds the warning lines of a run and makes names fit to show in them. Note stores finished
 * lines, while the two Append functions extend a line the caller is still building.
 */
#include "dos/run_warnings.h"

#include <cstdio>

#include "dos/code_page_850.h"

namespace tarnvel {
namespace {

bool IsControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

void AppendEscaped(Text& line, unsigned char byte) {
  // Room for a backslash, "x", two digits and the NUL: byte 0x0A becomes \x0A, so a name cannot
  // break the line.
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
  line += escaped;
}

}  // namespace

void RunWarnings::Note(std::string_view what, std::string_view hint) {
  Text line = "tarnvel: warning: ";
  line += what;
  line += "; ";
  line += hint;
  line += '\n';
  lines_.push_back(std::move(line));
}

void AppendShownDosText(Text& line, std::string_view bytes) {
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsControlByte(byte)) {
      AppendEscaped(line, byte);
    } else if (byte >= 0x80) {
      AppendShownCharacter(line, byte);
    } else {
      line += c;
    }
  }
}

// Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences whole.
void AppendShownHostPath(Text& line, std::string_view path) {
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsControlByte(byte)) {
      AppendEscaped(line, byte);
    } else {
      line += c;
    }
  }
}

}  // namespace tarnvel
