// Whole runs over the in-memory host in which one host call fails. A clean
// run is traced first; then every call it made fails in turn, once for each
// kind of host failure, on a fresh disk. Each time the run must end with the
// error number that the host failure means in the operation it serves (told
// by the step the run was in and the kind of call), leave the route list
// with whole lines only, hold no handle and touch no other file.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <regex>

#include "dos/run/run_error.h"
#include "dos/run_program.h"
#include "platform/forwarding_host.h"
#include "routegen/route_generator.h"
#include "testing/faulty_host.h"
#include "testing/memory_host.h"
#include "testing/memory_terminal.h"
#include "tests/run_support.h"

namespace tarnvel {
namespace {

const char kRoutes[] = "/work/out/ROUTES.LST";
const std::string kOldRoutes = "#OLD:1/OLD\r\n";

// What a host call serves in the file service.
enum class Serves {
  kOpenForReading,  // the directory search too
  kRead,
  kCloseInput,
  kOpenForWriting,  // the open to append, its append position included
  kOpenForByteAccess,
  kWrite,  // the close of a written file included
  kDelete,
  kLook,  // the look at the route list after its last line
};

// Told from what the run says it is doing: its step, the kind of host call,
// and for an open in the append of route lines, whether it is the first or
// the second of its line (in a run without failures they alternate).
Serves Classify(std::string_view step, HostOp op, int open_in_step) {
  if (step == "deleting the old route list") return Serves::kDelete;
  if (step == "looking at the route list after its last line") return Serves::kLook;
  if (step == "appending a route line") {
    if (op == HostOp::kWrite || op == HostOp::kTruncate || op == HostOp::kClose) {
      return Serves::kWrite;
    }
    if (op == HostOp::kOpen && open_in_step % 2 == 0) return Serves::kOpenForByteAccess;
    return Serves::kOpenForWriting;
  }
  if (op == HostOp::kRead) return Serves::kRead;
  if (op == HostOp::kClose) return Serves::kCloseInput;
  return Serves::kOpenForReading;
}

// The error numbers a host failure becomes, by the kind of operation that
// meets it: an open for reading, a create or open for writing, a write, a
// delete.
int ExpectedError(Serves operation, int error) {
  struct Row {
    int error, reading, creating, writing, deleting;
  };
  static const Row kRows[] = {
      {ENOENT, 53, 76, 57, 53},  // at a create: its directory is gone
      {ENOTDIR, 76, 76, 57, 76}, {EACCES, 75, 75, 75, 75}, {EROFS, 53, 70, 70, 70},
      {EMFILE, 67, 67, 57, 75},  {ENOSPC, 53, 67, 61, 75}, {EIO, 57, 57, 57, 57},
  };
  for (const Row& row : kRows) {
    if (row.error != error) continue;
    switch (operation) {
      case Serves::kOpenForReading:
        return row.reading;
      case Serves::kRead:
        return 75;
      case Serves::kOpenForWriting:
      case Serves::kOpenForByteAccess:
        return row.creating;
      case Serves::kWrite:
        return row.writing;
      case Serves::kDelete:
        return row.deleting;
      case Serves::kCloseInput:
      case Serves::kLook:
        return 0;
    }
  }
  return -1;
}

int ErrorNumberOfMessage(const std::string& message) {
  static const std::map<std::string, int> kNumbers = {
      {"Illegal function call", 5},   {"Out of memory", 7},   {"File not found", 53},
      {"Device I/O error", 57},       {"Disk full", 61},      {"Input past end of file", 62},
      {"Bad file name", 64},          {"Too many files", 67}, {"Permission denied", 70},
      {"Path/File access error", 75}, {"Path not found", 76},
  };
  const auto number = kNumbers.find(message);
  return number == kNumbers.end() ? -1 : number->second;
}

// The error number in the report that ends standard output, or 0 when there
// is no report.
int ReportedError(const std::string& output) {
  static const std::regex kReport(
      "\r\n([^\r\n]+) in module TARNVEL  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$");
  std::smatch match;
  if (!std::regex_search(output, match, kReport)) return 0;
  return ErrorNumberOfMessage(match[1]);
}

struct Call {
  HostOp op;
  std::string step;
  Serves serves;
};

// The in-memory host, under faults, with a record of the calls a run makes, each with the
// step of the run it was made in.
// The disk and its faults, made before the host that forwards to them.
struct FaultyDisk {
  MemoryHost disk;
  FaultyHost faults{disk};
};

class TracingHost : public FaultyDisk, public ForwardingHost {
 public:
  TracingHost() : ForwardingHost(static_cast<HostFileSystem&>(faults)) {}

  std::vector<Call> calls;
  // The steps the run under way has open, from which each call learns its step.
  const RunActivity* activity = nullptr;

  HostStatus Stat(const std::string& path, HostInfo* info) override {
    Record(HostOp::kStat);
    return ForwardingHost::Stat(path, info);
  }
  HostStatus StatLink(const std::string& path, HostInfo* info) override {
    Record(HostOp::kStat);
    return ForwardingHost::StatLink(path, info);
  }
  HostStatus ListDirectory(const std::string& path, std::vector<std::string>* names) override {
    Record(HostOp::kList);
    return ForwardingHost::ListDirectory(path, names);
  }
  HostStatus Open(const std::string& path, HostAccess access, bool create, int* handle) override {
    Record(HostOp::kOpen);
    return ForwardingHost::Open(path, access, create, handle);
  }
  HostStatus OpenUnfollowed(int lock, const std::string& name, HostAccess access, bool create,
                            int* handle) override {
    Record(HostOp::kOpen);
    return ForwardingHost::OpenUnfollowed(lock, name, access, create, handle);
  }
  HostStatus Read(int handle, char* buffer, std::size_t count, std::size_t* got) override {
    Record(HostOp::kRead);
    return ForwardingHost::Read(handle, buffer, count, got);
  }
  HostStatus ReadAt(int handle, std::int64_t offset, char* buffer, std::size_t count,
                    std::size_t* got) override {
    Record(HostOp::kRead);
    return ForwardingHost::ReadAt(handle, offset, buffer, count, got);
  }
  HostStatus WriteAt(int handle, std::int64_t offset, const char* bytes, std::size_t count,
                     std::size_t* written) override {
    Record(HostOp::kWrite);
    return ForwardingHost::WriteAt(handle, offset, bytes, count, written);
  }
  HostStatus Describe(int handle, HostInfo* info) override {
    Record(HostOp::kDescribe);
    return ForwardingHost::Describe(handle, info);
  }
  HostStatus Truncate(int handle, std::int64_t length) override {
    Record(HostOp::kTruncate);
    return ForwardingHost::Truncate(handle, length);
  }
  HostStatus Close(int handle) override {
    Record(HostOp::kClose);
    return ForwardingHost::Close(handle);
  }
  HostStatus Remove(const std::string& path) override {
    Record(HostOp::kRemove);
    return ForwardingHost::Remove(path);
  }
  HostStatus LockDirectory(const std::string& path, LockWait wait, int* lock) override {
    Record(HostOp::kLock);
    return ForwardingHost::LockDirectory(path, wait, lock);
  }

 private:
  void Record(HostOp op) {
    const std::string step(activity->Doing());
    if (step != last_step_) opens_in_step_ = 0;
    last_step_ = step;
    if (op == HostOp::kOpen) ++opens_in_step_;
    calls.push_back({op, step, Classify(step, op, opens_in_step_)});
  }

  std::string last_step_;
  int opens_in_step_ = 0;
};

// The configuration and the nodelist are found by lookups that list their
// directories (the nodelist's host name is in mixed case); the nodelist
// spans several blocks and names four nets; an old route list is there to
// be removed, and another file beside it must stay as it is.
void Furnish(MemoryHost& host) {
  host.AddFile("/work/NODES.CFG", testing::kTypicalConfig);
  std::string nodelist = ";A sample nodelist\r\nZone,7,Seventh_Zone,Nowhere,Zc,000-0000,300,XA\r\n";
  for (int net = 100; net < 104; ++net) {
    nodelist +=
        "Host," + std::to_string(net) + ",Net_" + std::to_string(net) + ",Nowhere,Hs,0,300\r\n";
    for (int node = 1; node < 6; ++node) {
      nodelist +=
          "," + std::to_string(node) + ",A_node_with_a_long_name,Somewhere,Sysop,0,9600\r\n";
    }
  }
  host.AddFile("/work/net/NodeList.214", nodelist + "\x1A");
  host.AddFile(kRoutes, kOldRoutes);
  host.AddFile("/work/out/OTHER.TXT", "keep\r\n");
  host.SetWorkingDirectory("/work");
  host.MapDrive('D', "/work");
}

const std::string kCompleteRoutes = "#7:100/ALL\r\n#7:101/ALL\r\n#7:102/ALL\r\n#7:103/ALL\r\n";

// Every file and directory on the disk but the route list, read past the
// trace.
std::map<std::string, std::string> Snapshot(MemoryHost& host, const std::string& directory = "/") {
  std::map<std::string, std::string> entries;
  std::vector<std::string> names;
  if (host.ListDirectory(directory, &names) != 0) return entries;
  for (const std::string& name : names) {
    const std::string path = (directory == "/" ? "/" : directory + "/") + name;
    if (path == kRoutes) continue;
    if (const auto bytes = host.Contents(path)) {
      entries[path] = *bytes;
    } else {
      entries[path] = "<directory>";
      entries.merge(Snapshot(host, path));
    }
  }
  return entries;
}

bool IsWholeLinePrefix(const std::string& routes) {
  return kCompleteRoutes.starts_with(routes) && (routes.empty() || routes.ends_with("\r\n"));
}

struct Outcome {
  int status = -1;
  int error = 0;
  std::optional<std::string> routes;
  int open_handles = 0;
  std::map<std::string, std::string> others;
  std::string diagnostic;  // what went to standard error
};

Outcome RunOnce(TracingHost& host) {
  MemoryTerminal terminal{MemoryTerminal::Console::kNone};
  Outcome outcome;
  outcome.status = RunProgram(host, terminal, terminal, terminal, {"nodes.cfg"}, [&](RunTime& run) {
    host.activity = &run.activity;
    RouteGenerator(run).MainSequence();
  });
  outcome.error = ReportedError(terminal.stdout_bytes);
  outcome.routes = host.disk.Contents(kRoutes);
  outcome.open_handles = host.disk.OpenHandleCount();
  outcome.others = Snapshot(host.disk);
  outcome.diagnostic = terminal.stderr_bytes;
  return outcome;
}

const char* OpName(HostOp op) {
  static const char* const kNames[] = {"Stat",     "List",     "Open",  "Read",   "Write",
                                       "Describe", "Truncate", "Close", "Remove", "Lock"};
  return kNames[static_cast<int>(op)];
}

TEST(FaultInjection, EveryHostCallOfARunFailsInTurnWithTheRightReport) {
  TracingHost clean_host;
  Furnish(clean_host.disk);
  const auto disk_before = Snapshot(clean_host.disk);
  clean_host.calls.clear();
  const Outcome clean = RunOnce(clean_host);
  ASSERT_EQ(clean.status, 0);
  ASSERT_EQ(clean.routes, kCompleteRoutes);
  const std::vector<Call> calls = clean_host.calls;
  // The removal of the old route list is the last call that may leave it.
  const auto removal = std::find_if(calls.begin(), calls.end(),
                                    [](const Call& call) { return call.op == HostOp::kRemove; });
  ASSERT_NE(removal, calls.end());

  std::map<HostOp, int> occurrences;
  for (std::size_t index = 0; index < calls.size(); ++index) {
    const Call& call = calls[index];
    const int occurrence = ++occurrences[call.op];
    const bool before_removal = index <= static_cast<std::size_t>(removal - calls.begin());
    for (int error : {ENOENT, ENOTDIR, EACCES, EROFS, EMFILE, ENOSPC, EIO}) {
      TracingHost host;
      Furnish(host.disk);
      host.faults.FailOperation(call.op, occurrence, error);
      const Outcome outcome = RunOnce(host);
      const std::string what = std::string(OpName(call.op)) + " #" + std::to_string(occurrence) +
                               " (call " + std::to_string(index + 1) + ") fails with " +
                               std::strerror(error);

      EXPECT_EQ(outcome.open_handles, 0) << what;
      EXPECT_EQ(outcome.others, disk_before) << what;
      // The look after the last line that is told the route list is not
      // there tells that it lost its lines; no other failure there is told.
      const bool told_gone = call.serves == Serves::kLook && call.op == HostOp::kOpen &&
                             (error == ENOENT || error == ENOTDIR);
      if (outcome.status == 0) {
        EXPECT_EQ(outcome.error, 0) << what;
        EXPECT_EQ(outcome.diagnostic,
                  told_gone ? "tarnvel: warning: the route list D:\\OUT\\ROUTES.LST lost lines "
                              "during the run: it holds 0 of the 4 lines written; another "
                              "program removed, cut or replaced it between two lines: run again "
                              "when nothing else writes it\n"
                            : "")
            << what;
      } else {
        EXPECT_EQ(outcome.status, 255) << what;
        // One line that names the step and the file, gives the report's
        // message and, where the host's answer says more, that answer.
        const std::string message(ErrorMessage(outcome.error));
        EXPECT_TRUE(std::regex_match(
            outcome.diagnostic, std::regex("tarnvel: [a-z ]+: [^\n]+: " + message + "[^\n]*\n")))
            << what << ": " << outcome.diagnostic;
        if (error != ENOENT && error != ENOTDIR) {
          EXPECT_NE(outcome.diagnostic.find(std::strerror(error)), std::string::npos)
              << what << ": " << outcome.diagnostic;
        }
      }
      // The old route list goes only at its removal; after that the file
      // holds whole route lines of this run, or is not there yet.
      const std::string routes = outcome.routes.value_or("");
      if (before_removal && outcome.status != 0) {
        EXPECT_EQ(routes, kOldRoutes) << what;
      } else if (outcome.status != 0) {
        EXPECT_TRUE(IsWholeLinePrefix(routes)) << what << ": " << routes;
      }

      // Any call that asks for an entry by its path may be told that it is
      // not there.
      const bool not_there =
          (call.op == HostOp::kStat || call.op == HostOp::kList || call.op == HostOp::kOpen) &&
          (error == ENOENT || error == ENOTDIR);
      if (not_there) {
        // The host says an entry is not there: a lookup tries the next way
        // to find it, or meets a missing file or directory; a search simply
        // finds nothing, which leaves the old route list to be added to.
        if (outcome.status == 0 && call.step == "searching for the old route list" &&
            before_removal) {
          EXPECT_TRUE(routes == kCompleteRoutes || routes == kOldRoutes + kCompleteRoutes)
              << what << ": " << routes;
        } else if (outcome.status == 0) {
          EXPECT_EQ(routes, kCompleteRoutes) << what;
        } else {
          EXPECT_TRUE(outcome.error == 53 || outcome.error == 76) << what << ": " << outcome.error;
        }
      } else if (call.serves == Serves::kCloseInput || call.serves == Serves::kLook ||
                 call.op == HostOp::kLock ||
                 (call.op == HostOp::kOpen && call.serves == Serves::kOpenForByteAccess &&
                  error == EACCES)) {
        // Closing a file that was only read loses nothing; a directory that
        // cannot be locked is written unlocked; a byte-access open refused
        // read and write access asks for write access only.
        EXPECT_EQ(outcome.status, 0) << what;
        EXPECT_EQ(routes, kCompleteRoutes) << what;
      } else {
        EXPECT_EQ(outcome.status, 255) << what;
        EXPECT_EQ(outcome.error, ExpectedError(call.serves, error)) << what;
      }
    }
  }
}

// A disk that fills up at any byte of the route list: the line that did not
// fit is taken back whole, and the run ends with "Disk full".
TEST(FaultInjection, AFullDiskLeavesOnlyWholeRouteLines) {
  for (std::int64_t free_bytes = 0; free_bytes < static_cast<std::int64_t>(kCompleteRoutes.size());
       ++free_bytes) {
    TracingHost host;
    Furnish(host.disk);
    host.faults.SetDiskSpace(free_bytes);
    const Outcome outcome = RunOnce(host);
    EXPECT_EQ(outcome.status, 255) << free_bytes;
    EXPECT_EQ(outcome.error, 61) << free_bytes;
    const std::string routes = outcome.routes.value_or("");
    EXPECT_TRUE(IsWholeLinePrefix(routes)) << free_bytes << ": " << routes;
    EXPECT_EQ(routes.size(), free_bytes / 12 * 12) << free_bytes;
    EXPECT_EQ(outcome.open_handles, 0) << free_bytes;
  }
}

// No handle left for the configuration, or for the route list while the
// nodelist is open.
TEST(FaultInjection, NoHandleLeftGivesTooManyFiles) {
  for (int handles : {0, 1}) {
    TracingHost host;
    Furnish(host.disk);
    host.faults.SetMaxOpenHandles(handles);
    const Outcome outcome = RunOnce(host);
    EXPECT_EQ(outcome.status, 255) << handles;
    EXPECT_EQ(outcome.error, 67) << handles;
    EXPECT_EQ(outcome.routes, handles == 0 ? std::optional(kOldRoutes) : std::nullopt) << handles;
    EXPECT_EQ(outcome.open_handles, 0) << handles;
  }
}

}  // namespace
}  // namespace tarnvel
