/*
 * Keeps one record per depth of nested steps, which the step at that depth fills with its notes.
 * An opening step resets only the numbers and the doing text, so other texts of an earlier step
 * linger until a failing step drops those it did not note itself. FailedStep then hands out that
 * record.
 */
#include "dos/run/run_activity.h"

namespace tarnvel {

std::string_view RunActivity::Doing() const {
  return open_ == 0 ? std::string_view() : records_[open_ - 1].doing;
}

const StepRecord& RunActivity::FailedStep() const {
  static const StepRecord kNoStep;
  // A step's end lowers open_ but removes no record, so this index outlives the step.
  return failed_ ? records_[*failed_] : kNoStep;
}

// Only the first step at each depth adds one: kept out of the opening of
// every other step.
[[gnu::noinline]] void RunActivity::AddRecord() { records_.emplace_back(); }

void Step::ForgetEarlierNotes() {
  StepRecord& record = Record();
  // origin_line and hint_for need no clearing: the opening zeroed them.
  if (!origin_noted_) record.origin_file.clear();
  if (!cause_noted_) record.cause.clear();
  if (!hint_noted_) record.hint.clear();
  if (!file_noted_) {
    record.resolved.clear();
    record.host_path.clear();
  }
}

void Step::NoteOrigin(long line, std::string_view file) {
  StepRecord& record = Record();
  record.origin_line = line;
  AssignChanged(record.origin_file, file);
  origin_noted_ = true;
}

void Step::NoteCause(std::string_view cause) {
  AssignChanged(Record().cause, cause);
  cause_noted_ = true;
}

void Step::NoteHint(int number, std::string_view hint) {
  StepRecord& record = Record();
  record.hint_for = number;
  AssignChanged(record.hint, hint);
  hint_noted_ = true;
}

void Step::NoteFile(std::string_view resolved, std::string_view host_path) {
  StepRecord& record = Record();
  AssignChanged(record.resolved, resolved);
  AssignChanged(record.host_path, host_path);
  file_noted_ = true;
}

}  // namespace tarnvel
