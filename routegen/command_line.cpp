/*
 * Takes the command line in two forms. OptionAnswer and AsksForDryRun compare the separate words
 * exactly, letter case included, and change nothing. ReadCommandLine works on the single text in
 * run_.command_line and leaves the name in state_.ConfigName, from which OpenConfiguration opens
 * the file.
 */
#include "routegen/command_line.h"

#include "routegen/route_generator.h"

namespace tarnvel {
namespace {

// The usage text of --help, kept here in one piece.
constexpr std::string_view kUsageText =
    "usage: tarnvel CONFIG-FILE\n"
    "       tarnvel --dry-run | -n CONFIG-FILE\n"
    "       tarnvel --help | -h | --version | -V\n"
    "\n"
    "Reads the nodelist that CONFIG-FILE names and writes the route list file:\n"
    "one line \"#zone:net/SUFFIX\" (ended by CR LF) for every net, showing the\n"
    "progress on the screen, or as lines when standard output is redirected.\n"
    "\n"
    "CONFIG-FILE has four lines, each ended by CR LF:\n"
    "  1  the network's name, for the header\n"
    "  2  drive, directory and base name of the nodelist files, without an\n"
    "     extension (d:\\net\\nodelist); the first file d:\\net\\nodelist.* found\n"
    "     is read\n"
    "  3  the text after the \"/\" of every route line\n"
    "  4  the route list file (d:\\out\\routes.lst): deleted at the start of the\n"
    "     run, then written anew\n"
    "\n"
    "File names are seen as on DOS. Drive C: is the root directory /; set\n"
    "TARNVEL_DRIVE_<letter> to a directory to make it a drive, for example\n"
    "TARNVEL_DRIVE_D=/srv/fido makes d:\\net\\nodelist.* the files\n"
    "/srv/fido/NET/NODELIST.*. A configuration file named like an option is\n"
    "given as ./--help.\n"
    "\n"
    "--dry-run (-n) does the whole run and changes nothing: it deletes, creates\n"
    "and writes no file, takes no lock, draws no screen and waits for no key.\n"
    "Standard output tells the configuration file read, the old route list\n"
    "that would be deleted, the nodelist read, and the route list that would\n"
    "be written, with its number of lines and bytes and its first and last\n"
    "line. Standard error and the exit status are those of the real run. It\n"
    "cannot foresee a full disk, another program changing the files before\n"
    "the real run, or a signal. Try a new configuration with it first.\n"
    "\n"
    "Exit status:\n"
    "  0    the run ended normally, or an option word was answered\n"
    "  255  the run failed: the error report is on the screen or standard\n"
    "       output, and one line \"tarnvel: ...\" on standard error says what\n"
    "       failed and why; also an answer like this one that could not be\n"
    "       written\n"
    "  129  ended by SIGHUP\n"
    "  143  ended by SIGTERM\n"
    "\n"
    "The manual page tells the whole story: man tarnvel\n";

}  // namespace

// Only the blank separates words: a tab stays part of the first word.
void RouteGenerator::ReadCommandLine() {
  const Step step(run_.activity, "reading the command line");
  // The line is normalised before it is cut, so the name is a prefix of the normalised line;
  // NoteName relies on this when it compares the two lengths to see whether more followed.
  const Text command = Normalise(run_.command_line);
  // Without a blank, find gives npos and the whole text is kept; "A.CFG B.CFG" is cut at position
  // 5 to "A.CFG". An empty line gives an empty name, for which OpenConfiguration notes the usage
  // hint.
  state_.ConfigName = command.substr(0, command.find(' '));
}

std::optional<Text> OptionAnswer(const std::vector<std::string>& words) {
  // Testing the count first also makes sure that words[0] exists.
  if (words.size() != 1) return std::nullopt;
  if (words[0] == "--help" || words[0] == "-h") return Text(kUsageText);
  // The literals are joined at compile time, so TARNVEL_VERSION has to be a string literal.
  if (words[0] == "--version" || words[0] == "-V") return Text("tarnvel " TARNVEL_VERSION "\n");
  return std::nullopt;
}

// "A.CFG -n" is no dry run, while -n alone counts as one even with no file name after it.
bool AsksForDryRun(const std::vector<std::string>& words) {
  return !words.empty() && (words[0] == "--dry-run" || words[0] == "-n");
}

}  // namespace tarnvel
