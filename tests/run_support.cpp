#include "tests/run_support.h"

#include <fcntl.h>
#include <sys/stat.h>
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

// The child: a new session, standard input from /dev/null, standard output
// to output, and the program.
[[noreturn]] void ExecTarnvel(const std::vector<std::string>& words, const std::string& cwd,
                              const std::vector<std::string>& env, int output) {
  setsid();
  const int input = open("/dev/null", O_RDONLY);
  dup2(input, 0);
  dup2(output, 1);
  if (chdir(cwd.c_str()) != 0) _exit(120);
  for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
  std::vector<char*> argv{const_cast<char*>(TARNVEL_BINARY)};
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execv(TARNVEL_BINARY, argv.data());
  _exit(121);
}

}  // namespace

RunResult RunTarnvelProgram(const std::vector<std::string>& words, const std::string& cwd,
                            const std::vector<std::string>& env) {
  char output_name[] = "/tmp/tarnvel-outXXXXXX";
  const int output = mkstemp(output_name);
  if (output < 0) throw std::runtime_error("mkstemp failed");
  const pid_t child = fork();
  if (child == 0) ExecTarnvel(words, cwd, env, output);
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  RunResult result;
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  std::ifstream in(output_name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  result.output = bytes.str();
  close(output);
  unlink(output_name);
  return result;
}

int StartTarnvelProgram(const std::vector<std::string>& words, const std::string& cwd,
                        const std::vector<std::string>& env) {
  const int output = open("/dev/null", O_WRONLY);
  const pid_t child = fork();
  if (child == 0) ExecTarnvel(words, cwd, env, output);
  close(output);
  return child;
}

std::string ReportPattern(const std::string& message) {
  return "\r\n" + message + " in module TARNVEL  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

}  // namespace tarnvel::testing
