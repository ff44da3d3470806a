#pragma once

namespace tarnvel {

// Reads the four lines of the configuration file into NetworkName,
// NodelistBase, RouteSuffix and RouteListPath, each exactly as written.
void ReadConfiguration();

}  // namespace tarnvel
