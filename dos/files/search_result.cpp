#include "dos/files/search_result.h"

#include <algorithm>

#include "dos/files/dos_names.h"

namespace tarnvel {
namespace {

constexpr std::size_t kLookAlikesShown = 3;

Text WhyPassedOver(const LookAlike& entry, std::string_view pattern, const ShownNames& names) {
  switch (entry.why) {
    case LookAlike::Passed::kHidden:
      return " is hidden (its name begins with a dot)";
    case LookAlike::Passed::kAnotherUsers:
      return " belongs to another user, in a folder anyone can write in, so it is passed over";
    case LookAlike::Passed::kNotOrdinaryFile:
      return " is not an ordinary file";
    case LookAlike::Passed::kNoMatch:
      break;
  }
  return " does not match " + names.Shown(pattern);
}

}  // namespace

bool SearchResult::WouldFind(std::string_view resolved) const {
  const std::size_t split = pattern.find_last_of('\\');
  return split != Text::npos && resolved.find_last_of('\\') == split &&
         resolved.substr(0, split) == std::string_view(pattern).substr(0, split) &&
         MatchesPattern(resolved.substr(split + 1), std::string_view(pattern).substr(split + 1));
}

// A long name's short name rarely matches ("nodelist.359.gz, seen as
// NODELI~1.GZ, does not match NODELIST.*"), and a name that nearly matches
// shows a slip in the pattern.
Text SearchResult::FoundNothing(const ShownNames& names) const {
  if (!found.empty() || host_directory.empty()) return {};
  const std::string_view wanted = std::string_view(pattern).substr(pattern.find_last_of('\\') + 1);
  Text described;
  for (std::size_t i = 0; i < std::min(look_alikes.size(), kLookAlikesShown); ++i) {
    const LookAlike& entry = look_alikes[i];
    if (!described.empty()) described += "; ";
    described += entry.host_name;
    if (entry.host_name != entry.dos_name)
      described += ", seen as " + names.Shown(entry.dos_name) + ",";
    described += WhyPassedOver(entry, wanted, names);
  }
  if (look_alikes.size() > kLookAlikesShown) {
    described += "; and " + std::to_string(look_alikes.size() - kLookAlikesShown) + " more";
  }
  const std::string_view head = wanted.substr(0, wanted.find_first_of("*?."));
  if (described.empty() && !head.empty()) {
    described = "no name in it begins with " + names.Shown(head);
  }
  Text line = "the search for " + names.Shown(wanted) + " in " + names.Shown(directory) + " (" +
              host_directory + ") found nothing";
  if (!described.empty()) line += "; " + described;
  return line;
}

}  // namespace tarnvel
