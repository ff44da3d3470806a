#pragma once

// What a run that ends normally has to tell the sysop although nothing
// failed: the steps, which know what probably went wrong, note it as they
// learn it; the entry point writes it to standard error at the normal end
// only, after the terminal is put back, so that a cron job mails it and the
// screen, the transcript, the output files and the exit status stay as they
// are.

#include <string_view>
#include <vector>

#include "dos/run/text.h"

namespace tarnvel {

class RunWarnings {
 public:
  // One line: "tarnvel: warning: <what>; <hint>". Names in the parts are
  // shown as the diagnostic line shows them; the line is made printable
  // when it is written.
  void Note(std::string_view what, std::string_view hint);
  // Each line without its line end, in the order noted.
  const std::vector<Text>& Lines() const { return lines_; }

 private:
  std::vector<Text> lines_;
};

}  // namespace tarnvel
