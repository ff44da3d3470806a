#include "dos/files/write_record.h"

#include <algorithm>
#include <cstring>

#include "dos/files/file_names.h"

namespace tarnvel {

std::optional<std::int64_t> WriteRecord::LossFrom(const OpenFile& file, std::int64_t offset) const {
  if (made_ == 0 || offset >= end_ || offset == next_ || resolved_ != file.resolved) {
    return std::nullopt;
  }
  return start_;
}

// A write goes where the file as its opens found it ends. Where the run's
// own writes and the end-of-data rule put it, what it went over was this
// run's doing: an earlier line that held a mark. Anywhere else before the
// end of the last write, the lines after it were lost, to a removal, a cut
// or a shorter file in its place: the file holds no more of the lines than
// the line ends before it. From then on the file is followed as the append
// found it.
void WriteRecord::Note(const OpenFile& file, std::int64_t offset, std::string_view bytes,
                       bool at_end, std::optional<FileEnd> found, long held) {
  NoteEnd(file, offset, held);
  if (resolved_ != file.resolved) *this = WriteRecord();
  if (made_ == 0) {
    resolved_ = file.resolved;
    host_path_ = file.host_path;
    info_ = file.info;
    start_ = offset;
  }
  if (made_ == 0 || offset != next_) {
    tail_from_ = found ? found->from : offset;
    tail_.assign(found ? found->bytes : std::string_view());
  }
  end_ = offset + static_cast<std::int64_t>(bytes.size());
  ++made_;
  PutInTail(offset, bytes, at_end);
  next_ = ExpectedPosition();
}

void WriteRecord::NoteEnd(const OpenFile& file, std::int64_t offset, long held) {
  if (LossFrom(file, offset)) lost_ = made_ - std::min(kept(), held);
}

std::int64_t WriteRecord::ExpectedPosition() const {
  const void* const mark = std::memchr(tail_.data(), kEndOfData, tail_.size());
  if (mark == nullptr) return tail_from_ + static_cast<std::int64_t>(tail_.size());
  return tail_from_ + (static_cast<const char*>(mark) - tail_.data());
}

// Only the append's window of the end is kept: no mark further back is
// ever looked at.
void WriteRecord::PutInTail(std::int64_t offset, std::string_view bytes, bool at_end) {
  if (offset < tail_from_ || offset > tail_from_ + static_cast<std::int64_t>(tail_.size())) {
    tail_.clear();
    tail_from_ = offset;
  }
  const auto at = static_cast<std::size_t>(offset - tail_from_);
  if (at_end || tail_.size() < at + bytes.size()) tail_.resize(at + bytes.size());
  tail_.replace(at, bytes.size(), bytes);
  if (tail_.size() > static_cast<std::size_t>(kAppendMarkWindow)) {
    const std::size_t excess = tail_.size() - static_cast<std::size_t>(kAppendMarkWindow);
    tail_.erase(0, excess);
    tail_from_ += static_cast<std::int64_t>(excess);
  }
}

}  // namespace tarnvel
