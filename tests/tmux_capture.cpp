/*
 * Runs shell commands and turns a captured tmux screen into rows of cells with colours. Captured
 * text is split into lines, then each line is walked byte by byte: escape sequences update a
 * running colour state, and other characters become cells stamped with that state. Colours are
 * palette numbers, with -1 for the terminal's default.
 */
#include "tests/tmux_capture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace tarnvel::testing {
namespace {

// The parameters of one CSI sequence, 0 for an empty one.
std::vector<int> Parameters(const std::string& list) {
  std::vector<int> params;
  std::stringstream in(list);
  for (std::string p; std::getline(in, p, ';');) params.push_back(p.empty() ? 0 : std::stoi(p));
  // An empty list, as in ESC[m, counts as a single 0, which resets both colours.
  if (params.empty()) params.push_back(0);
  return params;
}

void ApplySgr(const std::vector<int>& params, CapturedCell& colours) {
  for (std::size_t k = 0; k < params.size(); ++k) {
    const int p = params[k];
    if (p == 0 || p == 39) colours.foreground = -1;
    if (p == 0 || p == 49) colours.background = -1;
    if (p >= 30 && p <= 37) colours.foreground = p - 30;
    if (p >= 90 && p <= 97) colours.foreground = p - 90 + 8;
    if (p >= 40 && p <= 47) colours.background = p - 40;
    if (p >= 100 && p <= 107) colours.background = p - 100 + 8;
    // An indexed colour: 38;5;n or 48;5;n.
    if ((p == 38 || p == 48) && k + 2 < params.size()) {
      (p == 38 ? colours.foreground : colours.background) = params[k + 2];
      // Skips the arguments, so in 38;5;12 neither 5 nor 12 is read as a code of its own.
      k += 2;
    }
  }
}

}  // namespace

std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  pclose(pipe);
  return out;
}

// A file that can't be opened reads as empty, so callers can poll until it has content.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::vector<CapturedCell>> ParseCapture(const std::string& capture) {
  std::vector<std::vector<CapturedCell>> rows;
  // Declared outside the loop, so a colour set on one line still holds on the next.
  CapturedCell colours;
  for (const std::string& line : Lines(capture)) {
    std::vector<CapturedCell>& row = rows.emplace_back();
    for (std::size_t i = 0; i < line.size();) {
      if (line.compare(i, 2, "\x1b[") == 0) {
        const std::size_t end = line.find_first_of("ABCDEFGHJKSTfmr", i + 2);
        if (end == std::string::npos) break;
        if (line[end] == 'm') ApplySgr(Parameters(line.substr(i + 2, end - i - 2)), colours);
        i = end + 1;
        continue;
      }
      // Bytes of the form 10xxxxxx continue a UTF-8 character, so a multi-byte character fills one
      // cell.
      std::size_t next = i + 1;
      while (next < line.size() && (static_cast<unsigned char>(line[next]) & 0xC0) == 0x80) ++next;
      row.push_back({line.substr(i, next - i), colours.foreground, colours.background});
      i = next;
    }
  }
  return rows;
}

}  // namespace tarnvel::testing
