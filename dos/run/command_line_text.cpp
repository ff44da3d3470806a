/*
 * Builds the command line text from the words passed in alone, using no run state.
 */
#include "dos/run/command_line_text.h"

#include <algorithm>

namespace tarnvel {

Text CommandLineText(const std::vector<std::string>& words) {
  Text joined;
  for (const std::string& word : words) {
    if (&word != &words.front()) joined += ' ';
    joined += word;
  }
  const std::size_t start = std::min(joined.find_first_not_of(' '), joined.size());
  // The explicit length 2 keeps NUL in the set; "  ab\rc" starts at 2, stops at 4 and gives "AB".
  return AsciiCapitals(
      joined.substr(start, joined.find_first_of(std::string_view("\r\0", 2), start) - start));
}

}  // namespace tarnvel
