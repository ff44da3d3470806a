// Any bytes read as a file, line by line, as the nodelist scan reads it. The
// first input byte sets the length of a first line put in front, so that the
// rest meets every position relative to the 512-byte blocks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/run/run_error.h"
#include "dos/run_time.h"
#include "fuzz/fuzz_check.h"
#include "testing/memory_host.h"
#include "testing/memory_terminal.h"

namespace tarnvel {
namespace {

// The data bytes the lines must carry: everything before the first
// end-of-data mark, without NULs, CRs and LFs (which the line ends take).
std::string Carried(std::string_view bytes) {
  std::string carried;
  for (char c : bytes.substr(0, bytes.find('\x1A'))) {
    if (c != '\0' && c != '\r' && c != '\n') carried += c;
  }
  return carried;
}

void CheckLine(const std::string& line) {
  FUZZ_CHECK(line.size() <= kMaxLineLength);
  for (std::size_t i = 0; i < line.size(); ++i) {
    FUZZ_CHECK(line[i] != '\0');
    // A CR stays in a line only right after an LF.
    if (line[i] == '\r') FUZZ_CHECK(i > 0 && line[i - 1] == '\n');
  }
}

}  // namespace
}  // namespace tarnvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnvel;
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t lead = data[0] * 2;  // 0 to 510 bytes before the input
  const std::string first_line = lead < 2 ? "" : std::string(lead - 2, 'x');
  const std::string file = (lead < 2 ? "" : first_line + "\r\n") + input;

  MemoryHost host;
  host.AddFile("/F", file);
  MemoryTerminal terminal{MemoryTerminal::Console::kNone};
  RunTime run(host, terminal, terminal, terminal, {});
  constexpr RaiseSite kAt{"fuzz"};
  std::vector<std::string> lines;
  int error = 0;
  try {
    run.input.OpenForReading("C:\\F", 1, kAt);
    Text line;
    while (!run.input.AtEndOfFile(1, kAt)) {
      run.input.ReadLine(1, line, kAt);
      CheckLine(line);
      lines.push_back(line);
    }
    run.input.ReadLine(1, line, kAt);  // must fail: the file is at its end
  } catch (const RunError& raised) {
    error = raised.number;
  }
  run.CloseAllFiles();
  FUZZ_CHECK(host.OpenHandleCount() == 0);

  // A line too long ends the reading; otherwise every line was read and the
  // read past the end failed.
  FUZZ_CHECK(error == kInputPastEnd ||
             (error == kIllegalFunctionCall && file.size() > kMaxLineLength));
  if (lead >= 2 && !lines.empty()) FUZZ_CHECK(lines.front() == first_line);
  std::string joined;
  std::size_t total = 0;
  for (const std::string& line : lines) {
    joined += line;
    total += line.size();
  }
  FUZZ_CHECK(total <= file.size());
  const std::string carried = Carried(joined);
  if (error == kInputPastEnd) {
    FUZZ_CHECK(carried == Carried(file));
  } else {
    FUZZ_CHECK(Carried(file).starts_with(carried));
  }
  return 0;
}
