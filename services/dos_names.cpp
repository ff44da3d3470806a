#include "services/dos_names.h"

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

bool PassesChecks(std::string_view component, Wildcards wildcards) {
  if (component.empty() || component.front() == ' ' || component.front() == '.') return false;
  for (char c : component) {
    if (IsForbidden(c)) return false;
    if (IsWildcard(c) && wildcards == Wildcards::kRefused) return false;
  }
  return true;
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

}  // namespace

std::optional<Text> ShortenComponent(std::string_view component, Wildcards wildcards) {
  if (!PassesChecks(component, wildcards)) return std::nullopt;
  // A long base keeps its first 8 characters; the rest becomes the extension.
  Text name(component.substr(0, kBaseLength));
  if (std::min(component.find('.'), component.size()) > kBaseLength) name += '.';
  name += component.substr(std::min(kBaseLength, component.size()));
  const std::size_t dot = name.find('.');
  if (dot == Text::npos) return name;
  if (name.find('.', dot + 1) != Text::npos) return std::nullopt;
  // "NAME." is NAME without an extension; a longer extension is cut to 3.
  if (dot + 1 == name.size()) return name.substr(0, dot);
  return name.substr(0, dot + 1 + kExtensionLength);
}

std::optional<Text> DosFormOfHostName(std::string_view host_name) {
  Text name(host_name);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return ShortenComponent(name, Wildcards::kRefused);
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
