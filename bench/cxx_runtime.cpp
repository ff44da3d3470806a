// The floor started the way tarnvel starts: inside the C++ runtime that
// tarnvel links in (libstdc++ and the unwinder, linked statically), with a
// vector of strings made of the words and one exception thrown and caught,
// as every run of tarnvel ends by one; then the floor's own main (floor.c
// compiled with -Dmain=floor_main). Its peak memory against the plain
// floor's is what the runtime costs before the program does anything.

#include <stdexcept>
#include <string>
#include <vector>

extern "C" int floor_main(int argc, char** argv);

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv, argv + argc);
  try {
    throw std::runtime_error(words.front());
  } catch (const std::exception&) {
  }
  return floor_main(argc, argv);
}
