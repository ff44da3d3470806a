#include "routegen/route_line_writer.h"

#include <algorithm>

#include "dos/run/run_error.h"
#include "routegen/raise_sites.h"

namespace tarnvel {

Text RouteLineWriter::LineEndOf(std::string_view suffix) {
  return Join({"/", Normalise(suffix), "\r\n"}, site::kRouteLineText);
}

namespace {

constexpr long kRouteListLine = 4;

}  // namespace

// The first open finds where the line goes (over a trailing end-of-data
// mark, if there is one); the second writes it there. Each goes on with the
// file its open returned. The second open takes the first one's number: it
// was the smallest free one, and the close has left the same files open.
void RouteLineWriter::Append(const Text& zone, const Text& net) {
  OpenFiles& files = run_.open_files;
  FileOutput& output = run_.output;
  Step step(run_.activity, "appending a route line");
  notes_.NoteLine(step, kRouteListLine, state_.RouteListPath);
  const Text& name = route_list_name_.Of(state_.RouteListPath);
  const int number = files.NextFileNumber();
  OutputFile& appended = output.OpenForAppending(name, number, site::kOpenForAppending);
  if (!summary_.route_list) summary_.route_list = FileNamed(run_.names, appended);
  const std::int32_t position = FileOutput::NextPosition(appended, site::kAppendPosition);
  files.Close(appended, site::kCloseAfterAppendOpen);
  OutputFile& written = output.OpenForByteAccess(name, number, site::kOpenForByteAccess);
  // The route line is made only now, and fails, if it does, on this file.
  step.NoteFile(written.resolved, written.host_path);
  output.SetPosition(written, position, site::kSetPosition);
  MakeLine(zone, net, line_end_.Of(state_.RouteSuffix));
  output.WriteBytes(written, line_, site::kWriteRouteLine);
  files.Close(written, site::kCloseRouteList);
}

// "#" zone ":" net, then the end every line shares, straight into the room
// of the buffer: no list of pieces is made and walked for every line.
void RouteLineWriter::MakeLine(std::string_view zone, std::string_view net, std::string_view end) {
  const std::size_t length = 2 + zone.size() + net.size() + end.size();
  if (length > kMaxTextLength) RaiseError(kIllegalFunctionCall, site::kRouteLineText);
  line_.resize(length);
  char* out = line_.data();
  *out++ = '#';
  out = std::copy(zone.begin(), zone.end(), out);
  *out++ = ':';
  out = std::copy(net.begin(), net.end(), out);
  std::copy(end.begin(), end.end(), out);
}

}  // namespace tarnvel
