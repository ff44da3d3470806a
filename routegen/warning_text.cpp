/*
 * Builds the pieces of warning text, passing file names and nodelist bytes through ShownNames
 * first.
 */
#include "routegen/warning_text.h"

#include <string>

namespace tarnvel {
namespace {

constexpr std::size_t kLineStartShown = 40;

}  // namespace

Text ShownFile(const ShownNames& names, std::string_view dos_name, std::string_view host_path) {
  Text shown = names.Shown(dos_name);
  if (host_path.empty()) return shown;
  return shown + " (" + Text(host_path) + ")";
}

Text ShownLineStart(const ShownNames& names, std::string_view line) {
  // The cut comes before Shown, so the limit counts bytes as read; a line of exactly 40 gets no
  // dots.
  Text shown = "\"" + names.Shown(line.substr(0, kLineStartShown));
  if (line.size() > kLineStartShown) shown += "...";
  return shown + "\"";
}

Text Counted(long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + Text(count == 1 ? one : many);
}

}  // namespace tarnvel
