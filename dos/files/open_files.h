#pragma once

// The files a run has open, under numbers 1 to 255, each held as what it
// is: a file read line by line, or a file written. The table closes what is
// still open when it goes. A run opens and closes its route list twice for
// every host line, so a closed file's slot is kept, with its names, for the
// next open of its kind: such an open allocates nothing, and one of the same
// file copies no name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dos/files/file_failure.h"
#include "dos/run/raise_site.h"
#include "dos/run/text.h"
#include "platform/host_fs.h"

namespace tarnvel {

enum class FileMode { kInput, kAppend, kByteAccess };

inline constexpr int kHighestFileNumber = 255;

// The end-of-data mark: it ends the data of a file read line by line, and an
// append near the end of a file goes over it.
inline constexpr char kEndOfData = 0x1A;
inline constexpr std::size_t kFileBlockSize = 512;

// What every open file has: the line input and the output keep what else
// they need in forms derived from it. Its facts are made fresh for every
// open; its names stay in the slot, so that an open that names the same
// file as the slot's last one has nothing to set.
struct OpenFacts {
  int number = 0;  // 0 while the slot holds no open file
  int handle = -1;
  // What the host told of it at the open: which file it is.
  HostInfo info;
};

struct OpenFile : OpenFacts {
  Text resolved;
  // The generation of the run's resolved name that resolved was taken from
  // (see SameName), 0 where it is not known.
  std::uint64_t resolved_generation = 0;
  // Where it is on the host, for telling the sysop.
  std::string host_path;
};

// The run's memo of the resolved name counts its changes: a copy of the name
// taken at generation a (not 0) and one taken at generation b hold the same
// text when a is b. A route line's opens name the same file again and again,
// so that nearly every check of "still the same name" is told without
// comparing text; names of unknown or different generations are compared.
inline bool SameName(std::string_view a, std::uint64_t a_generation, std::string_view b,
                     std::uint64_t b_generation) {
  return (a_generation != 0 && a_generation == b_generation) || a == b;
}

// target, a copy of a name taken at target_generation, becomes source of
// source_generation; a copy of the same generation is left alone.
inline void AssignName(Text& target, std::uint64_t& target_generation, std::string_view source,
                       std::uint64_t source_generation) {
  if (source_generation != 0 && target_generation == source_generation) return;
  AssignChanged(target, source);
  target_generation = source_generation;
}

inline FileSubject SubjectOf(const OpenFile& file) { return {{}, file.resolved, file.host_path}; }

// How far a file open for reading has been read.
struct InputFacts {
  // Devices and FIFOs are read a byte at a time, and there the byte 0x1A is
  // data rather than the end of it.
  bool byte_stream = false;
  std::array<char, kFileBlockSize> block{};
  std::size_t block_used = 0;
  std::size_t block_length = 0;
  // Where the block in hand begins in the file, and the file's size when it
  // was opened.
  std::int64_t block_offset = 0;
  std::int64_t size_at_open = 0;
  bool at_end = false;
  // Where an end-of-data mark ended the data: its offset (-1 for none) and
  // the line it stands in.
  std::int64_t mark_offset = -1;
  long mark_line = 0;
  // For telling the sysop where a read failed.
  long lines_read = 0;
  // The first bytes of the file as they came, whatever the lines made of
  // them: enough to know an archive by its signature.
  std::array<char, 8> first_bytes{};
  std::size_t first_bytes_size = 0;
};

struct InputFile : OpenFile, InputFacts {
  using Facts = InputFacts;
};

// Where the next byte of a file open for output goes.
struct OutputFacts {
  FileMode mode = FileMode::kAppend;  // or kByteAccess
  std::int64_t offset = 0;
  // Whether the host let us read and write, and the length the file had when
  // opened.
  bool readable = true;
  bool writable = true;
  std::int64_t length_at_open = 0;
};

struct OutputFile : OpenFile, OutputFacts {
  using Facts = OutputFacts;
};

class OpenFiles {
 public:
  explicit OpenFiles(HostFileSystem& host) : host_(host) {}
  ~OpenFiles() { CloseAllFiles(); }
  OpenFiles(const OpenFiles&) = delete;
  OpenFiles& operator=(const OpenFiles&) = delete;

  // The smallest file number that no open file uses.
  int NextFileNumber() const;
  // The open file of a number, of either kind; null for a number that
  // names none.
  const OpenFile* Find(int number) const;
  // The same when it is a File; null for a file of the other kind too.
  template <typename File>
  File* Find(int number);
  bool IsOpenInMode(std::string_view resolved, std::initializer_list<FileMode> modes) const;

  // The slot that the next open of a File, under number (which names no open
  // file), fills: a fresh File, whose names are still those of the file the
  // slot held before. It counts as open once the open gives it its number;
  // an open that fails before leaves it free.
  template <typename File>
  File& Spare(int number);
  // A number that names no open file is ignored. A written file whose close
  // fails ends the run: it may not hold what was written.
  void CloseFile(int number, RaiseSite site);
  // The same for a written file that is open, in hand.
  void Close(OutputFile& file, RaiseSite site);
  // The file is closed whatever the host answers, and its slot is free.
  void Discard(OpenFile& file);
  // At either end of a run.
  void CloseAllFiles();

 private:
  using Slot = std::variant<InputFile, OutputFile>;

  static OpenFile& Common(Slot& slot);
  static const OpenFile& Common(const Slot& slot);
  Slot* Numbered(int number) const;
  void CloseOpen(OpenFile& file, bool written, RaiseSite site);
  template <typename File>
  Slot& FreeSlot();
  template <typename File>
  static void Refit(File& file);

  HostFileSystem& host_;
  // Each slot stays where it is while others come and go.
  std::vector<std::unique_ptr<Slot>> slots_;
  // By number, the slot last given to an open under it: the open file of a
  // number is there when that slot's file has the number still, so that a
  // file is found at once, and a run that opens under the same numbers
  // again and again gets the same slots back.
  std::array<Slot*, kHighestFileNumber + 1> by_number_{};
};

// A slot holds one kind or the other, never none: making a file of either
// kind throws nothing.
inline OpenFile& OpenFiles::Common(Slot& slot) {
  if (auto* input = std::get_if<InputFile>(&slot)) return *input;
  return *std::get_if<OutputFile>(&slot);
}

inline const OpenFile& OpenFiles::Common(const Slot& slot) {
  if (const auto* input = std::get_if<InputFile>(&slot)) return *input;
  return *std::get_if<OutputFile>(&slot);
}

// In the header, as every line read and every route line written looks its
// file up by number.
inline OpenFiles::Slot* OpenFiles::Numbered(int number) const {
  if (number < 1 || number > kHighestFileNumber) return nullptr;
  Slot* slot = by_number_[static_cast<std::size_t>(number)];
  return slot && Common(*slot).number == number ? slot : nullptr;
}

inline const OpenFile* OpenFiles::Find(int number) const {
  const Slot* slot = Numbered(number);
  return slot ? &Common(*slot) : nullptr;
}

template <typename File>
File* OpenFiles::Find(int number) {
  Slot* slot = Numbered(number);
  return slot ? std::get_if<File>(slot) : nullptr;
}

template <typename File>
File& OpenFiles::Spare(int number) {
  Slot*& last = by_number_[static_cast<std::size_t>(number)];
  Slot* slot = last;
  if (!slot || Common(*slot).number != 0 || !std::holds_alternative<File>(*slot)) {
    slot = &FreeSlot<File>();
    last = slot;
  }
  File& file = std::get<File>(*slot);
  Refit(file);
  return file;
}

// A free slot that holds a File, else any free slot, made to hold one, else
// a new one. Kept out of Spare: a run's opens nearly all get their number's
// slot back at once.
template <typename File>
[[gnu::noinline]] OpenFiles::Slot& OpenFiles::FreeSlot() {
  for (const auto& slot : slots_) {
    if (std::holds_alternative<File>(*slot) && Common(*slot).number == 0) return *slot;
  }
  for (const auto& slot : slots_) {
    if (Common(*slot).number == 0) {
      slot->template emplace<File>();
      return *slot;
    }
  }
  return *slots_.emplace_back(std::make_unique<Slot>(std::in_place_type<File>));
}

// The file a slot held made fresh but for its names.
template <typename File>
void OpenFiles::Refit(File& file) {
  static_cast<OpenFacts&>(file) = OpenFacts();
  static_cast<typename File::Facts&>(file) = typename File::Facts();
}

}  // namespace tarnvel
