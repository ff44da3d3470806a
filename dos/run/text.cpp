#include "dos/run/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "dos/run/code_page_850.h"
#include "dos/run/run_error.h"

namespace tarnvel {
namespace {

void CheckCount(int n, RaiseSite site) {
  if (n < 0) RaiseError(kIllegalFunctionCall, site);
}

// Nodelist text is nearly all ASCII, so eight bytes without a high bit are
// capitalised at once: each small letter loses its 0x20. Other words go
// through the table byte by byte.
void CapitaliseInPlace(Text& t) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = kOnes * 0x80;
  std::size_t i = 0;
  for (; i + 8 <= t.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, t.data() + i, sizeof word);
    if ((word & kHigh) == 0) {
      const std::uint64_t from_a = word + kOnes * (0x80 - 'a');
      const std::uint64_t past_z = word + kOnes * (0x80 - 'z' - 1);
      word -= ((from_a & ~past_z) & kHigh) >> 2;
      std::memcpy(t.data() + i, &word, sizeof word);
    } else {
      for (std::size_t j = i; j < i + 8; ++j)
        t[j] = static_cast<char>(Capital(static_cast<unsigned char>(t[j])));
    }
  }
  for (; i < t.size(); ++i) t[i] = static_cast<char>(Capital(static_cast<unsigned char>(t[i])));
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
    const std::size_t end = std::min(path.find_first_of(separators, start), path.size());
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

// Straight into the target's own room: the head of every line of a nodelist
// is taken this way.
void AssignCapitals(Text& target, std::string_view source) {
  target.resize(source.size());
  std::transform(source.begin(), source.end(), target.begin(),
                 [](char c) { return static_cast<char>(Capital(static_cast<unsigned char>(c))); });
}

Text Right(std::string_view t, int n, RaiseSite site) {
  CheckCount(n, site);
  const std::size_t count = std::min(t.size(), static_cast<std::size_t>(n));
  return Text(t.substr(t.size() - count));
}

int Find(int start, std::string_view haystack, std::string_view needle, RaiseSite site) {
  if (start < 1) RaiseError(kIllegalFunctionCall, site);
  const auto from = static_cast<std::size_t>(start - 1);
  if (haystack.empty() || from > haystack.size()) return 0;
  const std::size_t at = haystack.find(needle, from);
  return at == std::string_view::npos ? 0 : static_cast<int>(at + 1);
}

Text Join(std::initializer_list<std::string_view> pieces, RaiseSite site) {
  Text result;
  JoinInto(result, pieces, site);
  return result;
}

void JoinInto(Text& result, std::initializer_list<std::string_view> pieces, RaiseSite site) {
  std::size_t length = 0;
  for (std::string_view piece : pieces) length += piece.size();
  if (length > kMaxTextLength) RaiseError(kIllegalFunctionCall, site);
  // Every route line is joined here: the pieces go straight into the room,
  // without the checks of one append after another.
  result.resize(length);
  char* out = result.data();
  for (std::string_view piece : pieces) out = std::copy(piece.begin(), piece.end(), out);
}

Text Normalise(std::string_view t) {
  Text result(t);
  NormaliseInPlace(result);
  return result;
}

void NormaliseInPlace(Text& t) {
  const std::size_t first = t.find_first_not_of(' ');
  if (first == Text::npos) {
    t.clear();
    return;
  }
  t.erase(t.find_last_not_of(' ') + 1);
  t.erase(0, first);
  CapitaliseInPlace(t);
}

}  // namespace tarnvel
