#include "tools/screen_picture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "dos/run/code_page_850.h"
#include "dos/run_program.h"
#include "routegen/route_generator.h"
#include "testing/memory_host.h"
#include "testing/memory_terminal.h"

namespace tarnvel {
namespace {

namespace fs = std::filesystem;

// Where the copy lies in memory; nothing on the screen shows it.
constexpr const char* kRunDirectory = "/examples";

// The PC's own text palette, by palette number. The Linux console shows the
// ANSI colours that the painter sends for these numbers in exactly these; a
// terminal emulator has a palette of its own.
constexpr const char* kPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// The character cell of the PC's text mode, and the baseline in it.
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kBaseline = 12;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The regular files of directory in the order of their names, so that the
// copy does not depend on the order the host lists them in.
void CopyInto(MemoryHost& host, const std::string& directory) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  host.AddDirectory(kRunDirectory);
  for (const fs::path& file : files) {
    host.AddFile(std::string(kRunDirectory) + "/" + file.filename().string(), ReadFile(file));
  }
  host.SetWorkingDirectory(kRunDirectory);
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Number(int n) { return std::to_string(n); }

void AppendBackgrounds(std::string& out, const std::vector<PictureCell>& row, int y) {
  for (std::size_t start = 0; start < row.size();) {
    std::size_t end = start;
    while (end < row.size() && row[end].background == row[start].background) ++end;
    out += "<rect x=\"" + Number(static_cast<int>(start) * kCellWidth) + "\" y=\"" + Number(y) +
           "\" width=\"" + Number(static_cast<int>(end - start) * kCellWidth) + "\" height=\"" +
           Number(kCellHeight) + "\" fill=\"" + row[start].background + "\"/>\n";
    start = end;
  }
}

void AppendCharacters(std::string& out, const std::vector<PictureCell>& row, int y) {
  for (std::size_t column = 0; column < row.size(); ++column) {
    const PictureCell& cell = row[column];
    if (cell.character == " ") continue;
    out += "<text x=\"" + Number(static_cast<int>(column) * kCellWidth) + "\" y=\"" +
           Number(y + kBaseline) + "\" fill=\"" + cell.foreground + "\">" +
           Escaped(cell.character) + "</text>\n";
  }
}

}  // namespace

Screen FinalScreen(const std::string& directory) {
  MemoryHost host;
  CopyInto(host, directory);
  MemoryTerminal terminal;
  terminal.size = {80, 25};
  std::optional<Screen> screen;
  const int status =
      RunProgram(host, terminal, terminal, terminal, {"nodes.cfg"}, [&](RunTime& run) {
        // The normal end leaves the steps by an exception, so that nothing after
        // them runs: the screen is taken on its way out.
        try {
          RouteGenerator(run).MainSequence();
        } catch (...) {
          screen.emplace(run.console.screen());
          throw;
        }
      });
  if (status != 0) {
    throw std::runtime_error("the run over " + directory + " ended with status " +
                             std::to_string(status) + ": " + terminal.stderr_bytes);
  }
  return *screen;
}

// A blinking cell is shown as it looks while it is on: the picture stands
// still.
Picture PictureOf(const Screen& screen) {
  Picture picture(static_cast<std::size_t>(screen.Rows()));
  for (int row = 1; row <= screen.Rows(); ++row) {
    for (int column = 1; column <= screen.Columns(); ++column) {
      const Cell& cell = screen.At(row, column);
      PictureCell shown{"", kPalette[cell.attribute.foreground],
                        kPalette[cell.attribute.background]};
      AppendShownCharacter(shown.character, cell.character);
      picture[static_cast<std::size_t>(row - 1)].push_back(shown);
    }
  }
  return picture;
}

std::string Svg(const Picture& picture) {
  const int width = picture.empty() ? 0 : static_cast<int>(picture[0].size()) * kCellWidth;
  const int height = static_cast<int>(picture.size()) * kCellHeight;
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(width) +
                    "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " +
                    Number(height) +
                    "\" font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" "
                    "font-size=\"15\">\n";
  for (std::size_t row = 0; row < picture.size(); ++row) {
    AppendBackgrounds(out, picture[row], static_cast<int>(row) * kCellHeight);
  }
  for (std::size_t row = 0; row < picture.size(); ++row) {
    AppendCharacters(out, picture[row], static_cast<int>(row) * kCellHeight);
  }
  out += "</svg>\n";
  return out;
}

}  // namespace tarnvel
