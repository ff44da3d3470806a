#include "routegen/route_list.h"

#include "dos/file_service.h"
#include "dos/run_activity.h"
#include "routegen/state.h"

namespace tarnvel {

void RemoveOldRouteList() {
  const Text name = Normalise(RouteListPath);
  NoteStep("searching for the old route list");
  if (SearchDirectoryForWriting(name).empty()) return;
  NoteStep("deleting the old route list");
  DeleteFile(name);
}

namespace {

// The texts of an append are made afresh for every line, in buffers that
// keep their room from line to line, so that an append allocates nothing.
Text name_buffer;
Text suffix_buffer;
Text line_buffer;

const Text& NormalisedInto(Text& buffer, const Text& text) {
  buffer = text;
  NormaliseInPlace(buffer);
  return buffer;
}

}  // namespace

// The first open finds where the line goes (over a trailing end-of-data
// mark, if there is one); the second writes it there.
void AppendRouteLine() {
  NoteStep("appending a route line");
  const Text& name = NormalisedInto(name_buffer, RouteListPath);
  int number = NextFileNumber();
  OpenForAppending(name, number);
  const std::int32_t position = NextPosition(number);
  CloseFile(number);
  number = NextFileNumber();
  OpenForByteAccess(name, number);
  SetPosition(number, position);
  const Text& suffix = NormalisedInto(suffix_buffer, RouteSuffix);
  JoinInto(line_buffer, {"#", CurrentZone, ":", CurrentNet, "/", suffix, "\r\n"});
  WriteBytes(number, line_buffer);
  CloseFile(number);
}

}  // namespace tarnvel
