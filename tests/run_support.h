#pragma once

// Support for tests that run the real program: a scratch directory whose
// path the program can name (every component a valid DOS name), a run of
// the program in a child with no controlling terminal, and the texts such
// runs are given and give.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnvel::testing {

// A fresh directory under /tmp, by its canonical path, removed with all it
// holds when the object goes; every test that needs files of its own on
// the host makes one.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string operator/(const std::string& relative) const;
  void Write(const std::string& relative, const std::string& bytes) const;
  // The bytes of the file, or "<missing>" when there is none.
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  void MakeDirectory(const std::string& relative) const;

 private:
  std::string path_;
};

// The configuration of most whole runs: the nodelist NODELIST.* in D:\NET
// and the route list in D:\OUT, with drive D: mapped to the run's folder.
inline constexpr char kTypicalConfig[] =
    "Example Net\r\nd:\\net\\nodelist\r\n all\r\nd:\\out\\routes.lst\r\n";

// The configuration of a run in one folder: the nodelist NODELIST.* and the
// route list ROUTES.LST in the folder the run starts in.
inline constexpr char kOneFolderConfig[] = "Example Net\r\nnodelist\r\nall\r\nroutes.lst\r\n";

// A nodelist of many nets in zone 2, each host with a node, so that a run
// lasts long enough for something to happen while it goes on, and the route
// list it gives with the suffix ALL.
struct LongNodelist {
  std::string nodelist = "Zone,2,Zone_2,Somewhere,Zc,0,300\r\n";
  std::string routes;

  explicit LongNodelist(int nets);
};

struct RunResult {
  int status = -1;     // exit status, or 128 + signal
  std::string output;  // everything written to standard output
  std::string errors;  // everything written to standard error
};

// Runs the program with these words in directory cwd, standard input from
// /dev/null and standard output and error to pipes, in a new session so that it has
// no terminal to draw on. env holds extra NAME=VALUE settings; a
// file_size_limit of 0 or more caps the size of every file it writes.
RunResult RunTarnvelProgram(const std::vector<std::string>& words, const std::string& cwd,
                            const std::vector<std::string>& env = {}, long file_size_limit = -1);

// As RunTarnvelProgram, but without the privileges of root: when the tests
// run as root, the program runs as user and group 65534 (nobody), so that
// the permissions of a directory hold for it.
RunResult RunTarnvelProgramUnprivileged(const std::vector<std::string>& words,
                                        const std::string& cwd);

// Runs the program as RunTarnvelProgram does, but with standard input and
// output each opened on a path (for writing an existing file), or closed
// where the path is empty; output stays empty.
RunResult RunTarnvelProgramOn(const std::string& input, const std::string& output,
                              const std::vector<std::string>& words, const std::string& cwd,
                              const std::vector<std::string>& env = {});

// The same run in two halves: started, and then its standard error read to
// the end and the run waited for.
struct StartedRun {
  int pid = -1;
  int errors = -1;  // the read end of its standard error
};
StartedRun StartTarnvelProgramOn(const std::string& input, const std::string& output,
                                 const std::vector<std::string>& words, const std::string& cwd,
                                 const std::vector<std::string>& env = {});
RunResult FinishTarnvelProgram(const StartedRun& started);

// Starts the program as RunTarnvelProgram does, standard output to
// /dev/null, and gives its process id without waiting for it.
int StartTarnvelProgram(const std::vector<std::string>& words, const std::string& cwd,
                        const std::vector<std::string>& env = {});

// Puts a Unix socket at path, as a server does.
void BindSocket(const std::string& path);

// The report line's pattern: CR LF, message, module and address, CR LF.
std::string ReportPattern(const std::string& message);
// Whether output is the report of message and nothing else.
bool IsReport(const std::string& output, const std::string& message);

// A configuration file of these four lines.
std::string Config(const std::string& network, const std::string& base, const std::string& suffix,
                   const std::string& routes);

// The transcript of a run without a terminal: the header, the lines of a
// zone line and of a host line, and the last line of a complete run.
std::string Header(const std::string& network);
std::string ZoneLines(const std::string& zone);
std::string HostLines(const std::string& zone, const std::string& net);
inline const std::string kCompleted = "Processing Completed!\r\n";

// The warning that a name matches entries of one DOS form in directory: the
// one taken and the others.
std::string NameClashLine(const std::string& dos_name, const std::string& directory,
                          const std::string& taken_and_others);

// The DOS name under which the program sees a host path on drive C:.
std::string DosPath(const std::string& host_path);

// Whole runs of the real program in a scratch directory that holds NET and
// OUT, with drive D: mapped to it.
class Run : public ::testing::Test {
 protected:
  Run() {
    dir.MakeDirectory("NET");
    dir.MakeDirectory("OUT");
  }
  RunResult Tarnvel(const std::vector<std::string>& words) {
    return RunTarnvelProgram(words, dir.path(), {"TARNVEL_DRIVE_D=" + dir.path()});
  }
  ScratchDirectory dir;
};

}  // namespace tarnvel::testing
