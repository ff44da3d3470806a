/*
 * Removes an earlier run's route list in two steps, a search and then a deletion, so a failure is
 * told under the step it happened in.
 */
#include "routegen/raise_sites.h"
#include "routegen/route_generator.h"

namespace tarnvel {
namespace {

constexpr long kRouteListLine = 4;

}  // namespace

void RouteGenerator::RemoveOldRouteList() {
  const Text name = Normalise(state_.RouteListPath);
  // With nothing found, old_route_list_ and the summary's entry both stay empty.
  if (!FindOldRouteList(name)) return;
  Step step(run_.activity, "deleting the old route list");
  notes_.NoteLine(step, kRouteListLine, state_.RouteListPath);
  old_route_list_ = run_.deletion.DeleteFile(name, site::kDeleteOldRouteList);
  summary_.old_route_list =
      FileNamed(run_.names, old_route_list_->resolved, old_route_list_->host_path);
}

bool RouteGenerator::FindOldRouteList(const Text& name) {
  Step step(run_.activity, "searching for the old route list");
  notes_.NoteLine(step, kRouteListLine, state_.RouteListPath);
  const bool found =
      !run_.search.SearchDirectoryForWriting(name, site::kSearchOldRouteList).found.empty();
  // Set only once the search has returned: if it fails, both flags stay false.
  summary_.old_route_list_searched = true;
  summary_.old_route_list_found = found;
  return found;
}

}  // namespace tarnvel
