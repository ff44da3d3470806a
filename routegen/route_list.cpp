#include "routegen/route_list.h"

#include "routegen/state.h"
#include "services/file_service.h"
#include "services/run_activity.h"

namespace tarnvel {

void RemoveOldRouteList() {
  const Text name = Normalise(RouteListPath);
  NoteStep("searching for the old route list");
  if (SearchDirectory(name).empty()) return;
  NoteStep("deleting the old route list");
  DeleteFile(name);
}

// The first open finds where the line goes (over a trailing end-of-data
// mark, if there is one); the second writes it there.
void AppendRouteLine() {
  NoteStep("appending a route line");
  int number = NextFileNumber();
  OpenForAppending(Normalise(RouteListPath), number);
  const std::int32_t position = NextPosition(number);
  CloseFile(number);
  number = NextFileNumber();
  OpenForByteAccess(Normalise(RouteListPath), number);
  SetPosition(number, position);
  const Text line = Join({"#", CurrentZone, ":", CurrentNet, "/", Normalise(RouteSuffix), "\r\n"});
  WriteBytes(number, line);
  CloseFile(number);
}

}  // namespace tarnvel
