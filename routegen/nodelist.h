#pragma once

namespace tarnvel {

// NodelistName := the first file that NodelistBase + ".*" finds, normalised.
void FindNodelist();
// Opens NodelistBase + "." + the last three characters of NodelistName.
void OpenNodelist();
// Reads the nodelist to its end; every host line is shown and appended.
void ScanNodelist();

}  // namespace tarnvel
