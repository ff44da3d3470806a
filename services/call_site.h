#pragma once

#include <source_location>

namespace tarnvel {

// The place in the program from which a failing operation was called. Every
// operation that can fail takes one as its last argument, defaulted to the
// caller's position, so that an error report names the caller rather than a
// line deep inside the service.
using CallSite = std::source_location;

}  // namespace tarnvel
