#pragma once

// Code page 850, the character set of the program's texts: the capital of
// each letter, and how a byte looks on a UTF-8 terminal.

#include <array>
#include <string>

namespace tarnvel {

namespace code_page_850 {
// Code page 850 capitals: a..z and the 32 accented small letters that have a
// capital in the code page. Built at compile time, so that Capital() is a
// table look-up that inlines into the loops that capitalise a line.
constexpr std::array<unsigned char, 256> MakeCapitals() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 'a' + 'A');
  constexpr unsigned char kAccented[][2] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
      {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
      {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
      {0x97, 0xEB}, {0x98, 0x59}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0},
      {0xA3, 0xE9}, {0xA4, 0xA5}, {0xA6, 0x41}, {0xA7, 0x4F}, {0xC6, 0xC7}, {0xE4, 0xE5},
      {0xE7, 0xE8}, {0xEC, 0xED}};
  for (const auto& pair : kAccented) table[pair[0]] = pair[1];
  return table;
}

inline constexpr std::array<unsigned char, 256> kCapitals = MakeCapitals();

}  // namespace code_page_850

// The capital of one code page 850 byte; every other byte is returned as is.
inline unsigned char Capital(unsigned char c) { return code_page_850::kCapitals[c]; }

// Appends the UTF-8 form of the character that byte c shows as: 128..255 by
// the code page 850 table, 1..31 and 127 by the classic PC glyphs, 0 as a
// blank. No byte comes out as a control character, so a shown text can never
// act as a terminal command.
void AppendShownCharacter(std::string& out, unsigned char c);

}  // namespace tarnvel
