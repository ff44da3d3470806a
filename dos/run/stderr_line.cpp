/*
 * Turns a line of arbitrary bytes into printable text and hands it to the error stream, to be
 * written or held. PrintableLine walks the line one character at a time, copying what is printable
 * and escaping the rest byte by byte. In UTF-8, Utf8Length decides how far each step goes.
 */
#include "dos/run/stderr_line.h"

#include <cstdio>

namespace tarnvel {
namespace {

void AppendEscaped(Text& out, std::string_view bytes) {
  for (char c : bytes) {
    // Room for the backslash, the x, two digits and the closing NUL: byte 0x1B becomes \x1B.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
    out += escaped;
  }
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character at the start of bytes (no
// overlong form, no surrogate, nothing above U+10FFFF), or 0.
std::size_t Utf8Length(std::string_view bytes) {
  const auto at = [&](std::size_t i) {
    // Past the end reads as 0, which is no continuation byte, so a character cut short is refused.
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
  };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the byte after the lead
  unsigned char high = 0xBF;
  // C0 and C1 are left out because they could only start overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsContinuation(at(i))) return 0;
  }
  return length;
}

bool IsC0OrDelete(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

Text PrintableLine(std::string_view line, bool utf8) {
  Text out;
  out.reserve(line.size());
  std::size_t i = 0;
  while (i < line.size()) {
    const auto byte = static_cast<unsigned char>(line[i]);
    std::size_t length = 1;
    bool printable = !IsC0OrDelete(byte);
    if (utf8 && byte >= 0x80) {
      length = Utf8Length(line.substr(i));
      // U+0080 to U+009F are C2 80 to C2 9F.
      printable = length > 0 && !(byte == 0xC2 && static_cast<unsigned char>(line[i + 1]) < 0xA0);
      // Only this byte is escaped and the scan resumes at the next: E2 82 41 comes out as
      // \xE2\x82A.
      if (length == 0) length = 1;
    } else if (!utf8 && byte >= 0x80 && byte <= 0x9F) {
      printable = false;
    }
    const std::string_view character = line.substr(i, length);
    if (printable) {
      out += character;
    } else {
      AppendEscaped(out, character);
    }
    i += length;
  }
  return out;
}

void WriteStderrLine(ErrorStream& errors, bool utf8, std::string_view line) {
  // The line feed is added last, or it would itself be escaped as \x0A.
  errors.WriteStderr(PrintableLine(line, utf8) + '\n');
}

void HoldStderrLine(ErrorStream& errors, bool utf8, std::string_view line) {
  errors.HoldStderrLine(PrintableLine(line, utf8) + '\n');
}

}  // namespace tarnvel
