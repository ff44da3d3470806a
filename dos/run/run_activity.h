#pragma once

// What the run is doing: each step of the run opens a Step while it works,
// an inner step (showing a host line) inside an outer one (reading the
// nodelist), and notes there what it knows that the operations it asks for
// do not: the configuration line a name came from, what that line shows of
// a slip, a hint for an error it expects. Only the steps write here, and
// nothing the run decides reads it. When a failure ends the run, the
// innermost step it passed through is kept for the line on standard error,
// which joins it to what the failing operation knew.

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/run/text.h"

namespace tarnvel {

struct StepRecord {
  std::string_view doing;  // "opening the nodelist"; a text that lives for the whole run
  // The configuration line the step's name came from, told with the errors
  // a name causes so that the sysop knows which line to fix; 0 for none.
  long origin_line = 0;
  Text origin_file;
  // What the step knows of the cause of an error that a name causes, said
  // after the hint: the step sees the configuration line behind a name, the
  // operation only the name.
  Text cause;
  // What to tell the sysop should the step fail with error number hint_for.
  int hint_for = 0;
  Text hint;
  // The file the step works on, told with an error that names none.
  Text resolved;
  std::string host_path;
};

class RunActivity {
 public:
  RunActivity() = default;
  RunActivity(const RunActivity&) = delete;
  RunActivity& operator=(const RunActivity&) = delete;

  // What the innermost open step is doing; empty when none is open.
  std::string_view Doing() const;
  // The innermost step that the last failure passed through; a record with
  // nothing in it when it passed through none.
  const StepRecord& FailedStep() const;

 private:
  friend class Step;

  void AddRecord();

  // The open steps, outermost first, then records kept for what they hold:
  // a step opened for every nodelist line allocates nothing, and one that
  // notes what the last step at its depth noted copies nothing.
  std::vector<StepRecord> records_;
  std::size_t open_ = 0;
  std::optional<std::size_t> failed_;
};

// A step of the run, from its opening to the end of its scope.
class Step {
 public:
  [[gnu::always_inline]] Step(RunActivity& activity, std::string_view doing);
  [[gnu::always_inline]] ~Step();
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;

  // The name the step works on is line line of configuration file file.
  void NoteOrigin(long line, std::string_view file);
  // What the step knows of why its name would be wrong.
  void NoteCause(std::string_view cause);
  // What to tell the sysop should the step fail with error number.
  void NoteHint(int number, std::string_view hint);
  // The file the step works on.
  void NoteFile(std::string_view resolved, std::string_view host_path);

 private:
  StepRecord& Record() { return activity_.records_[index_]; }
  // The texts of the record that this step did not note hold what an
  // earlier step noted: they are emptied when the step fails.
  void ForgetEarlierNotes();

  RunActivity& activity_;
  std::size_t index_;
  // How many exceptions were on their way when the step opened: one more
  // at its end is a failure that passes through it.
  int exceptions_at_open_;
  // Which texts of the record this step has noted.
  bool origin_noted_ = false;
  bool cause_noted_ = false;
  bool hint_noted_ = false;
  bool file_noted_ = false;
};

// A step is opened for every host line and for every route line: its opening
// and its end are taken into the scope that opens it. A failure before this
// step was caught: only one that passes through a step from now on is the
// run's.
inline Step::Step(RunActivity& activity, std::string_view doing)
    : activity_(activity), index_(activity.open_), exceptions_at_open_(std::uncaught_exceptions()) {
  activity_.failed_.reset();
  if (activity_.records_.size() == index_) activity_.AddRecord();
  ++activity_.open_;
  StepRecord& record = Record();
  record.doing = doing;
  record.origin_line = 0;
  record.hint_for = 0;
}

// The innermost step a failure passes through is the first to end.
inline Step::~Step() {
  if (std::uncaught_exceptions() > exceptions_at_open_ && !activity_.failed_) {
    ForgetEarlierNotes();
    activity_.failed_ = index_;
  }
  activity_.open_ = index_;
}

}  // namespace tarnvel
