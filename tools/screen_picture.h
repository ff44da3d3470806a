#pragma once

// The picture a run leaves on the screen, as the README shows it: the cells
// of the screen model with the colours they are painted in, drawn as an SVG
// image.

#include <string>
#include <vector>

#include "dos/console/screen.h"

namespace tarnvel {

// The screen at the normal end of a run of "tarnvel nodes.cfg" over an
// in-memory copy of the files of directory, on a console of 80 by 25 that is
// standard output too. Throws std::runtime_error unless the run ends
// normally.
Screen FinalScreen(const std::string& directory);

// A cell as the picture shows it: its character in UTF-8 and its colours as
// "#rrggbb".
struct PictureCell {
  std::string character;
  std::string foreground;
  std::string background;
};
using Picture = std::vector<std::vector<PictureCell>>;  // rows of cells, from the top

Picture PictureOf(const Screen& screen);

// One rectangle for each run of cells with the same background, and one text
// element for each cell that shows a character.
std::string Svg(const Picture& picture);

}  // namespace tarnvel
