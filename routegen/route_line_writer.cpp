#include "routegen/raise_sites.h"
#include "routegen/route_generator.h"

namespace tarnvel {

const Text& RouteGenerator::Normalised::Of(const Text& text) {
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
void RouteGenerator::AppendRouteLine() {
  FileTable& table = dos_.files.table;
  FileOutput& output = dos_.files.output;
  Step step(dos_.activity, "appending a route line");
  notes_.NoteLine(step, kRouteListLine, state_.RouteListPath);
  const Text& name = route_list_name_.Of(state_.RouteListPath);
  int number = table.NextFileNumber();
  const OpenFile& appended = output.OpenForAppending(name, number, site::kOpenForAppending);
  if (!summary_.route_list) summary_.route_list = FileNamed(appended);
  const std::int32_t position = output.NextPosition(number, site::kAppendPosition);
  table.CloseFile(number, site::kCloseAfterAppendOpen);
  number = table.NextFileNumber();
  const OpenFile& written = output.OpenForByteAccess(name, number, site::kOpenForByteAccess);
  // The route line is made only now, and fails, if it does, on this file.
  step.NoteFile(written.resolved, written.host_path);
  output.SetPosition(number, position, site::kSetPosition);
  const Text& suffix = route_suffix_.Of(state_.RouteSuffix);
  JoinInto(line_buffer_, {"#", state_.CurrentZone, ":", state_.CurrentNet, "/", suffix, "\r\n"},
           site::kRouteLineText);
  output.WriteBytes(number, line_buffer_, site::kWriteRouteLine);
  table.CloseFile(number, site::kCloseRouteList);
}

}  // namespace tarnvel
