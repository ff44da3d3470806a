#pragma once

// The DOS form of one name component. The same rule decides whether a name
// the program is given is valid, and under which name a host directory entry
// is visible to the program, so both always agree.

#include <optional>
#include <string_view>

#include "dos/text.h"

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

// The name under which a host entry is visible: a..z in capitals, then
// ShortenComponent without wildcards. Empty when the entry is invisible.
std::optional<Text> DosFormOfHostName(std::string_view host_name);
// Why a host entry is invisible, as WhyNoDosForm says it.
std::string_view WhyHostNameHasNoDosForm(std::string_view host_name);

// Whether a DOS name (as DosFormOfHostName gives it) matches a pattern with
// "*" and "?" as the DOS directory search matches: both are seen as 8 + 3
// fields padded with blanks, "*" fills the rest of its field with "?", "?"
// matches any character or the padding. So NAME.* matches NAME with any
// extension and NAME without one, *.* matches every name, and a pattern
// without a dot matches only names without an extension.
bool MatchesPattern(std::string_view dos_name, std::string_view pattern);

}  // namespace tarnvel
