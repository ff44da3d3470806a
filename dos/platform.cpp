/*
 * Everything here reads the current run's platform, whose host and terminal pointers must be set
 * before Host or Term dereferences them.
 */
#include "dos/platform.h"

#include <algorithm>

#include "dos/run_context.h"

namespace tarnvel {

HostFileSystem& Host() { return *CurrentRun().platform.host; }

Terminal& Term() { return *CurrentRun().platform.terminal; }

Text CommandLineText() {
  const std::vector<std::string>& words = CurrentRun().platform.words;
  Text joined;
  for (const std::string& word : words) {
    if (&word != &words.front()) joined += ' ';
    joined += word;
  }
  // For blanks only, the search gives npos; min makes it the size, where substr returns an empty
  // text instead of throwing.
  const std::size_t start = std::min(joined.find_first_not_of(' '), joined.size());
  Text text =
      joined.substr(start, joined.find_first_of(std::string_view("\r\0", 2), start) - start);
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace tarnvel
