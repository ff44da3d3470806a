#pragma once

// What a run that ends normally probably did not do as the sysop meant,
// although nothing failed: a nodelist that gave no route list, a base name
// that several files match, lines taken as zone or host lines by a keyword
// further in, a route list that lost lines to another program. The steps
// and services note them as they learn them; the entry point writes them to
// standard error at the normal end only, after the terminal is put back, so
// that a cron job mails them and the screen, the transcript, the route list
// and the exit status stay as they are.

#include <string_view>
#include <vector>

#include "dos/text.h"

namespace tarnvel {

class RunWarnings {
 public:
  // One line: "tarnvel: warning: <what>; <hint>". The parts are written as
  // they are: names in them are shown as the diagnostic line shows them.
  void Note(std::string_view what, std::string_view hint);
  // Each line with its line end, in the order noted.
  const std::vector<Text>& Lines() const { return lines_; }

 private:
  std::vector<Text> lines_;
};

}  // namespace tarnvel
