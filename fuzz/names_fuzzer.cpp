// Any bytes as a name to resolve, and as a host directory entry's name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/files/dos_names.h"
#include "dos/files/name_resolution.h"
#include "dos/run/run_error.h"
#include "dos/run/shown_names.h"
#include "fuzz/fuzz_check.h"
#include "testing/memory_host.h"

namespace {

bool HasComponentEndingInBlank(std::string_view resolved) {
  return resolved.ends_with(' ') || resolved.find(" \\") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnvel;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  static MemoryHost* host = [] {
    auto* made = new MemoryHost;
    made->AddDirectory("/work/net");
    made->SetWorkingDirectory("/work/net");
    made->AddDirectory("/srv/fido");
    made->MapDrive('D', "/srv/fido");
    return made;
  }();
  ShownNames names;
  constexpr RaiseSite kAt{"fuzz"};
  for (Wildcards wildcards : {Wildcards::kRefused, Wildcards::kAllowed}) {
    try {
      const Text resolved = ResolveName(*host, names, bytes, wildcards, nullptr, kAt);
      FUZZ_CHECK(resolved.size() <= 129);
      // Every name settles in one pass: its resolved path resolves to itself,
      // and no component of it ends in a blank.
      FUZZ_CHECK(!HasComponentEndingInBlank(resolved));
      FUZZ_CHECK(ResolveName(*host, names, resolved, wildcards, nullptr, kAt) == resolved);
    } catch (const RunError& raised) {
      FUZZ_CHECK(raised.number == kBadFileName || raised.number == kDeviceUnavailable);
    }
  }

  // Beside an entry that has the short name it would get, so that it needs
  // the next one.
  const ShortNames first = GiveShortNames({bytes});
  std::vector<std::string> listing = {bytes};
  if (!first.empty()) listing.push_back(first.begin()->second);
  const ShortNames short_names = GiveShortNames(listing);
  for (const std::string& name : listing) {
    const std::optional<Text> dos = DosFormOfHostName(name, &short_names);
    FUZZ_CHECK(dos.has_value());
    FUZZ_CHECK(dos->size() <= 12);
    FUZZ_CHECK(DosFormOfHostName(*dos) == dos);
    FUZZ_CHECK(!dos->ends_with(' ') && dos->find(" .") == std::string::npos);
  }
  if (listing.size() == 2) {
    FUZZ_CHECK(!SameDosName(*DosFormOfHostName(listing[0], &short_names), listing[1]));
  }
  return 0;
}
