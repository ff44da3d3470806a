/*
 * Builds each warning whole when it is noted and keeps them in order.
 */
#include "dos/run/run_warnings.h"

#include <utility>

namespace tarnvel {

void RunWarnings::Note(std::string_view what, std::string_view hint) {
  Text line = "tarnvel: warning: ";
  line += what;
  line += "; ";
  line += hint;
  lines_.push_back(std::move(line));
}

}  // namespace tarnvel
