#pragma once

// DOS names as the lines on standard error show them: names are code page
// 850 bytes, and where the locale's character set is UTF-8 they are written
// as the screen shows them. Host paths go in as the host has them. Nothing
// is made printable here: WriteStderrLine does that for the whole line.

#include <string_view>

#include "dos/run/text.h"

namespace tarnvel {

struct ShownNames {
  // Whether the locale's character set is UTF-8; set once a run.
  bool utf8 = false;

  Text Shown(std::string_view dos_name) const;
};

}  // namespace tarnvel
