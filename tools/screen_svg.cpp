// Draws the screen that a run over the bundled example leaves, as the SVG
// image the README shows:
//
//   build/tools/screen_svg examples > doc/screen.svg

#include <exception>
#include <iostream>

#include "tools/screen_picture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: screen_svg EXAMPLES-DIRECTORY\n";
    return 2;
  }
  try {
    std::cout << tarnvel::Svg(tarnvel::PictureOf(tarnvel::FinalScreen(argv[1])));
  } catch (const std::exception& failure) {
    std::cerr << "screen_svg: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
