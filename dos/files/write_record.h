#pragma once

// What a run's writes to the file it writes did to it, as far as the later
// writes can tell: how many went through, how many are still in the file,
// and which host file took them. Another program may remove, cut or replace
// the file between two writes; a write that goes in before the end that the
// run's own writes and the end-of-data rule give shows that. What happens
// after the last write is not seen.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/files/file_table.h"

namespace tarnvel {

// The last bytes of a file, from offset from on, as a read found them.
struct FileEnd {
  std::int64_t from = 0;
  std::string_view bytes;
};

class WriteRecord {
 public:
  // bytes went in whole at offset of file; at_end, the file ends with them.
  // found is the end of the file as the append last read it, when it read
  // this file. A write to another file than the last starts a new record.
  void Note(const OpenFile& file, std::int64_t offset, std::string_view bytes, bool at_end,
            std::optional<FileEnd> found);

  // The file and its host entry, and what the host told of it at the open
  // of the first write.
  const Text& resolved() const { return resolved_; }
  const std::string& host_path() const { return host_path_; }
  const HostInfo& info() const { return info_; }
  long made() const { return made_; }
  long kept() const { return made_ - lost_; }

 private:
  // Where the next append goes by the end-of-data rule, in the file as
  // this run's writes left it.
  std::int64_t ExpectedPosition() const;
  void PutInTail(std::int64_t offset, std::string_view bytes, bool at_end);

  Text resolved_;
  std::string host_path_;
  HostInfo info_;
  long made_ = 0;
  long lost_ = 0;
  // The offset where each write ended, as far as it is still in the file;
  // in order.
  std::vector<std::int64_t> ends_;
  // The last bytes of the file as known (at most the append's window), from
  // tail_from_ on; what lies before is not known.
  std::int64_t tail_from_ = 0;
  std::string tail_;
};

}  // namespace tarnvel
