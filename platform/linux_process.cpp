#include "platform/linux_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tarnvel {
namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// Best effort: a line that cannot be written is lost, as nothing is left to
// tell it on.
void TellOnStandardError(const std::string& what, int error) {
  if (!IsOpen(STDERR_FILENO)) return;
  const std::string line = "tarnvel: " + what + ": " + std::strerror(error) + "\n";
  [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace

StandardStreams OpenClosedStandardStreams() {
  StandardStreams streams;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (IsOpen(fd)) continue;
    if (fd == STDOUT_FILENO) streams.output_was_closed = true;
    // The lowest free descriptor is taken, and every one below fd is open:
    // /dev/null comes to stand in fd's place.
    int opened;
    do {
      opened = open("/dev/null", (fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) | O_NOCTTY);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) {
      TellOnStandardError("opening /dev/null for a closed standard stream", errno);
      streams.ready = false;
      return streams;
    }
  }
  return streams;
}

bool WriteAnswer(std::string_view answer, const StandardStreams& streams) {
  // An answer for a standard output that was closed at start has nowhere to
  // go: it fails as a write to the closed descriptor would have.
  if (streams.output_was_closed) {
    TellOnStandardError("writing the answer to standard output", EBADF);
    return false;
  }
  while (!answer.empty()) {
    const ssize_t written = write(STDOUT_FILENO, answer.data(), answer.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      TellOnStandardError("writing the answer to standard output", errno);
      return false;
    }
    answer.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace tarnvel
