#pragma once

// What a failed step tells of the configuration behind the name it worked
// on: which line of which file the name came from, and what that line, or
// the configuration as a whole, shows of a slip. A step notes it on its Step
// before it asks for the operation that may fail; the notes are made from
// the run's state as the steps have left it.

#include <array>
#include <optional>
#include <string_view>

#include "dos/files/file_deletion.h"
#include "dos/files/search_result.h"
#include "dos/run/run_activity.h"
#include "dos/run/shown_names.h"
#include "dos/run/text.h"
#include "routegen/run_state.h"

namespace tarnvel {

class ConfigurationNotes {
 public:
  ConfigurationNotes(const ShownNames& names, const RunState& state)
      : names_(names), state_(state) {}
  ConfigurationNotes(const ConfigurationNotes&) = delete;
  ConfigurationNotes& operator=(const ConfigurationNotes&) = delete;

  // The configuration file's name, the first word of command_line: an option
  // word taken as a name, or a name cut at a blank.
  void NoteName(Step& step, const Text& command_line) const;
  // Once the four lines are read: what they, and the first bytes of the
  // file, show of a configuration written another way, which the notes of
  // every line after it tell.
  void FindSlip(std::string_view first_bytes);
  // The step uses the name of configuration line line, whose text is text:
  // the sysop is told which line it is and what is wrong with it.
  void NoteLine(Step& step, long line, const Text& text);
  // Why the name made from what the last search of table found opens no
  // nodelist; old_route_list is what the start of the run deleted.
  void NoteWhyNoNodelist(Step& step, const SearchResult& search,
                         const std::optional<Deletion>& old_route_list) const;

 private:
  Text CauseOfLine(long line, const Text& text) const;
  Text SlipOf(std::string_view first_bytes) const;
  Text LineQuoted(long line, const Text& text) const;
  Text NodelistLineCause(long line, const Text& text) const;

  const ShownNames& names_;
  const RunState& state_;
  // What each of the four lines tells of a wrong name, for the text it was
  // last worked out for.
  struct LineCause {
    std::optional<Text> text;
    Text cause;
  };
  std::array<LineCause, 4> line_causes_;
  // What the configuration as a whole shows of a file written another way
  // than the four values in order; empty for none.
  Text slip_;
};

}  // namespace tarnvel
