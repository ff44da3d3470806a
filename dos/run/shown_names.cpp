#include "dos/run/shown_names.h"

#include "dos/run/code_page_850.h"

namespace tarnvel {

// Control bytes stay: the line is made printable as a whole when it is
// written.
Text ShownNames::Shown(std::string_view dos_name) const {
  if (!utf8) return Text(dos_name);
  Text shown;
  for (char c : dos_name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      AppendShownCharacter(shown, byte);
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace tarnvel
