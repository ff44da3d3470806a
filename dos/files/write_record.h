#pragma once

// What a run's writes to the file it writes did to it, as far as the later
// writes and a look after the last one can tell: how many went through, how
// many are still in the file, and which host file took them. Another
// program may remove, cut or replace the file between two writes; a write
// that goes in before the end that the run's own writes and the end-of-data
// rule give shows that, and so does the look. What happens after the look
// is not seen.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dos/files/file_names.h"

namespace tarnvel {

// How far back from the end an append looks for an end-of-data mark.
inline constexpr std::int64_t kAppendMarkWindow = 128;

// The last bytes of the file resolved, from offset from on, as a read found
// them.
struct FileEnd {
  std::string_view resolved;
  std::int64_t from = 0;
  std::string_view bytes;
};

// The writes are lines, each ended by CR LF. Only the end the next write is
// expected at is kept: the lines a loss leaves are counted in the file
// itself, when the loss is seen, so the record stays the same size however
// many lines are written.
class WriteRecord {
 public:
  // Where the lines still held are to be counted from, when a write to file
  // at offset goes in before the end of this run's earlier writes to it:
  // another program cut them off. None when it loses nothing.
  std::optional<std::int64_t> LossFrom(const OpenFile& file, std::int64_t offset) const;
  // bytes went in whole at offset of file; at_end, the file ends with them.
  // found is the end of a file as the append last read it, taken where it
  // is this file's. held is the number of line ends the file holds from
  // LossFrom up to offset, when there is a loss. A write to another file
  // than the last starts a new record.
  void Note(const OpenFile& file, std::int64_t offset, std::string_view bytes, bool at_end,
            const FileEnd& found, long held);
  // The file as a look after the last write found it: a next write would go
  // at offset, and it holds held line ends from LossFrom up to there.
  void NoteEnd(const OpenFile& file, std::int64_t offset, long held);

  // The file and its host entry, and what the host told of it at the open
  // of the first write.
  const Text& resolved() const { return resolved_; }
  const std::string& host_path() const { return host_path_; }
  const HostInfo& info() const { return info_; }
  long made() const { return made_; }
  long kept() const { return made_ - lost_; }

 private:
  // Where the next append goes by the end-of-data rule, in the file as
  // this run's writes left it: the first mark in the tail from its byte skip
  // on (before it there is none), else the tail's end.
  std::int64_t FirstMarkFrom(std::size_t skip) const;
  // Whether the record is of the file.
  bool IsOf(const OpenFile& file) const {
    return SameName(resolved_, resolved_generation_, file.resolved, file.resolved_generation);
  }
  std::string_view Tail() const { return {tail_.data() + dropped_, tail_.size() - dropped_}; }
  std::int64_t TailEnd() const { return tail_from_ + static_cast<std::int64_t>(Tail().size()); }
  void StartTail(std::int64_t from, std::string_view bytes);
  void PutInTail(std::int64_t offset, std::string_view bytes, bool at_end);

  Text resolved_;
  std::uint64_t resolved_generation_ = 0;
  std::string host_path_;
  HostInfo info_;
  long made_ = 0;
  long lost_ = 0;
  // Where the first write began, where the last one ended, and where the
  // next is expected.
  std::int64_t start_ = 0;
  std::int64_t end_ = 0;
  std::int64_t next_ = 0;
  // The last bytes of the file as known (at most the append's window), from
  // tail_from_ on; what lies before is not known. They are the bytes of
  // tail_ after its first dropped_, which no longer count: the bytes that
  // fall out of the window are taken out of tail_ only once there are
  // kDroppedRoom of them, so that a line appended costs a copy of its own
  // bytes only.
  std::int64_t tail_from_ = 0;
  std::string tail_;
  std::size_t dropped_ = 0;
};

}  // namespace tarnvel
