#pragma once

namespace tarnvel {

// The place in the program from which a failing operation was called. Every
// operation that can fail takes one as its last argument, defaulted to the
// caller's position, so that an error report names the caller rather than a
// line deep inside the service. (Built on the compiler's builtins rather than
// std::source_location, which not every compiler we build with has.)
class CallSite {
 public:
  static constexpr CallSite current(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) noexcept {
    return CallSite(file, line);
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr unsigned line() const noexcept { return line_; }

 private:
  constexpr CallSite(const char* file, unsigned line) : file_(file), line_(line) {}
  const char* file_;
  unsigned line_;
};

}  // namespace tarnvel
