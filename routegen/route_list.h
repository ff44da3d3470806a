#pragma once

namespace tarnvel {

// Deletes the route list file of an earlier run, if the search finds one.
// From the search on, the run holds the lock of the route list's directory,
// so that two runs writing the same route list (a cron run and one by hand)
// take turns rather than mix their lines.
void RemoveOldRouteList();
// Appends "#" zone ":" net "/" suffix CR LF for the current host line. The
// file is opened and closed twice and never held open between lines, so all
// lines written so far are on disk at any moment.
void AppendRouteLine();

}  // namespace tarnvel
