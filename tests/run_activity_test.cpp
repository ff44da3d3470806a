// The steps a run has open: the line of a failed run names the innermost
// step the failure passed through, with what that step knew and nothing of
// a step that had ended before.

#include "dos/run/run_activity.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/run/run_error.h"

namespace tarnvel {
namespace {

constexpr RaiseSite kAt{"test"};

// Runs steps and gives the step that its failure left, or the empty record
// when it did not fail.
template <typename Steps>
StepRecord FailureOf(RunActivity& activity, Steps steps) {
  try {
    steps();
  } catch (const RunError&) {
  }
  return activity.FailedStep();
}

TEST(RunActivity, TellsTheInnermostStepAFailurePassedThrough) {
  RunActivity activity;
  const StepRecord failed = FailureOf(activity, [&] {
    Step outer(activity, "reading the nodelist");
    outer.NoteOrigin(2, "NODES.CFG");
    Step inner(activity, "appending a route line");
    inner.NoteOrigin(4, "NODES.CFG");
    inner.NoteCause("the line is empty");
    inner.NoteHint(kIllegalFunctionCall, "too long");
    inner.NoteFile("D:\\ROUTES.LST", "/fido/ROUTES.LST");
    RaiseError(kIllegalFunctionCall, kAt);
  });
  EXPECT_EQ(failed.doing, "appending a route line");
  EXPECT_EQ(failed.origin_line, 4);
  EXPECT_EQ(failed.origin_file, "NODES.CFG");
  EXPECT_EQ(failed.cause, "the line is empty");
  EXPECT_EQ(failed.hint_for, kIllegalFunctionCall);
  EXPECT_EQ(failed.hint, "too long");
  EXPECT_EQ(failed.resolved, "D:\\ROUTES.LST");
  EXPECT_EQ(failed.host_path, "/fido/ROUTES.LST");
  EXPECT_EQ(activity.Doing(), "");
}

// An inner step that ended leaves the outer one as it was; the next inner
// step begins with nothing of the one before it.
TEST(RunActivity, AStepThatEndedLeavesNothingBehind) {
  RunActivity activity;
  const StepRecord failed = FailureOf(activity, [&] {
    Step outer(activity, "reading the nodelist");
    {
      Step inner(activity, "appending a route line");
      inner.NoteOrigin(4, "NODES.CFG");
      inner.NoteCause("the line is empty");
      inner.NoteHint(kIllegalFunctionCall, "too long");
      inner.NoteFile("D:\\ROUTES.LST", "/fido/ROUTES.LST");
      EXPECT_EQ(activity.Doing(), "appending a route line");
    }
    EXPECT_EQ(activity.Doing(), "reading the nodelist");
    const Step next(activity, "showing the host");
    RaiseError(kIllegalFunctionCall, kAt);
  });
  EXPECT_EQ(failed.doing, "showing the host");
  EXPECT_EQ(failed.origin_line, 0);
  EXPECT_EQ(failed.origin_file, "");
  EXPECT_EQ(failed.cause, "");
  EXPECT_EQ(failed.hint_for, 0);
  EXPECT_EQ(failed.hint, "");
  EXPECT_EQ(failed.resolved, "");
  EXPECT_EQ(failed.host_path, "");
}

// A step that notes again some of what the step before it at its depth
// noted tells just what it noted itself.
TEST(RunActivity, AStepTellsWhatItNotedAgainAndNothingElse) {
  RunActivity activity;
  const StepRecord failed = FailureOf(activity, [&] {
    {
      Step first(activity, "appending a route line");
      first.NoteOrigin(4, "NODES.CFG");
      first.NoteCause("the line is empty");
      first.NoteFile("D:\\ROUTES.LST", "/fido/ROUTES.LST");
    }
    Step second(activity, "appending a route line");
    second.NoteOrigin(4, "NODES.CFG");
    second.NoteFile("D:\\ROUTES.LST", "/fido/ROUTES.LST");
    RaiseError(kIllegalFunctionCall, kAt);
  });
  EXPECT_EQ(failed.origin_line, 4);
  EXPECT_EQ(failed.origin_file, "NODES.CFG");
  EXPECT_EQ(failed.cause, "");
  EXPECT_EQ(failed.resolved, "D:\\ROUTES.LST");
  EXPECT_EQ(failed.host_path, "/fido/ROUTES.LST");
}

// A step opened and ended while a failure is on its way (the clean-up of a
// scope the failure leaves) is not one the failure passed through: the
// failure is the enclosing step's, with what that step noted.
TEST(RunActivity, AStepOfTheCleanUpOfAFailureIsNotTheFailedOne) {
  struct CleanUp {
    RunActivity& activity;
    ~CleanUp() {
      Step step(activity, "closing the files");
      step.NoteCause("closed");
    }
  };
  RunActivity activity;
  const StepRecord failed = FailureOf(activity, [&] {
    Step outer(activity, "reading the nodelist");
    outer.NoteOrigin(2, "NODES.CFG");
    const CleanUp clean_up{activity};
    RaiseError(kIllegalFunctionCall, kAt);
  });
  EXPECT_EQ(failed.doing, "reading the nodelist");
  EXPECT_EQ(failed.origin_line, 2);
  EXPECT_EQ(failed.cause, "");
  EXPECT_EQ(activity.Doing(), "");
}

TEST(RunActivity, AFailureOutsideEveryStepHasNone) {
  RunActivity activity;
  FailureOf(activity, [&] {
    const Step step(activity, "opening the nodelist");
    RaiseError(kFileNotFound, kAt);
  });
  const StepRecord failed = FailureOf(activity, [&] {
    { const Step step(activity, "reading the nodelist"); }
    RaiseError(kFileNotFound, kAt);
  });
  EXPECT_EQ(failed.doing, "");
}

}  // namespace
}  // namespace tarnvel
