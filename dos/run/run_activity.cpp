#include "dos/run/run_activity.h"

#include <exception>

namespace tarnvel {

std::string_view RunActivity::Doing() const {
  return open_ == 0 ? std::string_view() : records_[open_ - 1].doing;
}

const StepRecord& RunActivity::FailedStep() const {
  static const StepRecord kNoStep;
  return failed_ ? records_[*failed_] : kNoStep;
}

// A failure before this step was caught: only one that passes through a
// step from now on is the run's.
Step::Step(RunActivity& activity, std::string_view doing)
    : activity_(activity), index_(activity.open_), exceptions_at_open_(std::uncaught_exceptions()) {
  activity_.failed_.reset();
  if (activity_.records_.size() == index_) activity_.records_.emplace_back();
  ++activity_.open_;
  StepRecord& record = Record();
  record.doing = doing;
  record.origin_line = 0;
  record.origin_file.clear();
  record.cause.clear();
  record.hint_for = 0;
  record.hint.clear();
  record.resolved.clear();
  record.host_path.clear();
}

// The innermost step a failure passes through is the first to end.
Step::~Step() {
  if (std::uncaught_exceptions() > exceptions_at_open_ && !activity_.failed_) {
    activity_.failed_ = index_;
  }
  activity_.open_ = index_;
}

void Step::NoteOrigin(long line, std::string_view file) {
  StepRecord& record = Record();
  record.origin_line = line;
  record.origin_file.assign(file);
}

void Step::NoteCause(std::string_view cause) { Record().cause.assign(cause); }

void Step::NoteHint(int number, std::string_view hint) {
  StepRecord& record = Record();
  record.hint_for = number;
  record.hint.assign(hint);
}

void Step::NoteFile(std::string_view resolved, std::string_view host_path) {
  StepRecord& record = Record();
  record.resolved.assign(resolved);
  record.host_path.assign(host_path);
}

}  // namespace tarnvel
