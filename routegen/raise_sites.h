#pragma once

// The places in the steps at which a run can fail, each under a name of its
// own. The error report's address is made from the name, so it stays the
// same when code moves; a test pins the address of every site, and the
// manual page tells which step each one belongs to.

#include "dos/run/raise_site.h"

namespace tarnvel::site {

inline constexpr RaiseSite kOpenConfiguration{"configuration.open"};
inline constexpr RaiseSite kReadNetworkName{"configuration.network-name"};
inline constexpr RaiseSite kReadNodelistBase{"configuration.nodelist-base"};
inline constexpr RaiseSite kReadRouteSuffix{"configuration.route-suffix"};
inline constexpr RaiseSite kReadRouteListPath{"configuration.route-list-path"};
inline constexpr RaiseSite kCloseConfiguration{"configuration.close"};

inline constexpr RaiseSite kSearchOldRouteList{"old-route-list.search"};
inline constexpr RaiseSite kDeleteOldRouteList{"old-route-list.delete"};

inline constexpr RaiseSite kNodelistPattern{"nodelist.pattern"};
inline constexpr RaiseSite kSearchNodelist{"nodelist.search"};
inline constexpr RaiseSite kNodelistExtension{"nodelist.extension"};
inline constexpr RaiseSite kNodelistName{"nodelist.name"};
inline constexpr RaiseSite kOpenNodelist{"nodelist.open"};
inline constexpr RaiseSite kNodelistEndTest{"nodelist.end-test"};
inline constexpr RaiseSite kReadNodelistLine{"nodelist.read"};
inline constexpr RaiseSite kFindZoneKeyword{"nodelist.zone-keyword"};
inline constexpr RaiseSite kFindHostKeyword{"nodelist.host-keyword"};
inline constexpr RaiseSite kCloseNodelist{"nodelist.close"};

inline constexpr RaiseSite kOpenForAppending{"route-line.open-to-append"};
inline constexpr RaiseSite kAppendPosition{"route-line.position"};
inline constexpr RaiseSite kCloseAfterAppendOpen{"route-line.close-after-position"};
inline constexpr RaiseSite kOpenForByteAccess{"route-line.open-for-bytes"};
inline constexpr RaiseSite kSetPosition{"route-line.set-position"};
inline constexpr RaiseSite kRouteLineText{"route-line.text"};
inline constexpr RaiseSite kWriteRouteLine{"route-line.write"};
inline constexpr RaiseSite kCloseRouteList{"route-line.close"};

inline constexpr RaiseSite kHeaderColour{"screen.header-colour"};
inline constexpr RaiseSite kHeaderText{"header.text"};
inline constexpr RaiseSite kLabelColour{"header.label-colour"};
inline constexpr RaiseSite kZoneLabelColour{"zone.label-colour"};
inline constexpr RaiseSite kZoneLabelPlace{"zone.label-place"};
inline constexpr RaiseSite kZoneValuePlace{"zone.value-place"};
inline constexpr RaiseSite kZoneValueColour{"zone.value-colour"};
inline constexpr RaiseSite kZoneText{"zone.text"};
inline constexpr RaiseSite kHostLabelPlace{"host.label-place"};
inline constexpr RaiseSite kHostLabelColour{"host.label-colour"};
inline constexpr RaiseSite kHostFieldPlace{"host.field-place"};
inline constexpr RaiseSite kHostValueColour{"host.value-colour"};
inline constexpr RaiseSite kHostValuePlace{"host.value-place"};
inline constexpr RaiseSite kHostText{"host.text"};
inline constexpr RaiseSite kCompletionColour{"completion.colour"};
inline constexpr RaiseSite kCompletionPlace{"completion.place"};

// Every site above, for the test that pins their addresses.
inline constexpr RaiseSite kAll[] = {
    kOpenConfiguration,    kReadNetworkName,    kReadNodelistBase,   kReadRouteSuffix,
    kReadRouteListPath,    kCloseConfiguration, kSearchOldRouteList, kDeleteOldRouteList,
    kNodelistPattern,      kSearchNodelist,     kNodelistExtension,  kNodelistName,
    kOpenNodelist,         kNodelistEndTest,    kReadNodelistLine,   kFindZoneKeyword,
    kFindHostKeyword,      kCloseNodelist,      kOpenForAppending,   kAppendPosition,
    kCloseAfterAppendOpen, kOpenForByteAccess,  kSetPosition,        kRouteLineText,
    kWriteRouteLine,       kCloseRouteList,     kHeaderColour,       kHeaderText,
    kLabelColour,          kZoneLabelColour,    kZoneLabelPlace,     kZoneValuePlace,
    kZoneValueColour,      kZoneText,           kHostLabelPlace,     kHostLabelColour,
    kHostFieldPlace,       kHostValueColour,    kHostValuePlace,     kHostText,
    kCompletionColour,     kCompletionPlace,
};

}  // namespace tarnvel::site
