// The record of a run's writes, driven as the appends drive it, against a
// model of the file: the next write is expected where the end-of-data rule
// puts it in the file as the writes left it, however many lines went in
// before, and a cut is counted in lost lines.

#include "dos/files/write_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnvel {
namespace {

// The file as the writes leave it, and the record they are noted in.
class RecordedFile {
 public:
  explicit RecordedFile(std::string bytes) : bytes_(std::move(bytes)) {
    file_.resolved = "C:\\OUT\\ROUTES.LST";
    file_.host_path = "/out/ROUTES.LST";
  }

  // Where an append goes: the first mark among the last 128 bytes, else the
  // end.
  std::int64_t AppendPosition() const {
    const std::size_t from = WindowFrom();
    const std::size_t mark = bytes_.find('\x1A', from);
    return static_cast<std::int64_t>(mark == std::string::npos ? bytes_.size() : mark);
  }

  // An append as the output makes it: at the end, or over the file's own
  // bytes from a mark on.
  void Append(const std::string& line) {
    const std::int64_t at = AppendPosition();
    const std::size_t from = WindowFrom();
    const std::string tail = bytes_.substr(from);
    const bool at_end = at == static_cast<std::int64_t>(bytes_.size());
    bytes_.resize(std::max(bytes_.size(), static_cast<std::size_t>(at) + line.size()));
    bytes_.replace(static_cast<std::size_t>(at), line.size(), line);
    last_end_ = at + static_cast<std::int64_t>(line.size());
    const std::optional<std::int64_t> loss = record_.LossFrom(file_, at);
    record_.Note(file_, at, line, at_end, {file_.resolved, static_cast<std::int64_t>(from), tail},
                 loss ? LineEnds(*loss, at) : 0);
  }

  void Cut(std::size_t size) { bytes_.resize(size); }

  // Whether the record expects the next write at offset: no write there is
  // taken for a loss, while one a byte after it is, where that byte lies
  // before the end of the last write.
  bool Expects(std::int64_t offset) const {
    if (record_.LossFrom(file_, offset)) return false;
    return offset + 1 >= last_end_ || record_.LossFrom(file_, offset + 1).has_value();
  }

  const WriteRecord& record() const { return record_; }

 private:
  std::size_t WindowFrom() const {
    return bytes_.size() - std::min<std::size_t>(bytes_.size(), 128);
  }

  long LineEnds(std::int64_t from, std::int64_t to) const {
    long ends = 0;
    for (auto i = static_cast<std::size_t>(from) + 1; i < static_cast<std::size_t>(to); ++i) {
      if (bytes_[i - 1] == '\r' && bytes_[i] == '\n') ++ends;
    }
    return ends;
  }

  std::string bytes_;
  std::int64_t last_end_ = 0;
  OpenFile file_;
  WriteRecord record_;
};

TEST(WriteRecord, TheNextWriteIsExpectedWhereTheEndOfDataRulePutsIt) {
  struct RecordCase {
    const char* what;
    std::string before;
    // Line i is this one's i-th modulo its count.
    std::vector<std::string> lines;
    int count;
  };
  const std::string line = "#2:5020/ALL\r\n";
  const std::string marked =
      "#2:50\x1A"
      "20/ALL\r\n";
  const std::string long_early_mark = "\x1A" + std::string(200, 'r') + "\r\n";
  const std::string long_late_mark = std::string(150, 'r') + "\x1A" + std::string(50, 'r') + "\r\n";
  const RecordCase cases[] = {
      // 13-byte lines, far past the room that dropped bytes may take.
      {"plain lines", "", {line}, 700},
      {"into a file ending in a mark", std::string(39, 'r') + "\x1A", {line}, 400},
      {"a line with a mark over a mark that the file's own bytes follow",
       std::string(39, 'r') + "\x1A" + std::string(40, 'r'),
       {marked, marked, line},
       400},
      {"a line with a mark now and then, written over by the next",
       "",
       {line, line, marked, line, line, line, line, marked},
       700},
      {"lines longer than the window, a mark before or inside it",
       "",
       {long_early_mark, line, long_late_mark, line, line},
       60},
  };
  for (const auto& c : cases) {
    RecordedFile file(c.before);
    for (int i = 0; i < c.count; ++i) {
      file.Append(c.lines[static_cast<std::size_t>(i) % c.lines.size()]);
      ASSERT_TRUE(file.Expects(file.AppendPosition())) << c.what << ", line " << i;
    }
    EXPECT_EQ(file.record().made(), c.count) << c.what;
    EXPECT_EQ(file.record().kept(), c.count) << c.what;
  }
}

TEST(WriteRecord, ACutAfterManyLinesIsCountedInLostLines) {
  const std::string line = "#2:5020/ALL\r\n";  // 13 bytes
  for (const std::size_t lines_kept : {std::size_t{0}, std::size_t{10}, std::size_t{320}}) {
    RecordedFile file("");
    for (int i = 0; i < 400; ++i) file.Append(line);
    file.Cut(lines_kept * line.size());
    file.Append(line);
    EXPECT_EQ(file.record().made(), 401) << lines_kept;
    EXPECT_EQ(file.record().kept(), static_cast<long>(lines_kept) + 1) << lines_kept;
    file.Append(line);
    EXPECT_EQ(file.record().kept(), static_cast<long>(lines_kept) + 2) << lines_kept;
  }
}

}  // namespace
}  // namespace tarnvel
