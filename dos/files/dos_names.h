#pragma once

// The DOS form of one name component. The same rule decides whether a name
// the program is given is valid, and under which name a host directory entry
// is visible to the program, so both always agree. An entry that has no DOS
// form of its own is seen under a short name instead.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/run/text.h"

namespace tarnvel {

enum class Wildcards { kRefused, kAllowed };

// The component checked and shortened to 8.3: not empty, no byte below 32,
// none of " + , : ; < = > [ ] | and no separator (\ or /), no leading blank
// or dot, at most one dot (counting the dot that a base of more than 8
// characters gets after its eighth, so "NODELISTS." has two), extension cut
// to 3, a final dot with nothing after it dropped ("NODELIST." is NODELIST),
// blanks that end the base or the extension dropped ("A.BC D" is A.BC).
// "*" and "?" pass only when allowed. Letters are not changed here. Empty
// when the component has no DOS form.
std::optional<Text> ShortenComponent(std::string_view component, Wildcards wildcards);
// Why ShortenComponent finds no DOS form, in words that follow the
// component ("has two dots"); empty when it has one.
std::string_view WhyNoDosForm(std::string_view component, Wildcards wildcards);

// The short names given to the entries of one host directory that have no
// DOS form of their own, by host name.
using ShortNames = std::map<std::string, Text, std::less<>>;

// The name under which a host entry is visible: its own DOS form (a..z in
// capitals, then ShortenComponent without wildcards); without one, its short
// name among short_names, those given in its directory. Empty when it has no
// own form and no short names are given.
std::optional<Text> DosFormOfHostName(std::string_view host_name,
                                      const ShortNames* short_names = nullptr);

// The short names of the entries of a directory's listing that have no DOS
// form of their own, made the way long-name file systems give DOS programs
// one: BASIS~N.EXT. Capitals as for a DOS form, blanks and leading dots
// dropped; the extension follows the last dot, cut to 3; the basis is what
// precedes it without its dots ("_" when empty), cut so that it stays within
// 8 characters with "~N"; refused bytes become "_". N is the smallest number
// from 1 up that makes a name that is the same (SameDosName) as no DOS form
// of the directory and no short name already given. The entries get theirs
// in the byte order of their host names, so the listing order plays no part.
ShortNames GiveShortNames(const std::vector<std::string>& listing);

// Whether two DOS names are the same name: equal once both are in capitals
// by code page 850, as a name from the command line and one from a file may
// differ in the case of their accented letters.
bool SameDosName(std::string_view a, std::string_view b);

// The form two names share when they look alike to the sysop although
// they are not the same DOS name: a..z in capitals, and each run of bytes
// outside ASCII as one mark, whatever character set or case they are in.
// So Fid\x94 (code page 850) and Fid\xC3\xB6 (UTF-8) both look like FID?.
Text LookAlikeForm(std::string_view name);

// Whether a DOS name (as DosFormOfHostName gives it) matches a pattern with
// "*" and "?" as the DOS directory search matches: both are seen as 8 + 3
// fields padded with blanks, "*" fills the rest of its field with "?", "?"
// matches any character or the padding, any other character matches itself
// as SameDosName compares. So NAME.* matches NAME with any extension and
// NAME without one, *.* matches every name, and a pattern without a dot
// matches only names without an extension.
bool MatchesPattern(std::string_view dos_name, std::string_view pattern);

}  // namespace tarnvel
