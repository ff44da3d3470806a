#include "tests/run_support.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tarnvel::testing {

ScratchDirectory::ScratchDirectory() {
  // "TN" and six letters or digits: a valid DOS name in any case.
  char name[] = "/tmp/TNXXXXXX";
  if (!mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::operator/(const std::string& relative) const {
  return path_ + "/" + relative;
}

void ScratchDirectory::Write(const std::string& relative, const std::string& bytes) const {
  std::ofstream out(*this / relative, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ScratchDirectory::Read(const std::string& relative) const {
  std::ifstream in(*this / relative, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool ScratchDirectory::Exists(const std::string& relative) const {
  return std::filesystem::exists(std::filesystem::symlink_status(*this / relative));
}

void ScratchDirectory::MakeDirectory(const std::string& relative) const {
  std::filesystem::create_directories(*this / relative);
}

namespace {

constexpr uid_t kNobody = 65534;

// The child: a new session, standard input from /dev/null, standard output
// to output, and the program.
[[noreturn]] void ExecTarnvel(const std::vector<std::string>& words, const std::string& cwd,
                              const std::vector<std::string>& env, long file_size_limit, int output,
                              int errors, bool unprivileged = false) {
  setsid();
  if (unprivileged && geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
    _exit(122);
  }
  const int input = open("/dev/null", O_RDONLY);
  dup2(input, 0);
  dup2(output, 1);
  if (errors >= 0) dup2(errors, 2);
  if (chdir(cwd.c_str()) != 0) _exit(120);
  for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
  if (file_size_limit >= 0) {
    const rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  std::vector<char*> argv{const_cast<char*>(TARNVEL_BINARY)};
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execv(TARNVEL_BINARY, argv.data());
  _exit(121);
}

void ReadAll(int fd, std::string* bytes) {
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
    bytes->append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
}

RunResult RunAndCollect(const std::vector<std::string>& words, const std::string& cwd,
                        const std::vector<std::string>& env, long file_size_limit,
                        bool unprivileged) {
  // A pipe rather than a file, so that a file-size limit never cuts the
  // transcript.
  int output[2];
  int errors[2];
  if (pipe(output) != 0 || pipe(errors) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child == 0) {
    ExecTarnvel(words, cwd, env, file_size_limit, output[1], errors[1], unprivileged);
  }
  close(output[1]);
  close(errors[1]);
  RunResult result;
  // Standard error holds one line at the most, which its pipe takes whole
  // while standard output is read.
  ReadAll(output[0], &result.output);
  ReadAll(errors[0], &result.errors);
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return result;
}

}  // namespace

RunResult RunTarnvelProgram(const std::vector<std::string>& words, const std::string& cwd,
                            const std::vector<std::string>& env, long file_size_limit) {
  return RunAndCollect(words, cwd, env, file_size_limit, false);
}

RunResult RunTarnvelProgramUnprivileged(const std::vector<std::string>& words,
                                        const std::string& cwd) {
  return RunAndCollect(words, cwd, {}, -1, true);
}

int StartTarnvelProgram(const std::vector<std::string>& words, const std::string& cwd,
                        const std::vector<std::string>& env) {
  const int output = open("/dev/null", O_WRONLY);
  const pid_t child = fork();
  if (child == 0) ExecTarnvel(words, cwd, env, -1, output, -1);
  close(output);
  return child;
}

std::string ReportPattern(const std::string& message) {
  return "\r\n" + message + " in module TARNVEL  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

}  // namespace tarnvel::testing
