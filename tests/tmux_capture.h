#pragma once

// Reading back what a program showed in a tmux pane: the output of a tmux
// command, files the pane's shell wrote, and the cells of capture-pane -e.

#include <filesystem>
#include <string>
#include <vector>

namespace tarnvel::testing {

// Everything command writes on standard output.
std::string CommandOutput(const std::string& command);
// The bytes of the file; empty when there is none.
std::string ReadFile(const std::filesystem::path& path);
std::vector<std::string> Lines(const std::string& text);

// A shown cell as capture-pane -e gives it: its character (UTF-8) and its
// colours as ANSI numbers 0..15, -1 for the terminal's default.
struct CapturedCell {
  std::string character;
  int foreground = -1;
  int background = -1;
};

// Reads the SGR sequences tmux writes; the colours run on from row to row,
// as tmux writes only their changes.
std::vector<std::vector<CapturedCell>> ParseCapture(const std::string& capture);

}  // namespace tarnvel::testing
