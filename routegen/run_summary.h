#pragma once

// What a run did with its files, as the run itself named them: kept as the
// steps go, so that a caller can tell afterwards what the run read, deleted
// and wrote. Nothing in it changes what the run does.

#include <optional>
#include <string>
#include <string_view>

#include "dos/files/open_files.h"
#include "dos/run/shown_names.h"
#include "dos/run/text.h"

namespace tarnvel {

struct RunFileName {
  Text dos_name;          // the resolved DOS name, as standard error shows it
  std::string host_path;  // the host entry behind it
};

// A file the run worked on, by its resolved name and its host entry.
inline RunFileName FileNamed(const ShownNames& names, std::string_view resolved,
                             std::string_view host_path) {
  return RunFileName{names.Shown(resolved), std::string(host_path)};
}
inline RunFileName FileNamed(const ShownNames& names, const OpenFile& file) {
  return FileNamed(names, file.resolved, file.host_path);
}

struct RunSummary {
  // Whether names are shown in UTF-8, as on standard error.
  bool names_in_utf8 = false;
  std::optional<RunFileName> configuration;  // once it is open
  // Whether the search for the old route list was made and found one, and
  // the file deleted.
  bool old_route_list_searched = false;
  bool old_route_list_found = false;
  std::optional<RunFileName> old_route_list;
  std::optional<RunFileName> nodelist;    // once it is open
  std::optional<RunFileName> route_list;  // once the first route line's open found it
};

}  // namespace tarnvel
