/*
 * Holds the installed platform for the whole process; InstallPlatform must run before Host or
 * Term, which dereference what it set.
 */
#include "services/platform.h"

namespace tarnvel {
namespace {

Platform installed;

}  // namespace

void InstallPlatform(const Platform& platform) { installed = platform; }

HostFileSystem& Host() { return *installed.host; }

Terminal& Term() { return *installed.terminal; }

Text CommandLineText() {
  Text joined;
  for (const std::string& word : installed.words) {
    // Compares addresses, not contents, so a repeated first word still gets its blank.
    if (&word != &installed.words.front()) joined += ' ';
    joined += word;
  }
  const std::size_t start = std::min(joined.find_first_not_of(' '), joined.size());
  // The explicit length 2 keeps the NUL in the set of end characters.
  Text text =
      joined.substr(start, joined.find_first_of(std::string_view("\r\0", 2), start) - start);
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace tarnvel
