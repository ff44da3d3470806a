/*
 * Starts the built program in forked children for tests, collects what it writes and how it ended,
 * and makes the scratch folders, input files and expected texts around such runs. The parent opens
 * the descriptors, the child arranges itself in ExecTarnvel and becomes the program, and the
 * parent then reads the pipes to their end before it waits for the exit status. A run started in
 * halves hands its process and pipe to the caller, who has to finish it.
 */
#include "tests/run_support.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace tarnvel::testing {

ScratchDirectory::ScratchDirectory() {
  // "TN" and six letters or digits: a valid DOS name in any case.
  char name[] = "/tmp/TNXXXXXX";
  // mkdtemp overwrites the six X in place, so name must be a writable array; the folder it makes
  // has mode 0700.
  if (!mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
  // Canonical, as the host gives the working directory and the drives.
  char canonical[PATH_MAX];
  path_ = realpath(name, canonical);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // A test may have taken rights from the folder, and without write and search permission a user
  // other than root could not empty it. Errors go to the error code, as a destructor must not
  // throw them.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::operator/(const std::string& relative) const {
  return path_ + "/" + relative;
}

void ScratchDirectory::Write(const std::string& relative, const std::string& bytes) const {
  // Binary mode keeps CR LF, ^Z and null bytes as given. The folder of the file must exist
  // already, since a stream creates none.
  std::ofstream out(*this / relative, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ScratchDirectory::Read(const std::string& relative) const {
  std::ifstream in(*this / relative, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  // For an empty file this insertion sets the stream's failbit, but str() still gives "", which a
  // test can tell from "<missing>".
  bytes << in.rdbuf();
  return bytes.str();
}

bool ScratchDirectory::Exists(const std::string& relative) const {
  // symlink_status does not follow a link, so a dangling link counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(*this / relative));
}

void ScratchDirectory::MakeDirectory(const std::string& relative) const {
  std::filesystem::create_directories(*this / relative);
}

// The zone line comes from the member's initializer, which runs before this body, so the hosts
// follow it. Net 7 adds "Host,7,..." here and "#2:7/ALL" to routes; the two texts must change
// together.
LongNodelist::LongNodelist(int nets) {
  for (int net = 1; net <= nets; ++net) {
    nodelist +=
        "Host," + std::to_string(net) + ",Net,Somewhere,Hs,0,300\r\n,1,Node,There,S,0,300\r\n";
    routes += "#2:" + std::to_string(net) + "/ALL\r\n";
  }
}

namespace {

constexpr uid_t kNobody = 65534;

// What a standard descriptor of the child is: a descriptor of the parent put
// in its place, closed, or left as the parent has it.
constexpr int kClosed = -1;
constexpr int kInherited = -2;

// kInherited passes both tests and changes nothing. dup2 clears close-on-exec on the copy, so the
// standard descriptor survives the exec while the original, opened with O_CLOEXEC, does not.
void PlaceDescriptor(int fd, int standard) {
  if (fd == kClosed) close(standard);
  if (fd >= 0) dup2(fd, standard);
}

// The child: a new session, its standard descriptors as given, and the
// program; unprivileged, it gives up root first.
[[noreturn]] void ExecTarnvel(const std::vector<std::string>& words, const std::string& cwd,
                              const std::vector<std::string>& env, long file_size_limit, int input,
                              int output, int errors, bool unprivileged = false) {
  setsid();
  // The binary is opened while still root and started from its descriptor:
  // the folders above the build tree (a checkout in a mktemp folder) need not
  // be open to nobody.
  const int binary = open(TARNVEL_BINARY, O_RDONLY | O_CLOEXEC);
  // Groups go first and the user last, because after setuid the process no longer has the right to
  // change its groups. When the tests do not run as root there is nothing to give up.
  if (unprivileged && geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
    _exit(122);
  }
  PlaceDescriptor(input, 0);
  PlaceDescriptor(output, 1);
  PlaceDescriptor(errors, 2);
  // This comes after root is given up, so in an unprivileged run cwd must be open to nobody, which
  // a fresh scratch folder with mode 0700 is not.
  if (chdir(cwd.c_str()) != 0) _exit(120);
  // putenv keeps the pointer rather than a copy; the strings live long enough because this
  // function never returns.
  for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
  // A limit of 0 is a real one, under which no file can grow; only a negative value means none.
  if (file_size_limit >= 0) {
    const rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  std::vector<char*> argv{const_cast<char*>(TARNVEL_BINARY)};
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  fexecve(binary, argv.data(), environ);
  // Reached only when the exec failed. _exit skips the exit handlers and buffered output that the
  // fork copied from the test process; 120, 121 and 122 tell a test which step failed.
  _exit(121);
}

void ReadAll(int fd, std::string* bytes) {
  char buffer[4096];
  // read gives 0 only when every write end of the pipe is closed, so the caller must have closed
  // its own first.
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
    bytes->append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
}

// The descriptor of path opened with flags, or kClosed for no path. Never
// one of the standard three, which the child is about to replace.
int OpenOrClosed(const std::string& path, int flags) {
  return path.empty() ? kClosed : open(path.c_str(), flags | O_CLOEXEC);
}

int ExitStatus(int child) {
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  // A run killed by SIGKILL, signal 9, gives 137.
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

RunResult RunAndCollect(const std::vector<std::string>& words, const std::string& cwd,
                        const std::vector<std::string>& env, long file_size_limit,
                        bool unprivileged) {
  // A pipe rather than a file, so that a file-size limit never cuts the
  // transcript.
  int output[2];
  int errors[2];
  if (pipe(output) != 0 || pipe(errors) != 0) throw std::runtime_error("pipe failed");
  const int input = OpenOrClosed("/dev/null", O_RDONLY);
  const pid_t child = fork();
  if (child == 0) {
    ExecTarnvel(words, cwd, env, file_size_limit, input, output[1], errors[1], unprivileged);
  }
  close(input);
  close(output[1]);
  close(errors[1]);
  RunResult result;
  // Standard error holds one line at the most, which its pipe takes whole
  // while standard output is read.
  ReadAll(output[0], &result.output);
  ReadAll(errors[0], &result.errors);
  // Waiting comes after reading: a child blocked on a full pipe would never exit.
  result.status = ExitStatus(child);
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

StartedRun StartTarnvelProgramOn(const std::string& input, const std::string& output,
                                 const std::vector<std::string>& words, const std::string& cwd,
                                 const std::vector<std::string>& env) {
  int errors[2];
  if (pipe(errors) != 0) throw std::runtime_error("pipe failed");
  const int input_fd = OpenOrClosed(input, O_RDONLY);
  // Without O_CREAT the output path must exist. Both opens happen in the parent, so a FIFO with no
  // other end blocks the test here, before the fork.
  const int output_fd = OpenOrClosed(output, O_WRONLY);
  const pid_t child = fork();
  if (child == 0) ExecTarnvel(words, cwd, env, -1, input_fd, output_fd, errors[1]);
  if (input_fd >= 0) close(input_fd);
  if (output_fd >= 0) close(output_fd);
  close(errors[1]);
  // The caller now owns the read end and the child; FinishTarnvelProgram closes the one and reaps
  // the other, so call it once for each start.
  return StartedRun{child, errors[0]};
}

RunResult FinishTarnvelProgram(const StartedRun& started) {
  RunResult result;
  ReadAll(started.errors, &result.errors);
  result.status = ExitStatus(started.pid);
  return result;
}

RunResult RunTarnvelProgramOn(const std::string& input, const std::string& output,
                              const std::vector<std::string>& words, const std::string& cwd,
                              const std::vector<std::string>& env) {
  return FinishTarnvelProgram(StartTarnvelProgramOn(input, output, words, cwd, env));
}

void BindSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // copy adds no terminating null; the zeroed address supplies it in the byte left over.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  // Closing the descriptor leaves the socket's entry in the file system, which is what the tests
  // need.
  close(fd);
  if (!bound) throw std::runtime_error("bind failed: " + path);
}

int StartTarnvelProgram(const std::vector<std::string>& words, const std::string& cwd,
                        const std::vector<std::string>& env) {
  const int input = OpenOrClosed("/dev/null", O_RDONLY);
  const int output = OpenOrClosed("/dev/null", O_WRONLY);
  const pid_t child = fork();
  // Standard error stays that of the test process, so messages of this run appear among the test's
  // own output. The caller has to wait for the process id.
  if (child == 0) ExecTarnvel(words, cwd, env, -1, input, output, kInherited);
  close(input);
  close(output);
  return child;
}

std::string ReportPattern(const std::string& message) {
  // The message enters the pattern unescaped, so characters special to a regular expression act as
  // such. An address such as 1A2B:0045 matches, small hex letters do not.
  return "\r\n" + message + " in module TARNVEL  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

bool IsReport(const std::string& output, const std::string& message) {
  // regex_match must cover the whole output, so a single extra byte before or after the report
  // fails.
  return std::regex_match(output, std::regex(ReportPattern(message)));
}

std::string Config(const std::string& network, const std::string& base, const std::string& suffix,
                   const std::string& routes) {
  return network + "\r\n" + base + "\r\n" + suffix + "\r\n" + routes + "\r\n";
}

const std::string kBlanks24(24, ' ');

std::string Header(const std::string& network) {
  return "Processing " + network + " Nodelist File...\r\n\r\n";
}
std::string ZoneLines(const std::string& zone) { return "Found Zone : \r\n" + zone + ":\r\n"; }
std::string HostLines(const std::string& zone, const std::string& net) {
  // Zone 2 and net 5 end in the line "2:5\", with one backslash before the CR LF.
  return "Found Host : \r\n" + kBlanks24 + "\r\n" + zone + ":" + net + "\\\r\n";
}

std::string NameClashLine(const std::string& dos_name, const std::string& directory,
                          const std::string& taken_and_others) {
  return "tarnvel: warning: " + dos_name + " matches more than one entry of " + directory + ": " +
         taken_and_others +
         "; they have the same DOS form, and the first one the folder lists is used, which need "
         "not stay so: rename the others\n";
}

// "/tmp/TNab3dEF" becomes "C:\TMP\TNAB3DEF". Only a to z are raised, whatever the locale, and
// nothing is cut to 8.3, so each component must already fit.
std::string DosPath(const std::string& host_path) {
  std::string dos = "C:" + host_path;
  for (char& c : dos) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return dos;
}

}  // namespace tarnvel::testing
