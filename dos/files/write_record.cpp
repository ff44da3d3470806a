#include "dos/files/write_record.h"

#include <algorithm>
#include <cstring>

#include "dos/files/file_names.h"

namespace tarnvel {
namespace {

constexpr std::size_t kDroppedRoom = 4096;

}  // namespace

std::optional<std::int64_t> WriteRecord::LossFrom(const OpenFile& file, std::int64_t offset) const {
  if (made_ == 0 || offset >= end_ || offset == next_ || !IsOf(file)) {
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
                       bool at_end, const FileEnd& found, long held) {
  NoteEnd(file, offset, held);
  if (!IsOf(file)) *this = WriteRecord();
  if (made_ == 0) {
    resolved_ = file.resolved;
    resolved_generation_ = file.resolved_generation;
    host_path_ = file.host_path;
    info_ = file.info;
    start_ = offset;
  }
  // A line appended where the tail, which holds no mark, ends can bring a
  // mark only in its own bytes: only they are looked at.
  const bool after_clean_end = made_ > 0 && at_end && offset == next_ && next_ == TailEnd();
  if (made_ == 0 || offset != next_) {
    if (found.resolved == file.resolved) {
      StartTail(found.from, found.bytes);
    } else {
      StartTail(offset, {});
    }
  }
  end_ = offset + static_cast<std::int64_t>(bytes.size());
  ++made_;
  PutInTail(offset, bytes, at_end);
  const std::size_t size = Tail().size();
  next_ = FirstMarkFrom(after_clean_end ? size - std::min(size, bytes.size()) : 0);
}

void WriteRecord::NoteEnd(const OpenFile& file, std::int64_t offset, long held) {
  if (LossFrom(file, offset)) lost_ = made_ - std::min(kept(), held);
}

std::int64_t WriteRecord::FirstMarkFrom(std::size_t skip) const {
  const std::string_view tail = Tail();
  const void* const mark = std::memchr(tail.data() + skip, kEndOfData, tail.size() - skip);
  if (mark == nullptr) return tail_from_ + static_cast<std::int64_t>(tail.size());
  return tail_from_ + (static_cast<const char*>(mark) - tail.data());
}

void WriteRecord::StartTail(std::int64_t from, std::string_view bytes) {
  tail_from_ = from;
  tail_.assign(bytes);
  dropped_ = 0;
}

// Only the append's window of the end is kept: no mark further back is
// ever looked at.
void WriteRecord::PutInTail(std::int64_t offset, std::string_view bytes, bool at_end) {
  if (offset < tail_from_ || offset > TailEnd()) {
    StartTail(offset, {});
  }
  const std::size_t at = dropped_ + static_cast<std::size_t>(offset - tail_from_);
  if (at_end || tail_.size() < at + bytes.size()) {
    tail_.resize(at);
    tail_.append(bytes);
  } else {
    tail_.replace(at, bytes.size(), bytes);
  }
  const std::size_t known = tail_.size() - dropped_;
  if (known > static_cast<std::size_t>(kAppendMarkWindow)) {
    const std::size_t excess = known - static_cast<std::size_t>(kAppendMarkWindow);
    dropped_ += excess;
    tail_from_ += static_cast<std::int64_t>(excess);
  }
  if (dropped_ >= kDroppedRoom) {
    tail_.erase(0, dropped_);
    dropped_ = 0;
  }
}

}  // namespace tarnvel
