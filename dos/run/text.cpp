/*
 * Cuts, searches, joins and capitalises texts held as plain bytes. Operations that take a site
 * check their counts or lengths first and raise the run error there; the others accept any input.
 * Normalise trims before it capitalises, so the blanks at the ends are never converted.
 */
#include "dos/run/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dos/run/code_page_850.h"
#include "dos/run/run_error.h"

namespace tarnvel {
namespace {

void CheckCount(int n, RaiseSite site) {
  // A negative count must stop here: cast to size_t it would become a huge one.
  if (n < 0) RaiseError(kIllegalFunctionCall, site);
}

}  // namespace

Text AsciiCapitals(std::string_view t) {
  Text result(t);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

Text AsciiSmallLetters(std::string_view t) {
  Text result(t);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

std::vector<std::string_view> SplitPath(std::string_view path, std::string_view separators) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start < path.size()) {
    // With no separator left, npos is clamped to the path's end, so the last component is still
    // taken.
    const std::size_t end = std::min(path.find_first_of(separators, start), path.size());
    // Empty components are skipped: "/a//b" gives "a" and "b". The views point into path, which
    // must outlive them.
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

// Straight into the target's own room: the head of every line of a nodelist
// is taken this way. Nodelist text is nearly all ASCII, so eight bytes
// without a high bit are put in capitals at once: each small letter loses
// its 0x20. Other words go through the table byte by byte.
void AssignCapitals(Text& target, std::string_view source) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = kOnes * 0x80;
  target.resize(source.size());
  // Taken after the resize, which may move the text.
  char* const out = target.data();
  std::size_t i = 0;
  for (; i + 8 <= source.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, source.data() + i, sizeof word);
    if ((word & kHigh) == 0) {
      // Per byte this adds 0x1F, which sets the high bit from 'a' on; the next line adds 5, which
      // sets it only beyond 'z'. Bytes below 0x80 cannot carry into their neighbours.
      const std::uint64_t from_a = word + kOnes * (0x80 - 'a');
      const std::uint64_t past_z = word + kOnes * (0x80 - 'z' - 1);
      // A high bit shifted right by two is 0x20. For 'm' (0x6D) the sums are 0x8C and 0x72, so
      // 0x20 is taken off, leaving 'M' (0x4D).
      word -= ((from_a & ~past_z) & kHigh) >> 2;
      std::memcpy(out + i, &word, sizeof word);
    } else {
      for (std::size_t j = i; j < i + 8; ++j) {
        out[j] = static_cast<char>(Capital(static_cast<unsigned char>(source[j])));
      }
    }
  }
  for (; i < source.size(); ++i) {
    out[i] = static_cast<char>(Capital(static_cast<unsigned char>(source[i])));
  }
}

Text Right(std::string_view t, int n, RaiseSite site) {
  CheckCount(n, site);
  const std::size_t count = std::min(t.size(), static_cast<std::size_t>(n));
  return Text(t.substr(t.size() - count));
}

int Find(int start, std::string_view haystack, std::string_view needle, RaiseSite site) {
  if (start < 1) RaiseError(kIllegalFunctionCall, site);
  const auto from = static_cast<std::size_t>(start - 1);
  // An empty haystack gives 0 even for an empty needle. A start one past the end is allowed: an
  // empty needle in "abc" from 4 is found at 4.
  if (haystack.empty() || from > haystack.size()) return 0;
  const std::size_t at = haystack.find(needle, from);
  return at == std::string_view::npos ? 0 : static_cast<int>(at + 1);
}

Text Join(std::initializer_list<std::string_view> pieces, RaiseSite site) {
  std::size_t length = 0;
  for (std::string_view piece : pieces) length += piece.size();
  // Checked before anything is allocated; exactly 32,767 characters still pass.
  if (length > kMaxTextLength) RaiseTooLong(site);
  Text result;
  result.reserve(length);
  for (std::string_view piece : pieces) result.append(piece);
  return result;
}

void RaiseTooLong(RaiseSite site) { RaiseError(kIllegalFunctionCall, site); }

Text Normalise(std::string_view t) {
  Text result;
  AssignCapitals(result, WithoutBlanks(t));
  return result;
}

std::string_view WithoutBlanks(std::string_view t) {
  const std::size_t first = t.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return t.substr(first, t.find_last_not_of(' ') + 1 - first);
}

}  // namespace tarnvel
