#include "dos/files/open_files.h"

namespace tarnvel {
namespace {

template <typename Slot>
FileMode ModeOf(const Slot& slot) {
  const auto* output = std::get_if<OutputFile>(&slot);
  return output ? output->mode : FileMode::kInput;
}

}  // namespace

int OpenFiles::NextFileNumber() const {
  int candidate = 1;
  while (Find(candidate)) ++candidate;
  return candidate;
}

bool OpenFiles::IsOpenInMode(std::string_view resolved,
                             std::initializer_list<FileMode> modes) const {
  for (const auto& slot : slots_) {
    const OpenFile& file = Common(*slot);
    if (file.number == 0 || file.resolved != resolved) continue;
    const FileMode mode = ModeOf(*slot);
    for (const FileMode conflicting : modes) {
      if (mode == conflicting) return true;
    }
  }
  return false;
}

void OpenFiles::CloseFile(int number, RaiseSite site) {
  Slot* slot = Numbered(number);
  if (!slot) return;
  CloseOpen(Common(*slot), ModeOf(*slot) != FileMode::kInput, site);
}

void OpenFiles::Close(OutputFile& file, RaiseSite site) { CloseOpen(file, true, site); }

void OpenFiles::CloseOpen(OpenFile& file, bool written, RaiseSite site) {
  const HostStatus status = host_.Close(file.handle);
  file.number = 0;
  if (status != 0 && written) RaiseHostFailure(SubjectOf(file), status, HostAction::kWrite, site);
}

void OpenFiles::Discard(OpenFile& file) {
  host_.Close(file.handle);
  file.number = 0;
}

void OpenFiles::CloseAllFiles() {
  for (const auto& slot : slots_) {
    OpenFile& file = Common(*slot);
    if (file.number != 0) Discard(file);
  }
}

}  // namespace tarnvel
