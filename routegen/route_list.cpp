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

RunFileName RouteGenerator::FileNamed(std::string_view resolved, std::string_view host_path) const {
  return RunFileName{dos_.names.Shown(resolved), std::string(host_path)};
}

RunFileName RouteGenerator::FileNamed(const OpenFile& file) const {
  return FileNamed(file.resolved, file.host_path);
}

void RouteGenerator::RemoveOldRouteList() {
  const Text name = Normalise(state_.RouteListPath);
  if (!FindOldRouteList(name)) return;
  Step step(dos_.activity, "deleting the old route list");
  NoteConfigurationLine(step, kRouteListLine, state_.RouteListPath);
  old_route_list_ = dos_.deletion.DeleteFile(name, site::kDeleteOldRouteList);
  summary_.old_route_list = FileNamed(old_route_list_->resolved, old_route_list_->host_path);
}

bool RouteGenerator::FindOldRouteList(const Text& name) {
  Step step(dos_.activity, "searching for the old route list");
  NoteConfigurationLine(step, kRouteListLine, state_.RouteListPath);
  const bool found =
      !dos_.search.SearchDirectoryForWriting(name, site::kSearchOldRouteList).found.empty();
  summary_.old_route_list_searched = true;
  summary_.old_route_list_found = found;
  return found;
}

// The first open finds where the line goes (over a trailing end-of-data
// mark, if there is one); the second writes it there.
void RouteGenerator::AppendRouteLine() {
  OpenFiles& files = dos_.open_files;
  FileOutput& output = dos_.output;
  Step step(dos_.activity, "appending a route line");
  NoteConfigurationLine(step, kRouteListLine, state_.RouteListPath);
  const Text& name = route_list_name_.Of(state_.RouteListPath);
  int number = files.NextFileNumber();
  const OpenFile& appended = output.OpenForAppending(name, number, site::kOpenForAppending);
  if (!summary_.route_list) summary_.route_list = FileNamed(appended);
  const std::int32_t position = output.NextPosition(number, site::kAppendPosition);
  files.CloseFile(number, site::kCloseAfterAppendOpen);
  number = files.NextFileNumber();
  const OpenFile& written = output.OpenForByteAccess(name, number, site::kOpenForByteAccess);
  // The route line is made only now, and fails, if it does, on this file.
  step.NoteFile(written.resolved, written.host_path);
  output.SetPosition(number, position, site::kSetPosition);
  const Text& suffix = route_suffix_.Of(state_.RouteSuffix);
  JoinInto(line_buffer_, {"#", state_.CurrentZone, ":", state_.CurrentNet, "/", suffix, "\r\n"},
           site::kRouteLineText);
  output.WriteBytes(number, line_buffer_, site::kWriteRouteLine);
  files.CloseFile(number, site::kCloseRouteList);
}

}  // namespace tarnvel
