// What reaches standard error: every byte that the locale does not show as
// a printable character is written as \xNN, and nothing else changes.

#include "dos/run/stderr_line.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnvel {
namespace {

TEST(PrintableLine, EscapesExactlyWhatTheLocaleCannotShow) {
  struct Case {
    const char* what;
    std::string line;
    std::string in_utf8;      // in a UTF-8 locale
    std::string single_byte;  // in a single-byte locale
  };
  const Case cases[] = {
      {"plain text and a backslash", "D:\\NET\\NODELIST.*", "D:\\NET\\NODELIST.*",
       "D:\\NET\\NODELIST.*"},
      {"an escape already made stays", "ROUTES.LST\\x09", "ROUTES.LST\\x09", "ROUTES.LST\\x09"},
      {"C0 controls and DEL", std::string("a\tb\x1B[2J\x7F\0c", 10), "a\\x09b\\x1B[2J\\x7F\\x00c",
       "a\\x09b\\x1B[2J\\x7F\\x00c"},
      {"CSI as UTF-8 (U+009B) and the last C1, U+009F", "x\xC2\x9By\xC2\x9F",
       "x\\xC2\\x9By\\xC2\\x9F", "x\xC2\\x9By\xC2\\x9F"},
      {"a raw C1 byte", "\x9B:", "\\x9B:", "\\x9B:"},
      {"letters and box characters stay in UTF-8", "Fid\xC3\xB6 \xE2\x95\x94 \xC2\xA0",
       "Fid\xC3\xB6 \xE2\x95\x94 \xC2\xA0", "Fid\xC3\xB6 \xE2\\x95\\x94 \xC2\xA0"},
      {"code page 850 letters in a single-byte locale", "FID\x94 \x82t\xE9", "FID\\x94 \\x82t\\xE9",
       "FID\\x94 \\x82t\xE9"},
      {"a four-byte character", "\xF0\x9F\x93\xA0", "\xF0\x9F\x93\xA0", "\xF0\\x9F\\x93\xA0"},
      {"a lone continuation byte and a cut character", "a\xA9 b\xE2\x95", "a\\xA9 b\\xE2\\x95",
       "a\xA9 b\xE2\\x95"},
      {"overlong forms, a surrogate, above U+10FFFF",
       "\xC0\xAF\xE0\x80\xAF\xED\xA0\x80\xF4\x90\x80\x80",
       "\\xC0\\xAF\\xE0\\x80\\xAF\\xED\\xA0\\x80\\xF4\\x90\\x80\\x80",
       "\xC0\xAF\xE0\\x80\xAF\xED\xA0\\x80\xF4\\x90\\x80\\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrintableLine(c.line, true), c.in_utf8) << c.what;
    EXPECT_EQ(PrintableLine(c.line, false), c.single_byte) << c.what;
    // A printable line is printable already.
    EXPECT_EQ(PrintableLine(c.in_utf8, true), c.in_utf8) << c.what;
    EXPECT_EQ(PrintableLine(c.single_byte, false), c.single_byte) << c.what;
  }
}

}  // namespace
}  // namespace tarnvel
