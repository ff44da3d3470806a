#include "routegen/route_line_writer.h"

#include "routegen/raise_sites.h"

namespace tarnvel {

const Text& RouteLineWriter::Normalised::Of(const Text& text) {
  if (text != source) {
    source = text;
    result = Normalise(text);
  }
  return result;
}

namespace {

constexpr long kRouteListLine = 4;

}  // namespace

// The first open finds where the line goes (over a trailing end-of-data
// mark, if there is one); the second writes it there.
void RouteLineWriter::Append(const Text& zone, const Text& net) {
  OpenFiles& files = run_.open_files;
  FileOutput& output = run_.output;
  Step step(run_.activity, "appending a route line");
  notes_.NoteLine(step, kRouteListLine, state_.RouteListPath);
  const Text& name = route_list_name_.Of(state_.RouteListPath);
  int number = files.NextFileNumber();
  const OpenFile& appended = output.OpenForAppending(name, number, site::kOpenForAppending);
  if (!summary_.route_list) summary_.route_list = FileNamed(run_.names, appended);
  const std::int32_t position = output.NextPosition(number, site::kAppendPosition);
  files.CloseFile(number, site::kCloseAfterAppendOpen);
  number = files.NextFileNumber();
  const OpenFile& written = output.OpenForByteAccess(name, number, site::kOpenForByteAccess);
  // The route line is made only now, and fails, if it does, on this file.
  step.NoteFile(written.resolved, written.host_path);
  output.SetPosition(number, position, site::kSetPosition);
  const Text& suffix = route_suffix_.Of(state_.RouteSuffix);
  JoinInto(line_, {"#", zone, ":", net, "/", suffix, "\r\n"}, site::kRouteLineText);
  output.WriteBytes(number, line_, site::kWriteRouteLine);
  files.CloseFile(number, site::kCloseRouteList);
}

}  // namespace tarnvel
