#pragma once

#include <string_view>

namespace tarnvel {

// The place in the program's steps at which a failing operation was asked
// for, by a short name of its own ("configuration.network-name"). Every
// operation that can fail takes one, and the error report's address is made
// from the name: an address that a sysop quotes in a bug report keeps
// naming the same place however the code around it is moved or edited.
struct RaiseSite {
  std::string_view name;
};

}  // namespace tarnvel
