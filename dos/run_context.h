#pragma once

// Everything a run holds: the platform it works on, the files it has open
// and what it remembers of the host, its console, and what it is doing.
// StartRun gives each run a fresh context, so that nothing of an earlier
// run, above all nothing remembered of an earlier host, carries over into
// it; the services reach the context of the run through CurrentRun.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_names.h"
#include "dos/host_lookup.h"
#include "dos/platform.h"
#include "dos/run_activity.h"
#include "dos/screen.h"
#include "dos/screen_painter.h"
#include "dos/text.h"

namespace tarnvel {

inline constexpr std::size_t kFileBlockSize = 512;
// How far back from the end an append looks for an end-of-data mark.
inline constexpr std::int64_t kAppendMarkWindow = 128;

enum class FileMode { kInput, kAppend, kByteAccess };

struct OpenFile {
  int number = 0;
  FileMode mode = FileMode::kInput;
  Text resolved;
  int handle = -1;
  // Input: devices and FIFOs are read a byte at a time, and there the byte
  // 0x1A is data rather than the end of it.
  bool byte_stream = false;
  std::array<char, kFileBlockSize> block{};
  std::size_t block_used = 0;
  std::size_t block_length = 0;
  bool at_end = false;
  // Input: where it is on the host, and the lines read so far, for telling
  // the sysop where a read failed. An output file's host path is noted when
  // it is opened, in the step that writes it.
  std::string host_path;
  long lines_read = 0;
  // Output: the offset of the next byte, whether the host let us read and
  // write, and the length the file had when it was opened.
  std::int64_t offset = 0;
  bool readable = true;
  bool writable = true;
  std::int64_t length_at_open = 0;
};

// A run names its route list twice for every line, and its drive map and
// working directory do not change: the last resolution is remembered.
struct RememberedName {
  bool valid = false;
  Text name;
  Wildcards wildcards = Wildcards::kRefused;
  Text resolved;
};

// The host entry of the file last opened for output, by its resolved path.
struct RememberedEntry {
  Text resolved;
  std::string host_path;
};

// The last bytes of the file last opened for appending, as they were read to
// find its append position.
struct AppendTail {
  Text resolved;
  std::int64_t from = 0;
  std::array<char, kAppendMarkWindow> bytes{};
  std::size_t size = 0;
};

// The file service's part: the open files (each stays where it is while
// others come and go), the lock of the directory the run writes in (-1 for
// none), and what it remembers of the host.
struct FileTable {
  std::vector<std::unique_ptr<OpenFile>> open_files;
  int directory_lock = -1;
  DirectoryMemo directory_memo;
  ShortNameMemo short_names;
  Text search_look_alikes;
  RememberedName remembered_name;
  RememberedEntry remembered_entry;
  AppendTail append_tail;
};

// The console's part: the screen model, and what has been sent of it.
struct ConsoleState {
  ConsoleState() : ConsoleState(ScreenSize{}) {}
  explicit ConsoleState(ScreenSize size) : screen(size), painter(size) {}

  Screen screen;
  ScreenPainter painter;
  // From the first display operation on, the screen is the program's.
  bool taken_over = false;
  int held = 0;
  std::string pending_stdout;
  // The row a signal that ends the program leaves the cursor on, as last
  // given to the terminal; 0 before any.
  int signal_row = 0;
};

// What the file service is doing while it calls the host. Nothing in the
// program reads it: a host that records its calls (the fault-injection
// tests) learns from it what each call serves, whatever order they come in.
enum class FileOperation {
  kNone,
  kOpenForReading,
  kRead,
  kCloseInput,
  kSearch,
  kDelete,
  kOpenForAppending,  // its append position included
  kOpenForByteAccess,
  kWrite,  // the close of a written file included
};

struct RunContext {
  Platform platform;
  FileTable files;
  ConsoleState console;
  RunActivity activity;
  FileOperation file_operation = FileOperation::kNone;
};

// A new run on platform: nothing open, nothing remembered, the console not
// yet set up. What an earlier run left open is forgotten, not closed: its
// host may be gone.
void StartRun(const Platform& platform);

RunContext& CurrentRun();

}  // namespace tarnvel
