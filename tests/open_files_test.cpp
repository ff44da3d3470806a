// The table of open files: each file found only as what it is, a slot used
// again holding nothing of the file it held before, and every file still
// open closed when the table goes.

#include "dos/files/open_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <vector>

#include "tests/memory_platform.h"

namespace tarnvel {
namespace {

using testing::ErrorOf;
using testing::kAt;

class OpenFilesTest : public testing::MemoryPlatformTest {
 protected:
  OpenFilesTest() {
    host.AddFile("/work/A.TXT", "a1\r\na2\r\n\x1A");
    host.AddFile("/work/B.TXT", "b1\r\n");
  }
};

TEST_F(OpenFilesTest, AFileIsFoundAsWhatItIs) {
  input.OpenForReading("A.TXT", 1, kAt);
  output.OpenForByteAccess("B.TXT", 2, kAt);
  EXPECT_NE(files.Find<InputFile>(1), nullptr);
  EXPECT_EQ(files.Find<OutputFile>(1), nullptr);
  EXPECT_NE(files.Find<OutputFile>(2), nullptr);
  EXPECT_EQ(files.Find<InputFile>(2), nullptr);
  ASSERT_NE(files.Find(2), nullptr);
  EXPECT_EQ(files.Find(2)->resolved, "C:\\WORK\\B.TXT");
  EXPECT_EQ(files.Find(3), nullptr);
  EXPECT_TRUE(files.IsOpenInMode("C:\\WORK\\B.TXT", {FileMode::kByteAccess}));
  EXPECT_FALSE(files.IsOpenInMode("C:\\WORK\\B.TXT", {FileMode::kInput, FileMode::kAppend}));
}

// A name is open in a mode only while a file of that name is open in it:
// whichever place the mode has among those asked about, and never for a
// file closed or another name.
TEST_F(OpenFilesTest, AFileIsOpenInTheModeItWasOpenedIn) {
  host.AddFile("/work/C.TXT", "");
  input.OpenForReading("A.TXT", 1, kAt);
  output.OpenForAppending("B.TXT", 2, kAt);
  output.OpenForByteAccess("C.TXT", 3, kAt);
  struct ModeCase {
    Text resolved;
    std::initializer_list<FileMode> modes;
    bool open;
  };
  using enum FileMode;
  const ModeCase cases[] = {
      {"C:\\WORK\\A.TXT", {kInput}, true},
      {"C:\\WORK\\A.TXT", {kAppend, kByteAccess}, false},
      {"C:\\WORK\\B.TXT", {kInput, kAppend, kByteAccess}, true},
      {"C:\\WORK\\B.TXT", {kByteAccess, kInput}, false},
      {"C:\\WORK\\C.TXT", {kInput, kAppend, kByteAccess}, true},
      {"C:\\WORK\\C.TXT", {kAppend}, false},
      {"C:\\WORK\\C.TXT", {}, false},
      {"C:\\WORK\\D.TXT", {kInput, kAppend, kByteAccess}, false},
      {"C:\\WORK\\B.TX", {kAppend}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files.IsOpenInMode(c.resolved, c.modes), c.open) << c.resolved;
  }
  files.CloseFile(2, kAt);
  EXPECT_FALSE(files.IsOpenInMode("C:\\WORK\\B.TXT", {kInput, kAppend, kByteAccess}));
}

// The slots of A read and of B written go to B read and to A written: what
// was read of A, its end and its mark, and the position in B, are gone.
TEST_F(OpenFilesTest, ASlotUsedAgainHoldsNothingOfTheFileBefore) {
  Text line;
  input.OpenForReading("A.TXT", 1, kAt);
  output.OpenForByteAccess("B.TXT", 2, kAt);
  output.SetPosition(2, 5, kAt);
  while (!input.AtEndOfFile(1, kAt)) input.ReadLine(1, line, kAt);
  files.CloseFile(1, kAt);
  files.CloseFile(2, kAt);
  input.OpenForReading("B.TXT", 1, kAt);
  EXPECT_FALSE(input.AtEndOfFile(1, kAt));
  input.ReadLine(1, line, kAt);
  EXPECT_EQ(line, "b1");
  EXPECT_EQ(input.FirstBytes(1), "b1\r\n");
  EXPECT_EQ(input.DataAfterTheMark(1, kAt), std::nullopt);
  output.OpenForByteAccess("A.TXT", 2, kAt);
  EXPECT_EQ(output.NextPosition(2, kAt), 1);
}

// An open that fails leaves no file behind, and its number free.
TEST_F(OpenFilesTest, AFailedOpenLeavesItsNumberFree) {
  EXPECT_EQ(ErrorOf([&] { input.OpenForReading("NOSUCH.TXT", 1, kAt); }), kFileNotFound);
  EXPECT_EQ(files.Find(1), nullptr);
  EXPECT_EQ(files.NextFileNumber(), 1);
}

// A slot given to an open under another number is that number's file only:
// the number it had before names no file, and gets a slot of its own.
TEST_F(OpenFilesTest, ASlotTakenUnderAnotherNumberLeavesTheOldOneFree) {
  input.OpenForReading("A.TXT", 1, kAt);
  files.CloseFile(1, kAt);
  input.OpenForReading("B.TXT", 2, kAt);
  EXPECT_EQ(files.Find(1), nullptr);
  EXPECT_EQ(files.NextFileNumber(), 1);
  input.OpenForReading("A.TXT", 1, kAt);
  ASSERT_NE(files.Find(1), nullptr);
  ASSERT_NE(files.Find(2), nullptr);
  EXPECT_EQ(files.Find(1)->resolved, "C:\\WORK\\A.TXT");
  EXPECT_EQ(files.Find(2)->resolved, "C:\\WORK\\B.TXT");
  Text line;
  EXPECT_EQ(ErrorOf([&] { input.ReadLine(3, line, kAt); }), kBadFileNameOrNumber);
}

// A file in hand, as its open returned it, is positioned, written and
// closed as it is under its number: over the mark found by the append, its
// number free after the close, and the same slot given to the next open
// under that number with nothing of the position before.
TEST_F(OpenFilesTest, AFileInHandIsWrittenAndClosedAsUnderItsNumber) {
  OutputFile& appended = output.OpenForAppending("A.TXT", 1, kAt);
  const std::int32_t position = FileOutput::NextPosition(appended, kAt);
  EXPECT_EQ(position, output.NextPosition(1, kAt));
  EXPECT_EQ(position, 9);
  files.Close(appended, kAt);
  EXPECT_EQ(files.Find(1), nullptr);
  EXPECT_EQ(files.NextFileNumber(), 1);
  OutputFile& written = output.OpenForByteAccess("A.TXT", 1, kAt);
  EXPECT_EQ(&written, &appended);
  EXPECT_EQ(FileOutput::NextPosition(written, kAt), 1);
  output.SetPosition(written, position, kAt);
  output.WriteBytes(written, "a3\r\n", kAt);
  files.Close(written, kAt);
  EXPECT_EQ(files.Find(1), nullptr);
  EXPECT_EQ(host.Contents("/work/A.TXT"), "a1\r\na2\r\na3\r\n");
  EXPECT_EQ(host.OpenHandleCount(), 0);
}

// A file in hand is refused what its number would be refused.
TEST_F(OpenFilesTest, AFileInHandIsRefusedAsUnderItsNumber) {
  struct RefusalCase {
    const char* what;
    std::function<void(OutputFile&)> operation;
    int error;
  };
  const RefusalCase cases[] = {
      {"a write to a file opened for appending",
       [&](OutputFile& file) { output.WriteBytes(file, "x", kAt); }, kBadFileMode},
      {"position 0", [&](OutputFile& file) { output.SetPosition(file, 0, kAt); }, kBadRecordNumber},
      {"a negative position", [&](OutputFile& file) { output.SetPosition(file, -1, kAt); },
       kBadRecordNumber},
  };
  for (const auto& c : cases) {
    OutputFile& file = output.OpenForAppending("B.TXT", 1, kAt);
    EXPECT_EQ(ErrorOf([&] { c.operation(file); }), c.error) << c.what;
    files.Close(file, kAt);
  }
  EXPECT_EQ(host.Contents("/work/B.TXT"), "b1\r\n");
}

// A written file whose close fails ends the run, in hand as under its
// number, and its number is free all the same.
TEST_F(OpenFilesTest, AFileInHandWhoseCloseFailsEndsTheRun) {
  OutputFile& file = output.OpenForAppending("B.TXT", 1, kAt);
  faults.FailOperation(HostOp::kClose, 1, EIO);
  EXPECT_EQ(ErrorOf([&] { files.Close(file, kAt); }), kDeviceIoError);
  EXPECT_EQ(files.Find(1), nullptr);
}

// The memo of the resolved name is a new generation at every resolution
// made afresh, a name given again before included, and at a failed one; only
// the same name given again at once keeps it.
TEST_F(OpenFilesTest, ANameResolvedAfreshIsANewGeneration) {
  struct GenerationCase {
    const char* name;
    bool fails;
    bool same_generation;
  };
  const GenerationCase cases[] = {
      {"A.TXT", false, false},           {"A.TXT", false, true},  {"C:\\WORK\\A.TXT", false, false},
      {"B.TXT", false, false},           {"A.TXT", false, false}, {"A.TXT", false, true},
      {"NO\\SUCH\\A?.TXT", true, false}, {"A.TXT", false, false},
  };
  std::uint64_t before = file_names.ResolvedGeneration();
  for (const auto& c : cases) {
    const int error = ErrorOf([&] { file_names.Resolve(c.name, Wildcards::kRefused, kAt); });
    EXPECT_EQ(error != 0, c.fails) << c.name;
    const std::uint64_t now = file_names.ResolvedGeneration();
    EXPECT_EQ(now == before, c.same_generation) << c.name;
    EXPECT_NE(now, 0U) << c.name;
    before = now;
  }
}

// A route line's way under one number, over a run of names: a name spelt
// otherwise that resolves the same is the same file to the slot, the
// remembered entry and the record of writes; another name, and the first
// one again after it, start a new record. Each file gets the lines written
// under its own name.
TEST_F(OpenFilesTest, TheSameNameIsToldAcrossGenerations) {
  struct NamesCase {
    std::vector<const char*> names;
    Text last_resolved;
    long made;
    const char* a_holds;
    const char* b_holds;
  };
  const NamesCase cases[] = {
      {{"A.TXT", "A.TXT"}, "C:\\WORK\\A.TXT", 2, "a1\r\na2\r\nx\r\nx\r\n", "b1\r\n"},
      {{"A.TXT", "C:\\WORK\\A.TXT", "a.txt"},
       "C:\\WORK\\A.TXT",
       3,
       "a1\r\na2\r\nx\r\nx\r\nx\r\n",
       "b1\r\n"},
      {{"A.TXT", "B.TXT"}, "C:\\WORK\\B.TXT", 1, "a1\r\na2\r\nx\r\n", "b1\r\nx\r\n"},
      {{"A.TXT", "B.TXT", "A.TXT"}, "C:\\WORK\\A.TXT", 1, "a1\r\na2\r\nx\r\nx\r\n", "b1\r\nx\r\n"},
  };
  for (const auto& c : cases) {
    host.AddFile("/work/A.TXT", "a1\r\na2\r\n\x1A");
    host.AddFile("/work/B.TXT", "b1\r\n");
    FileOutput fresh{file_names, run.directory_lock, faults, files};
    for (const char* name : c.names) {
      OutputFile& appended = fresh.OpenForAppending(name, 1, kAt);
      const std::int32_t position = FileOutput::NextPosition(appended, kAt);
      files.Close(appended, kAt);
      OutputFile& written = fresh.OpenForByteAccess(name, 1, kAt);
      fresh.SetPosition(written, position, kAt);
      fresh.WriteBytes(written, "x\r\n", kAt);
      EXPECT_EQ(written.resolved, files.Find(1)->resolved);
      files.Close(written, kAt);
    }
    const std::string shown = c.names.back();
    EXPECT_EQ(fresh.Written().resolved(), c.last_resolved) << shown;
    EXPECT_EQ(fresh.Written().made(), c.made) << shown;
    EXPECT_EQ(fresh.Written().kept(), c.made) << shown;
    EXPECT_EQ(host.Contents("/work/A.TXT"), c.a_holds) << shown;
    EXPECT_EQ(host.Contents("/work/B.TXT"), c.b_holds) << shown;
  }
}

// An open of the file last opened for writing goes by its remembered host
// entry, through the run's lock of its folder exactly while the run holds
// it: a lock taken after the entry was remembered, and one gone, are seen at
// the next open.
TEST(OpenFiles, AFileOpenedAgainGoesThroughTheLockWhileItIsHeld) {
  class LockWatchingHost : public ForwardingHost {
   public:
    using ForwardingHost::ForwardingHost;
    HostStatus OpenUnfollowed(int lock, const std::string& name, HostAccess access, bool create,
                              int* handle) override {
      opens.push_back(lock != kNoLock);
      return ForwardingHost::OpenUnfollowed(lock, name, access, create, handle);
    }
    std::vector<bool> opens;  // whether each went through the lock
  };
  MemoryHost host;
  host.AddDirectory("/out");
  host.AddDirectory("/other");
  LockWatchingHost watching(host);
  MemoryTerminal terminal{MemoryTerminal::Console::kNone};
  RunTime run{watching, terminal, terminal, terminal, {}};
  enum class Step { kOpen, kLockOut, kLockOther, kRelease };
  struct LockCase {
    Step step;
    bool through_lock;  // for an open
  };
  using enum Step;
  const LockCase cases[] = {
      {kOpen, false}, {kOpen, false},    {kLockOut, false}, {kOpen, true},
      {kOpen, true},  {kRelease, false}, {kOpen, false},    {kLockOther, false},
      {kOpen, false}, {kRelease, false}, {kLockOut, false}, {kOpen, true},
  };
  int step_number = 0;
  for (const auto& c : cases) {
    ++step_number;
    switch (c.step) {
      case kOpen: {
        watching.opens.clear();
        OutputFile& appended = run.output.OpenForAppending("C:\\OUT\\R.LST", 1, kAt);
        const std::int32_t position = FileOutput::NextPosition(appended, kAt);
        run.open_files.Close(appended, kAt);
        OutputFile& written = run.output.OpenForByteAccess("C:\\OUT\\R.LST", 1, kAt);
        run.output.SetPosition(written, position, kAt);
        run.output.WriteBytes(written, "x\r\n", kAt);
        run.open_files.Close(written, kAt);
        EXPECT_EQ(watching.opens, std::vector<bool>(2, c.through_lock)) << step_number;
        break;
      }
      case kLockOut:
        run.directory_lock.LockForTheRun("/out", "C:\\OUT\\R.LST");
        break;
      case kLockOther:
        run.directory_lock.LockForTheRun("/other", "C:\\OTHER\\R.LST");
        break;
      case kRelease:
        run.directory_lock.Release();
        break;
    }
  }
  EXPECT_EQ(host.Contents("/out/R.LST"), "x\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\n");
}

TEST(OpenFiles, WhatIsStillOpenIsClosedWhenTheTableGoes) {
  MemoryHost host;
  host.AddFile("/A.TXT", "a\r\n");
  {
    MemoryTerminal terminal{MemoryTerminal::Console::kNone};
    RunTime run{host, terminal, terminal, terminal, {}};
    run.input.OpenForReading("C:\\A.TXT", 1, kAt);
    run.output.OpenForAppending("C:\\B.TXT", 2, kAt);
    EXPECT_EQ(host.OpenHandleCount(), 2);
  }
  EXPECT_EQ(host.OpenHandleCount(), 0);
}

}  // namespace
}  // namespace tarnvel
