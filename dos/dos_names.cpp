#include "dos/dos_names.h"

#include <algorithm>
#include <array>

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

Text AsciiCapitals(std::string_view host_name) {
  Text name(host_name);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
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

std::optional<Text> DosFormOfHostName(std::string_view host_name) {
  return ShortenComponent(AsciiCapitals(host_name), Wildcards::kRefused);
}

std::string_view WhyHostNameHasNoDosForm(std::string_view host_name) {
  return WhyNoDosForm(AsciiCapitals(host_name), Wildcards::kRefused);
}

bool MatchesPattern(std::string_view dos_name, std::string_view pattern) {
  const Fields name = ToFields(dos_name);
  const Fields wanted = ToFields(pattern);
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (wanted[i] != '?' && wanted[i] != name[i]) return false;
  }
  return true;
}

}  // namespace tarnvel
