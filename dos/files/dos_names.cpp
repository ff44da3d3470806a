#include "dos/files/dos_names.h"

#include <algorithm>
#include <array>
#include <set>

#include "dos/run/code_page_850.h"

namespace tarnvel {
namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;

bool IsWildcard(char c) { return c == '*' || c == '?'; }

// Bytes that DOS keeps out of a name: controls, the separators and the
// characters its command language gives a meaning.
bool IsForbidden(char c) {
  constexpr std::string_view kForbidden = "\"+,:;<=>[]|\\/";
  return static_cast<unsigned char>(c) < 32 || kForbidden.find(c) != std::string_view::npos;
}

// Why the component fails the checks, or empty when it passes them.
std::string_view FailedCheck(std::string_view component, Wildcards wildcards) {
  if (component.empty()) return "is empty";
  if (component.front() == ' ') return "begins with a blank";
  if (component.front() == '.') return "begins with a dot";
  for (char c : component) {
    if (static_cast<unsigned char>(c) < 32) return "holds a control character";
    if (IsForbidden(c)) return "holds one of \" + , : ; < = > [ ] | \\ /";
    if (IsWildcard(c) && wildcards == Wildcards::kRefused) return "holds a wildcard (* or ?)";
  }
  return {};
}

std::string_view WithoutTrailingBlanks(std::string_view part) {
  return part.substr(0, part.find_last_not_of(' ') + 1);
}

// The DOS form of component in *dos, or why it has none. Blanks that end the
// base or the extension once shortened are dropped, as the blank-padded 8 + 3
// fields of DOS never tell them apart: so a DOS form names the entry it came
// from, and a resolved name resolves to itself.
std::string_view Shorten(std::string_view component, Wildcards wildcards, Text* dos) {
  if (const std::string_view failed = FailedCheck(component, wildcards); !failed.empty()) {
    return failed;
  }
  // A long base keeps its first 8 characters; the rest becomes the extension.
  Text name(component.substr(0, kBaseLength));
  const bool dot_inserted = std::min(component.find('.'), component.size()) > kBaseLength;
  if (dot_inserted) name += '.';
  name += component.substr(std::min(kBaseLength, component.size()));
  const std::size_t dot = name.find('.');
  if (dot == Text::npos) {
    *dos = WithoutTrailingBlanks(name);
    return {};
  }
  if (name.find('.', dot + 1) != Text::npos) {
    return dot_inserted ? "has two dots once its base is cut to 8 characters" : "has two dots";
  }
  // "NAME." is NAME without an extension; a longer extension is cut to 3.
  const std::string_view base = WithoutTrailingBlanks(std::string_view(name).substr(0, dot));
  const std::string_view extension =
      WithoutTrailingBlanks(std::string_view(name).substr(dot + 1, kExtensionLength));
  *dos = base;
  if (!extension.empty()) {
    *dos += '.';
    *dos += extension;
  }
  return {};
}

// A name as the directory search of DOS sees it: 8 + 3 characters, blank
// padded, with "*" spread as "?" over the rest of its field.
using Fields = std::array<char, kBaseLength + kExtensionLength>;

void FillField(std::string_view part, char* field, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (i < part.size() && part[i] == '*') {
      for (; i < length; ++i) field[i] = '?';
      return;
    }
    field[i] = i < part.size() ? part[i] : ' ';
  }
}

Fields ToFields(std::string_view name) {
  Fields fields;
  const std::size_t dot = name.find('.');
  FillField(name.substr(0, dot), fields.data(), kBaseLength);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  FillField(extension, fields.data() + kBaseLength, kExtensionLength);
  return fields;
}

// The form in which names are told apart: capitals by code page 850.
Text CapitalsOf(std::string_view name) {
  Text capitals;
  AssignCapitals(capitals, name);
  return capitals;
}

bool SameCharacter(char a, char b) {
  return Capital(static_cast<unsigned char>(a)) == Capital(static_cast<unsigned char>(b));
}

// What a short name is made of, before its number.
struct Basis {
  Text base;
  Text extension;
};

Basis BasisOf(std::string_view host_name) {
  Text name;
  for (char c : AsciiCapitals(host_name)) {
    if (c != ' ') name += c;
  }
  name.erase(0, name.find_first_not_of('.'));
  Basis basis;
  if (const std::size_t dot = name.rfind('.'); dot != Text::npos) {
    basis.extension = name.substr(dot + 1, kExtensionLength);
    name.erase(dot);
  }
  std::erase(name, '.');
  basis.base = name.empty() ? "_" : name;
  for (Text* part : {&basis.base, &basis.extension}) {
    for (char& c : *part) {
      if (IsForbidden(c) || IsWildcard(c)) c = '_';
    }
  }
  return basis;
}

// BASIS~N.EXT, the basis cut so that the base stays within 8 characters.
Text ShortName(const Basis& basis, int number) {
  const Text tail = "~" + std::to_string(number);
  Text name = basis.base.substr(0, kBaseLength - std::min(kBaseLength, tail.size()));
  name += tail;
  if (!basis.extension.empty()) {
    name += '.';
    name += basis.extension;
  }
  return name;
}

}  // namespace

std::optional<Text> ShortenComponent(std::string_view component, Wildcards wildcards) {
  Text dos;
  if (!Shorten(component, wildcards, &dos).empty()) return std::nullopt;
  return dos;
}

std::string_view WhyNoDosForm(std::string_view component, Wildcards wildcards) {
  Text dos;
  return Shorten(component, wildcards, &dos);
}

std::optional<Text> DosFormOfHostName(std::string_view host_name, const ShortNames* short_names) {
  std::optional<Text> own = ShortenComponent(AsciiCapitals(host_name), Wildcards::kRefused);
  if (own || short_names == nullptr) return own;
  const auto given = short_names->find(host_name);
  if (given == short_names->end()) return std::nullopt;
  return given->second;
}

ShortNames GiveShortNames(const std::vector<std::string>& listing) {
  // Every name given in the directory, in capitals: a short name differs
  // from each of them without regard to case.
  std::set<Text> taken;
  std::vector<std::string_view> needing;
  for (const std::string& name : listing) {
    if (const std::optional<Text> own = DosFormOfHostName(name)) {
      taken.insert(CapitalsOf(*own));
    } else {
      needing.push_back(name);
    }
  }
  std::sort(needing.begin(), needing.end());
  // Every number up to the last one given for a basis is taken, so the next
  // entry of that basis starts above it: a directory of many names of one
  // basis costs no more than a few.
  std::map<Text, int> last_numbers;
  ShortNames short_names;
  for (std::string_view name : needing) {
    const Basis basis = BasisOf(name);
    int& number = last_numbers[CapitalsOf(basis.base + '.' + basis.extension)];
    Text short_name;
    do {
      short_name = ShortName(basis, ++number);
    } while (!taken.insert(CapitalsOf(short_name)).second);
    short_names.emplace(name, std::move(short_name));
  }
  return short_names;
}

Text LookAlikeForm(std::string_view name) {
  constexpr char kOutsideAscii = '\x80';
  Text form;
  for (char c : AsciiCapitals(name)) {
    if (static_cast<unsigned char>(c) < 0x80) {
      form += c;
    } else if (form.empty() || form.back() != kOutsideAscii) {
      form += kOutsideAscii;
    }
  }
  return form;
}

bool SameDosName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameCharacter);
}

bool MatchesPattern(std::string_view dos_name, std::string_view pattern) {
  const Fields name = ToFields(dos_name);
  const Fields wanted = ToFields(pattern);
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (wanted[i] != '?' && !SameCharacter(wanted[i], name[i])) return false;
  }
  return true;
}

}  // namespace tarnvel
