#include "dos/files/open_files.h"

#include <algorithm>

namespace tarnvel {
namespace {

template <typename Slot>
FileMode ModeOf(const Slot& slot) {
  const auto* output = std::get_if<OutputFile>(&slot);
  return output ? output->mode : FileMode::kInput;
}

}  // namespace

// A slot holds one kind or the other, never none: making a file of either
// kind throws nothing.
OpenFile& OpenFiles::Common(Slot& slot) {
  if (auto* input = std::get_if<InputFile>(&slot)) return *input;
  return *std::get_if<OutputFile>(&slot);
}

const OpenFile& OpenFiles::Common(const Slot& slot) {
  if (const auto* input = std::get_if<InputFile>(&slot)) return *input;
  return *std::get_if<OutputFile>(&slot);
}

OpenFiles::Slot* OpenFiles::Numbered(int number) const {
  if (number < 1 || number > kHighestFileNumber) return nullptr;
  Slot* slot = by_number_[static_cast<std::size_t>(number)];
  return slot && Common(*slot).number == number ? slot : nullptr;
}

const OpenFile* OpenFiles::Find(int number) const {
  const Slot* slot = Numbered(number);
  return slot ? &Common(*slot) : nullptr;
}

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
    if (std::find(modes.begin(), modes.end(), ModeOf(*slot)) != modes.end()) return true;
  }
  return false;
}

void OpenFiles::CloseFile(int number, RaiseSite site) {
  Slot* slot = Numbered(number);
  if (!slot) return;
  OpenFile& file = Common(*slot);
  const bool written = ModeOf(*slot) != FileMode::kInput;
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
