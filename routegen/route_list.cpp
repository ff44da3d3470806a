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

RunFileName RouteGenerator::FileJustUsed() const {
  return RunFileName{dos_.activity.Shown(dos_.activity.resolved), dos_.activity.host_path};
}

void RouteGenerator::RemoveOldRouteList() {
  const Text name = Normalise(state_.RouteListPath);
  dos_.activity.NoteStep("searching for the old route list");
  NoteConfigurationLine(kRouteListLine, state_.RouteListPath);
  const bool found =
      !dos_.files.table.SearchDirectoryForWriting(name, site::kSearchOldRouteList).empty();
  summary_.old_route_list_searched = true;
  summary_.old_route_list_found = found;
  if (!found) return;
  dos_.activity.NoteStep("deleting the old route list");
  NoteConfigurationLine(kRouteListLine, state_.RouteListPath);
  dos_.files.table.DeleteFile(name, site::kDeleteOldRouteList);
  deleted_route_list_ = dos_.activity.resolved;
  summary_.old_route_list = FileJustUsed();
}

// The first open finds where the line goes (over a trailing end-of-data
// mark, if there is one); the second writes it there.
void RouteGenerator::AppendRouteLine() {
  FileTable& table = dos_.files.table;
  FileOutput& output = dos_.files.output;
  dos_.activity.NoteStep("appending a route line");
  NoteConfigurationLine(kRouteListLine, state_.RouteListPath);
  const Text& name = route_list_name_.Of(state_.RouteListPath);
  int number = table.NextFileNumber();
  output.OpenForAppending(name, number, site::kOpenForAppending);
  if (!summary_.route_list) summary_.route_list = FileJustUsed();
  const std::int32_t position = output.NextPosition(number, site::kAppendPosition);
  table.CloseFile(number, site::kCloseAfterAppendOpen);
  number = table.NextFileNumber();
  output.OpenForByteAccess(name, number, site::kOpenForByteAccess);
  output.SetPosition(number, position, site::kSetPosition);
  const Text& suffix = route_suffix_.Of(state_.RouteSuffix);
  JoinInto(line_buffer_, {"#", state_.CurrentZone, ":", state_.CurrentNet, "/", suffix, "\r\n"},
           site::kRouteLineText);
  output.WriteBytes(number, line_buffer_, site::kWriteRouteLine);
  table.CloseFile(number, site::kCloseRouteList);
}

}  // namespace tarnvel
