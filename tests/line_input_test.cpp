#include <gtest/gtest.h>

#include <cerrno>

#include "tests/memory_platform.h"

namespace tarnvel {
namespace {

using testing::ErrorOf;
using testing::kAt;

struct LineCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;  // all of them, after which the file is at its end
};

class LineInputService : public testing::MemoryPlatformTest {
 protected:
  // Reads every line the end test allows, then checks that one more read
  // fails as it must.
  std::vector<std::string> ReadAll(const std::string& name) {
    input.OpenForReading(name, 1, kAt);
    std::vector<std::string> lines;
    Text line;
    while (!input.AtEndOfFile(1, kAt)) {
      input.ReadLine(1, line, kAt);
      lines.push_back(line);
    }
    EXPECT_EQ(ErrorOf([&] { input.ReadLine(1, line, kAt); }), kInputPastEnd);
    files.CloseFile(1, kAt);
    return lines;
  }
};

TEST_F(LineInputService, LinesEndAtCarriageReturnsOnly) {
  const LineCase cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR", "a\rb", {"a", "b"}},
      {"CR CR LF", "a\r\r\n", {"a", ""}},
      {"LF alone is data", "a\nb\nc", {"a\nb\nc"}},
      {"LF CR inside a line", "a\n\rb\r\n", {"a\n\rb"}},
      {"a dropped NUL parts LF and CR", std::string("a\n\0\rb", 5), {"a\n", "b"}},
      {"NUL dropped", std::string("a\0b\r\n", 5), {"ab"}},
      {"empty line between", "a\r\n\r\nb", {"a", "", "b"}},
      {"mark at the start",
       "\x1A"
       "a\r\n",
       {}},
      {"mark inside a line",
       "ab\x1A"
       "cd\r\n",
       {"ab"}},
      {"mark after the last line", "a\r\n\x1A", {"a"}},
      {"empty file", "", {}},
      {"last line without end", "a\r\nlast", {"a", "last"}},
      {"CR LF across a block boundary",
       std::string(511, 'x') + "\r\nb",
       {std::string(511, 'x'), "b"}},
      {"longest line", std::string(32766, 'x') + "\r\n", {std::string(32766, 'x')}},
      {"NULs do not count to the limit",
       std::string(32766, 'x') + std::string(3, '\0'),
       {std::string(32766, 'x')}},
  };
  for (const auto& c : cases) {
    host.AddFile("/work/LIST.TXT", c.bytes);
    EXPECT_EQ(ReadAll("LIST.TXT"), c.lines) << c.what;
  }
}

// Plain bytes are taken many at a time; each of the four bytes that matter
// still ends the run wherever it stands, in a block or across the end of
// one, and the other bytes below 0x20 stay data.
TEST_F(LineInputService, EveryByteThatMattersIsFoundWhereverItStands) {
  const std::string plain = "ab\t\x1F\x80 \xFF\x01y";
  for (const std::size_t lead : {std::size_t{0}, std::size_t{470}}) {
    const std::string first = std::string(lead, 'L');
    for (std::size_t length = 0; length <= 40; ++length) {
      std::string run;
      for (std::size_t i = 0; i < length; ++i) run += plain[i % plain.size()];
      const std::string before = lead == 0 ? "" : first + "\r\n";
      std::vector<std::string> lines;
      if (lead != 0) lines.push_back(first);
      const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = lines;
        all.insert(all.end(), more.begin(), more.end());
        return all;
      };
      const std::string at = "lead " + std::to_string(lead) + ", run " + std::to_string(length);
      host.AddFile("/work/RUN.TXT", before + run + "\r\nz");
      EXPECT_EQ(ReadAll("RUN.TXT"), with({run, "z"})) << "CR, " << at;
      host.AddFile("/work/RUN.TXT", before + run + "\nz");
      EXPECT_EQ(ReadAll("RUN.TXT"), with({run + "\nz"})) << "LF, " << at;
      host.AddFile("/work/RUN.TXT", before + run + std::string(1, '\0') + "z");
      EXPECT_EQ(ReadAll("RUN.TXT"), with({run + "z"})) << "NUL, " << at;
      host.AddFile("/work/RUN.TXT", before + run + "\x1Az");
      EXPECT_EQ(ReadAll("RUN.TXT"), length == 0 ? lines : with({run})) << "mark, " << at;
    }
  }
}

TEST_F(LineInputService, ALineTooLongForATextIsAnIllegalFunctionCall) {
  host.AddFile("/work/LONG.TXT", std::string(32767, 'x'));
  input.OpenForReading("LONG.TXT", 1, kAt);
  Text line;
  EXPECT_EQ(ErrorOf([&] { input.ReadLine(1, line, kAt); }), kIllegalFunctionCall);
}

TEST_F(LineInputService, AReadFindsTheEndWithoutAnEndTest) {
  host.AddFile("/work/THREE.CFG", "1\r\n2\r\n3\r\n");
  input.OpenForReading("THREE.CFG", 1, kAt);
  Text line;
  for (int i = 0; i < 3; ++i) input.ReadLine(1, line, kAt);
  EXPECT_EQ(ErrorOf([&] { input.ReadLine(1, line, kAt); }), kInputPastEnd);
}

TEST_F(LineInputService, AFifoIsReadWithTheMarkAsData) {
  host.AddFifo("/work/PIPE.IN",
               "a\x1A"
               "b\r\n");
  EXPECT_EQ(ReadAll("PIPE.IN"), (std::vector<std::string>{"a\x1A"
                                                          "b"}));
}

TEST_F(LineInputService, OpenChecksComeInTheirOrder) {
  host.AddFile("/work/NODES.CFG", "x\r\n");
  host.AddDirectory("/work/SUB");
  struct OpenCase {
    const char* name;
    int number;
    int error;
  };
  const OpenCase cases[] = {
      {"NODES.CFG", 256, kBadFileNameOrNumber},
      {"NODES.CFG", -1, kBadFileNameOrNumber},
      {"", 1, kBadFileNameOrNumber},
      {"kybd:", 1, kDeviceUnavailable},
      {"LPT1:X", 1, kDeviceUnavailable},
      {"pipe:", 1, kFeatureRemoved},
      {"NODES+.CFG", 1, kBadFileName},
      {"NODE*.CFG", 1, kBadFileName},
      {"Q:NODES.CFG", 1, kDeviceUnavailable},
      {"NODES.CFG", 0, kBadFileNameOrNumber},
      {"MISSING.CFG", 1, kFileNotFound},
      {"NOSUCH\\NODES.CFG", 1, kPathNotFound},
      {"SUB", 1, kPathFileAccessError},
      {"NODES.CFG\\", 1, kPathNotFound},  // a file named as a directory
      {"NODES.CFG/  ", 1, kPathNotFound},
      {"nodes.cfg ", 1, 0},  // trailing blanks are dropped
      {" nodes.cfg", 1, kBadFileName},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { input.OpenForReading(c.name, c.number, kAt); }), c.error) << c.name;
    run.CloseAllFiles();
  }
}

TEST_F(LineInputService, FileNumbersAndTheFilesTheyName) {
  host.AddFile("/work/A.TXT", "a");
  EXPECT_EQ(files.NextFileNumber(), 1);
  input.OpenForReading("A.TXT", 1, kAt);
  EXPECT_EQ(files.NextFileNumber(), 2);
  EXPECT_EQ(ErrorOf([&] { input.OpenForReading("A.TXT", 1, kAt); }), kFileAlreadyOpen);
  EXPECT_EQ(ErrorOf([&] { input.OpenForReading("A.TXT", 2, kAt); }), 0);  // reading twice is fine
  Text line;
  EXPECT_EQ(ErrorOf([&] { input.ReadLine(3, line, kAt); }), kBadFileNameOrNumber);
  EXPECT_EQ(ErrorOf([&] { input.AtEndOfFile(3, kAt); }), kBadFileNameOrNumber);
  files.CloseFile(7, kAt);  // not open: nothing happens
  files.CloseFile(1, kAt);
  EXPECT_EQ(files.NextFileNumber(), 1);
}

// Every line read looks its file up by number: a number that names no file
// and one that names a file open for output each raise their own error, on
// the end test and on the read alike, also where the slot of an input file
// has gone to an output file since.
TEST_F(LineInputService, ANumberThatNamesNoInputFileIsRefused) {
  host.AddFile("/work/A.TXT", "a\r\n");
  input.OpenForReading("A.TXT", 1, kAt);
  files.CloseFile(1, kAt);
  run.output.OpenForAppending("B.TXT", 1, kAt);
  struct Case {
    int number;
    int error;
  };
  const Case cases[] = {{1, kBadFileMode}, {2, kBadFileNameOrNumber}, {0, kBadFileNameOrNumber}};
  Text line = "kept";
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { input.AtEndOfFile(c.number, kAt); }), c.error) << c.number;
    EXPECT_EQ(ErrorOf([&] { input.ReadLine(c.number, line, kAt); }), c.error) << c.number;
  }
  EXPECT_EQ(line, "kept");
  files.CloseFile(1, kAt);
  input.OpenForReading("A.TXT", 1, kAt);
  EXPECT_FALSE(input.AtEndOfFile(1, kAt));
  input.ReadLine(1, line, kAt);
  EXPECT_EQ(line, "a");
}

TEST_F(LineInputService, HostFailuresBecomeTheirErrorNumbers) {
  host.AddFile("/work/A.TXT", "a\r\n");
  struct FailureCase {
    HostOp op;
    int host_error;
    int error;
  };
  using Op = HostOp;
  const FailureCase cases[] = {
      {Op::kOpen, EMFILE, kTooManyFiles}, {Op::kOpen, ENFILE, kTooManyFiles},
      {Op::kOpen, EIO, kDeviceIoError},   {Op::kOpen, EACCES, kPathFileAccessError},
      {Op::kOpen, ENOMEM, kOutOfMemory},  {Op::kOpen, ENXIO, kDeviceUnavailable},
      {Op::kOpen, EBUSY, kFileNotFound},  {Op::kRead, EIO, kPathFileAccessError},
  };
  for (const auto& c : cases) {
    faults.FailOperation(c.op, 1, c.host_error);
    EXPECT_EQ(ErrorOf([&] {
                input.OpenForReading("A.TXT", 1, kAt);
                input.AtEndOfFile(1, kAt);
              }),
              c.error)
        << c.host_error;
    run.CloseAllFiles();
  }
}

// Each run starts from nothing: on a new host the drives are looked up
// afresh, not through what the run before remembered of its own host.
TEST(RunContext, ASecondRunOnAnotherHostReadsItsOwnFiles) {
  MemoryHost first;
  MemoryHost second;
  for (MemoryHost* host : {&first, &second}) {
    host->AddFile("/a/OUT/X.TXT", "from /a\r\n");
    host->AddFile("/b/OUT/X.TXT", "from /b\r\n");
  }
  first.MapDrive('D', "/a");
  second.MapDrive('D', "/b");
  const std::pair<MemoryHost*, std::string> runs[] = {{&first, "from /a"}, {&second, "from /b"}};
  for (const auto& [host, expected] : runs) {
    MemoryTerminal fresh_terminal{MemoryTerminal::Console::kNone};
    RunTime fresh_run(*host, fresh_terminal, fresh_terminal, fresh_terminal, {});
    Text line;
    fresh_run.input.OpenForReading("D:\\OUT\\X.TXT", 1, kAt);
    fresh_run.input.ReadLine(1, line, kAt);
    fresh_run.open_files.CloseFile(1, kAt);
    EXPECT_EQ(line, expected);
  }
}

}  // namespace
}  // namespace tarnvel
