#pragma once

// The program's text: a string of 8-bit characters, 0 to 32,767 long. Every
// operation that could build a longer text ends the run with 5 "Illegal
// function call" at the caller's site; positions count from 1.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/run/raise_site.h"

namespace tarnvel {

using Text = std::string;

inline constexpr std::size_t kMaxTextLength = 32767;

// The last n characters (the whole text when n exceeds its length).
Text Right(std::string_view t, int n, RaiseSite site);
// Position of the first needle at or after start, or 0.
int Find(int start, std::string_view haystack, std::string_view needle, RaiseSite site);
// The pieces joined in order; one allocation for the whole result.
Text Join(std::initializer_list<std::string_view> pieces, RaiseSite site);
// The same into result, which keeps its room: a text made over and over
// allocates nothing once it has grown to its size.
template <std::size_t N>
void JoinInto(Text& result, const std::string_view (&pieces)[N], RaiseSite site);

// Raises 5 at site; kept out of line, away from the joins that check.
[[noreturn]] void RaiseTooLong(RaiseSite site);

// Every route line and every host value shown is joined here, so the join is
// laid out at the caller piece by piece: the lengths of the literal pieces
// are known there, and a single mark is set rather than copied.
template <std::size_t N>
void JoinInto(Text& result, const std::string_view (&pieces)[N], RaiseSite site) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    const std::size_t length = (pieces[I].size() + ...);
    if (length > kMaxTextLength) RaiseTooLong(site);
    result.resize(length);
    char* out = result.data();
    const auto put = [&out](std::string_view piece) {
      if (piece.size() == 1) {
        *out++ = piece.front();
      } else {
        out = std::copy(piece.begin(), piece.end(), out);
      }
    };
    (put(pieces[I]), ...);
  }
  (std::make_index_sequence<N>{});
}

// target becomes source; a target that holds it already is left alone, so
// that a name given again for every route line costs a comparison only.
inline void AssignChanged(Text& target, std::string_view source) {
  if (target != source) target.assign(source);
}

// Capitals of code page 850, then leading and trailing blanks removed.
Text Normalise(std::string_view t);
// t without its leading and trailing blanks. The capitals of code page 850
// make no blank and no comma of another byte, so a part of a text as
// normalised is the same part of this, in capitals.
std::string_view WithoutBlanks(std::string_view t);
// target becomes source in capitals, blanks and all, keeping its room.
void AssignCapitals(Text& target, std::string_view source);
// a..z in capitals, every other byte as it is: how the command line and a
// host name's DOS form are capitalised, leaving accented letters alone.
Text AsciiCapitals(std::string_view t);
// A..Z in small letters, every other byte as it is.
Text AsciiSmallLetters(std::string_view t);

// The components of a path between separators (any of separators); repeated
// separators count as one, as a Linux user expects of "a//b".
std::vector<std::string_view> SplitPath(std::string_view path, std::string_view separators);

}  // namespace tarnvel
