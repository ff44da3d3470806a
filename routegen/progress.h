#pragma once

// The display steps of the progress screen: the header, the zone and net just
// found on fixed rows, and the completion message. They take no arguments and
// read the run's state (NetworkName, CurrentZone, CurrentNet).

namespace tarnvel {

// Before the nodelist is opened: a cleared screen, the header colour set.
void StartProgressScreen();
// Row 1: "Processing <network> Nodelist File...", then an empty row.
void ShowHeader();
// Row 3: the zone of the zone line just read.
void ShowZone();
// Row 4: zone and net of the host line just read.
void ShowHost();
// Row 8: "Processing Completed!".
void ShowCompletion();

}  // namespace tarnvel
