#pragma once

// The Linux answer to whether a change would be allowed, asked without
// making it: access(2) with the effective user, as the kernel checks the
// real call, and the file system's read-only flag.

#include "platform/dry_run_host.h"

namespace tarnvel {

class LinuxChangeCheck : public ChangeCheck {
 public:
  HostStatus MayChangeEntries(const std::string& directory) override;
  HostStatus MayOpenForWriting(const std::string& path, HostAccess access) override;
};

}  // namespace tarnvel
