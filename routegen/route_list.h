#pragma once

namespace tarnvel {

// Deletes the route list file of an earlier run, if the search finds one.
void RemoveOldRouteList();
// Appends "#" zone ":" net "/" suffix CR LF for the current host line. The
// file is opened and closed twice and never held open between lines, so all
// lines written so far are on disk at any moment.
void AppendRouteLine();

}  // namespace tarnvel
