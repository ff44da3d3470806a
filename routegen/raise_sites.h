#pragma once

// The places in the steps at which a run can fail, each under a name of its
// own. The error report's address is made from the name, so it stays the
// same when code moves; a test pins the address of every site, and the
// manual page tells which step each one belongs to.
// The list below is the one place a site is given: the named constants and
// kAll, whose every address the test pins, are both made from it.

#include "dos/run/raise_site.h"

// Each site: the constant the steps name it by, and the name its address is
// made from.
#define TARNVEL_RAISE_SITES(SITE)                                \
  SITE(kOpenConfiguration, "configuration.open")                 \
  SITE(kReadNetworkName, "configuration.network-name")           \
  SITE(kReadNodelistBase, "configuration.nodelist-base")         \
  SITE(kReadRouteSuffix, "configuration.route-suffix")           \
  SITE(kReadRouteListPath, "configuration.route-list-path")      \
  SITE(kCloseConfiguration, "configuration.close")               \
  SITE(kSearchOldRouteList, "old-route-list.search")             \
  SITE(kDeleteOldRouteList, "old-route-list.delete")             \
  SITE(kNodelistPattern, "nodelist.pattern")                     \
  SITE(kSearchNodelist, "nodelist.search")                       \
  SITE(kNodelistExtension, "nodelist.extension")                 \
  SITE(kNodelistName, "nodelist.name")                           \
  SITE(kOpenNodelist, "nodelist.open")                           \
  SITE(kNodelistEndTest, "nodelist.end-test")                    \
  SITE(kReadNodelistLine, "nodelist.read")                       \
  SITE(kFindZoneKeyword, "nodelist.zone-keyword")                \
  SITE(kFindHostKeyword, "nodelist.host-keyword")                \
  SITE(kCloseNodelist, "nodelist.close")                         \
  SITE(kOpenForAppending, "route-line.open-to-append")           \
  SITE(kAppendPosition, "route-line.position")                   \
  SITE(kCloseAfterAppendOpen, "route-line.close-after-position") \
  SITE(kOpenForByteAccess, "route-line.open-for-bytes")          \
  SITE(kSetPosition, "route-line.set-position")                  \
  SITE(kRouteLineText, "route-line.text")                        \
  SITE(kWriteRouteLine, "route-line.write")                      \
  SITE(kCloseRouteList, "route-line.close")                      \
  SITE(kHeaderColour, "screen.header-colour")                    \
  SITE(kHeaderText, "header.text")                               \
  SITE(kLabelColour, "header.label-colour")                      \
  SITE(kZoneLabelColour, "zone.label-colour")                    \
  SITE(kZoneLabelPlace, "zone.label-place")                      \
  SITE(kZoneValuePlace, "zone.value-place")                      \
  SITE(kZoneValueColour, "zone.value-colour")                    \
  SITE(kZoneText, "zone.text")                                   \
  SITE(kHostLabelPlace, "host.label-place")                      \
  SITE(kHostLabelColour, "host.label-colour")                    \
  SITE(kHostFieldPlace, "host.field-place")                      \
  SITE(kHostValueColour, "host.value-colour")                    \
  SITE(kHostValuePlace, "host.value-place")                      \
  SITE(kHostText, "host.text")                                   \
  SITE(kCompletionColour, "completion.colour")                   \
  SITE(kCompletionPlace, "completion.place")

namespace tarnvel::site {

#define TARNVEL_SITE_CONSTANT(constant, name) inline constexpr RaiseSite constant{name};
TARNVEL_RAISE_SITES(TARNVEL_SITE_CONSTANT)
#undef TARNVEL_SITE_CONSTANT

// Every site of the list, for the test that pins their addresses.
#define TARNVEL_SITE_ENTRY(constant, name) constant,
inline constexpr RaiseSite kAll[] = {TARNVEL_RAISE_SITES(TARNVEL_SITE_ENTRY)};
#undef TARNVEL_SITE_ENTRY
#undef TARNVEL_RAISE_SITES

}  // namespace tarnvel::site
