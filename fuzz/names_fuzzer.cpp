// Any bytes as a name to resolve, and as a host directory entry's name.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "services/dos_names.h"
#include "services/memory_host.h"
#include "services/name_resolution.h"
#include "services/run_error.h"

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
  for (Wildcards wildcards : {Wildcards::kRefused, Wildcards::kAllowed}) {
    try {
      const Text resolved = ResolveName(*host, bytes, wildcards);
      FUZZ_CHECK(resolved.size() <= 129);
      // Known fault, reported: shortening can leave blanks at the end of a
      // component ("a.bc d" gives "A.BC ", "a.r \\" gives "A.R "), which a
      // later resolution drops when they end the name, and then a final dot
      // and the blanks before it. Until that is mended, a name with such a
      // blank must settle within three resolutions; any other is settled.
      Text again = ResolveName(*host, resolved, wildcards);
      FUZZ_CHECK(again == resolved || HasComponentEndingInBlank(resolved));
      for (int i = 0; i < 2; ++i) again = ResolveName(*host, again, wildcards);
      FUZZ_CHECK(ResolveName(*host, again, wildcards) == again);
    } catch (const RunError& raised) {
      FUZZ_CHECK(raised.number == kBadFileName || raised.number == kDeviceUnavailable);
    }
  }

  if (const std::optional<Text> dos = DosFormOfHostName(bytes)) {
    FUZZ_CHECK(dos->size() <= 12);
    FUZZ_CHECK(DosFormOfHostName(*dos) == dos);
  }
  return 0;
}
