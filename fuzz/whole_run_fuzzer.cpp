// A whole run over the in-memory host: the first input byte is the length of
// the configuration file, the rest is the nodelist. Whatever the bytes, the
// run ends with status 0 or 255, holds no handle, and every file it wrote
// holds whole route lines only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dos/run/run_error.h"
#include "dos/run_time.h"
#include "fuzz/fuzz_check.h"
#include "routegen/driver.h"
#include "testing/memory_host.h"
#include "testing/memory_terminal.h"

namespace tarnvel {
namespace {

void Furnish(MemoryHost& host, const std::string& configuration, const std::string& nodelist) {
  host.AddFile("/work/NODES.CFG", configuration);
  host.AddFile("/work/NODELIST.001", nodelist);
  host.AddDirectory("/work/OUT");
  host.SetWorkingDirectory("/work");
}

// The route suffix the run works with: line 3 of the configuration,
// normalised. Empty when the configuration has fewer than four lines.
std::optional<Text> RouteSuffixOf(const std::string& configuration) {
  MemoryHost host;
  host.AddFile("/C", configuration);
  MemoryTerminal terminal{MemoryTerminal::Console::kNone};
  RunTime run(host, terminal, terminal, terminal, {});
  constexpr RaiseSite kAt{"fuzz"};
  Text line;
  try {
    run.input.OpenForReading("C:\\C", 1, kAt);
    for (int i = 0; i < 3; ++i) run.input.ReadLine(1, line, kAt);
    Text last;
    run.input.ReadLine(1, last, kAt);
  } catch (const RunError&) {
    return std::nullopt;
  }
  return Normalise(line);
}

// "#" zone ":" net "/" suffix CR LF: the zone and the net stop at a comma,
// hold no NUL, and a CR in them only ever follows an LF.
bool IsZoneAndNet(std::string_view text) {
  if (text.find(':') == std::string_view::npos || text.find(',') != std::string_view::npos) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\0') return false;
    if (text[i] == '\r' && (i == 0 || text[i - 1] != '\n')) return false;
  }
  return true;
}

// Whether routes from start on is a sequence of whole route lines. The zone
// and net may hold "/" and even LF CR LF, so every place where the line end
// could be is tried.
bool AreRouteLines(const std::string& routes, std::size_t start, const std::string& ending,
                   std::vector<signed char>& known) {
  if (start == routes.size()) return true;
  if (known[start] >= 0) return known[start];
  bool whole = false;
  if (routes[start] == '#') {
    for (std::size_t end = routes.find(ending, start + 1); !whole && end != std::string::npos;
         end = routes.find(ending, end + 1)) {
      whole = IsZoneAndNet(std::string_view(routes).substr(start + 1, end - start - 1)) &&
              AreRouteLines(routes, end + ending.size(), ending, known);
    }
  }
  known[start] = whole;
  return whole;
}

std::map<std::string, std::string> Files(MemoryHost& host, const std::string& directory) {
  std::map<std::string, std::string> files;
  std::vector<std::string> names;
  if (host.ListDirectory(directory, &names) != 0) return files;
  for (const std::string& name : names) {
    const std::string path = directory + "/" + name;
    if (const auto bytes = host.Contents(path)) files[path] = *bytes;
    files.merge(Files(host, path));
  }
  return files;
}

}  // namespace
}  // namespace tarnvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnvel;
  if (size == 0) return 0;
  const std::size_t split = std::min<std::size_t>(data[0], size - 1);
  const std::string configuration(reinterpret_cast<const char*>(data) + 1, split);
  const std::string nodelist(reinterpret_cast<const char*>(data) + 1 + split, size - 1 - split);
  const std::optional<Text> suffix = RouteSuffixOf(configuration);

  MemoryHost host;
  Furnish(host, configuration, nodelist);
  const auto before = Files(host, "/work");
  MemoryTerminal terminal{MemoryTerminal::Console::kNone};
  const int status = RunTarnvel({"NODES.CFG"}, host, terminal, terminal, terminal);
  FUZZ_CHECK(status == 0 || status == 255);
  FUZZ_CHECK(host.OpenHandleCount() == 0);

  // A file the run made or changed is a route list: nothing but route lines.
  for (const auto& [path, bytes] : Files(host, "/work")) {
    const auto old = before.find(path);
    if (old != before.end() && old->second == bytes) continue;
    FUZZ_CHECK(suffix.has_value());
    std::vector<signed char> known(bytes.size() + 1, -1);
    FUZZ_CHECK(AreRouteLines(bytes, 0, "/" + *suffix + "\r\n", known));
  }
  return 0;
}
