#pragma once

// How a byte of code page 850 looks on a UTF-8 terminal.

#include <string>

namespace tarnvel {

// Appends the UTF-8 form of the character that byte c shows as: 128..255 by
// the code page 850 table, 1..31 and 127 by the classic PC glyphs, 0 as a
// blank. No byte comes out as a control character, so a shown text can never
// act as a terminal command.
void AppendShownCharacter(std::string& out, unsigned char c);

}  // namespace tarnvel
