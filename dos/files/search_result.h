#pragma once

// What a directory search saw: the file it found and the others that match,
// or, when it found none, the entries that look like what it was after and
// why each was passed over. The steps keep it for what they tell of the
// search.

#include <string>
#include <string_view>
#include <vector>

#include "dos/run/shown_names.h"
#include "dos/run/text.h"

namespace tarnvel {

// An entry whose name begins, leading dots aside, with what the pattern
// fixes before its first wildcard or dot, as the two look to the sysop.
struct LookAlike {
  enum class Passed { kHidden, kAnotherUsers, kNotOrdinaryFile, kNoMatch };

  std::string host_name;
  Text dos_name;  // as the search saw it
  Passed why;     // why the search passed it over
};

struct SearchResult {
  // The bare DOS name of the first ordinary file that matches, or the empty
  // text.
  Text found;
  // The resolved pattern and the resolved directory it names.
  Text pattern;
  Text directory;
  // The host directory listed; empty when there was none to list.
  std::string host_directory;
  // After a search for a file to read that found one: the host name of the
  // file found and those of the other ordinary files that match, in the
  // order the directory lists them. Only the first is ever read, and it
  // need not be the newest.
  std::string taken;
  std::vector<std::string> others;
  // After a search that found nothing in a directory it listed: the
  // entries there that look like what it was after, in listing order.
  std::vector<LookAlike> look_alikes;

  // Whether the search would have found the file of this resolved name.
  bool WouldFind(std::string_view resolved) const;
  // After a search that found nothing in a directory it listed: what it
  // looked for and where, and the first entries that look like it, each
  // with the name the search saw and why it was passed over, with names as
  // names shows them. Empty after any other search.
  Text FoundNothing(const ShownNames& names) const;
};

}  // namespace tarnvel
