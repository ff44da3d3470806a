// The address in an error report names the place in the steps that failed,
// and a sysop quotes it in a bug report: it must never change by accident.
// Each site's address is pinned here, so that changing one is a deliberate
// edit of this table (and of the manual page, which lists them).

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "dos/run/run_error.h"
#include "dos/run_program.h"
#include "routegen/raise_sites.h"

namespace tarnvel {
namespace {

const std::map<std::string_view, std::uint16_t> kPinnedOffsets = {
    {"configuration.open", 0x1127},
    {"configuration.network-name", 0xE8A2},
    {"configuration.nodelist-base", 0x9228},
    {"configuration.route-suffix", 0x5D65},
    {"configuration.route-list-path", 0xB1DF},
    {"configuration.close", 0xD581},
    {"old-route-list.search", 0xB634},
    {"old-route-list.delete", 0x29ED},
    {"nodelist.pattern", 0x73D2},
    {"nodelist.search", 0xF23D},
    {"nodelist.extension", 0xA810},
    {"nodelist.name", 0xB320},
    {"nodelist.open", 0xD022},
    {"nodelist.end-test", 0xE6EA},
    {"nodelist.read", 0x14A9},
    {"nodelist.zone-keyword", 0xD4F1},
    {"nodelist.host-keyword", 0x1605},
    {"nodelist.close", 0x26AB},
    {"route-line.open-to-append", 0x4BB0},
    {"route-line.position", 0xA0CC},
    {"route-line.close-after-position", 0x667B},
    {"route-line.open-for-bytes", 0x28CC},
    {"route-line.set-position", 0x7F82},
    {"route-line.text", 0xB3F2},
    {"route-line.write", 0xDDAC},
    {"route-line.close", 0xFAF0},
    {"screen.header-colour", 0x5103},
    {"header.text", 0xF334},
    {"header.label-colour", 0x5911},
    {"zone.label-colour", 0xF585},
    {"zone.label-place", 0x7B34},
    {"zone.value-place", 0x006B},
    {"zone.value-colour", 0xCA10},
    {"zone.text", 0x1ED2},
    {"host.label-place", 0x9265},
    {"host.label-colour", 0x4D3E},
    {"host.field-place", 0x252A},
    {"host.value-colour", 0x88C8},
    {"host.value-place", 0x13E6},
    {"host.text", 0x1329},
    {"completion.colour", 0x066E},
    {"completion.place", 0x4E0B},
    {"run-time.string-space", 0xBB9D},
};

TEST(RaiseSites, EverySiteKeepsItsPinnedAddress) {
  EXPECT_EQ(ReportSegment(), 0xD3A9);
  std::set<std::uint16_t> offsets;
  std::size_t sites = 0;
  for (const RaiseSite site : site::kAll) {
    ++sites;
    const auto pinned = kPinnedOffsets.find(site.name);
    ASSERT_NE(pinned, kPinnedOffsets.end()) << site.name << " has no pinned address";
    EXPECT_EQ(ReportOffset(site), pinned->second) << site.name;
    offsets.insert(ReportOffset(site));
  }
  EXPECT_EQ(ReportOffset(kOutOfStringSpaceSite), kPinnedOffsets.at(kOutOfStringSpaceSite.name));
  offsets.insert(ReportOffset(kOutOfStringSpaceSite));
  // No two places share an address, and the table pins no site that is gone.
  EXPECT_EQ(offsets.size(), sites + 1);
  EXPECT_EQ(kPinnedOffsets.size(), sites + 1);
}

}  // namespace
}  // namespace tarnvel
