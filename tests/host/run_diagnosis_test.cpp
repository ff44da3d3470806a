// Whole runs of the real program that fail, and the one line each writes on
// standard error: what failed, on which names, and the likely cause.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/run_support.h"

namespace tarnvel {
namespace {

using testing::Config;
using testing::DosPath;
using testing::IsReport;
using testing::kTypicalConfig;
using testing::ReportPattern;
using testing::Run;
using testing::RunTarnvelProgram;

// A run with standard output on a terminal of columns by rows, where the
// screen is drawn; output stays empty.
testing::RunResult RunOnTerminal(const std::vector<std::string>& words, const std::string& cwd,
                                 std::vector<std::string> env, unsigned short columns,
                                 unsigned short rows) {
  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process
  // itself.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  // grantpt and unlockpt must both succeed before the other side of the pair can be opened by its
  // name. Otherwise an empty result goes back and the program is not started.
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
  // winsize takes rows before columns, the reverse of this function's parameters, and then two
  // pixel sizes left at 0. A terminal of 40 columns by 6 rows is {6, 40, 0, 0}.
  const winsize size{rows, columns, 0, 0};
  // The size belongs to the pair, so setting it on the master sets it for the program's side too.
  // It has to be in place before the program starts and asks for it.
  ioctl(master, TIOCSWINSZ, &size);
  // env is this function's own copy, so the added entry does not reach the caller's list.
  env.push_back("TERM=xterm");
  const auto result = testing::RunTarnvelProgramOn("/dev/null", ptsname(master), words, cwd, env);
  // The master stays open until the run has ended, since closing it hangs up the other side and
  // the program's writes to its terminal would fail. Nothing here reads the master, which is why
  // the drawn screen is not part of the result.
  close(master);
  return result;
}

// The files for the whole table are written first, then each case runs the program in that one
// folder and is held to three things: exit status 255, the report at the end of standard output,
// and the exact text on standard error. A case added here shares its files with the others, so it
// must not delete or change what they rely on.
TEST_F(Run, EveryFailureTellsTheSysopOnStandardError) {
  // The same folder in its two spellings. Where a name can be resolved, the diagnosis gives the
  // DOS name and then the host path in parentheses, so the expected lines need both.
  const std::string c = DosPath(dir.path());
  const std::string& host = dir.path();
  dir.Write("THREE.CFG", "a\r\nb\r\nc\r\n");
  dir.Write("LF.CFG", "a\nb\nc\nd\n");
  dir.MakeDirectory("ADIR");
  dir.Write("RO.CFG", kTypicalConfig);
  dir.Write("OUT/ROUTES.LST", "#9:9/OLD\r\n");
  // On Linux, deleting a file depends on the mode of its folder and not on its own. The refusal
  // expected for RO.CFG therefore has to come from the program looking at the owner's write bit,
  // whoever runs the test.
  chmod((dir / "OUT/ROUTES.LST").c_str(), 0444);
  dir.Write("NOLIST.CFG", Config("N", "d:\\net\\nodelist", "x", "d:\\routes.lst"));
  dir.Write("LONG.CFG", Config("N", "d:\\long\\nodelist", "x", "d:\\routes.lst"));
  dir.MakeDirectory("LONG");
  // "Host," and 32,767 digits make 32,772 characters, past the 32,766 that the expected message
  // names as the longest line.
  dir.Write("LONG/NODELIST.123", "Host," + std::string(32767, '1') + "\r\n");
  // The tab belongs to the route list's name. It is expected to be shown as \x09, since the raw
  // character could not be seen in the message.
  dir.Write("TAB.CFG", Config("N", "d:\\net\\nodelist", "x", "d:\\routes.lst\t"));
  // A route line of 32,768 bytes with its CR LF, one more than a text holds.
  dir.Write("WIDE.CFG",
            Config("N", "d:\\wide\\nodelist", std::string(32758, 'x'), "d:\\routes.lst"));
  dir.MakeDirectory("WIDE");
  // The zone and host complete the long line: "#7:1000/" is 8 bytes, the suffix 32,758 and CR LF
  // 2, together 32,768. A shorter zone or host number would bring the line back within the limit
  // and the case would no longer fail.
  dir.Write("WIDE/NODELIST.123", "Zone,7,z\r\nHost,1000,a\r\n");
  dir.Write("UNMAPPED.CFG", Config("N", "e:\\nl\\nodelist", "x", "routes.lst"));
  dir.Write("GZ.CFG", Config("N", "d:\\gz\\nodelist", "x", "d:\\routes.lst"));
  dir.MakeDirectory("GZ");
  // The name has two dots, so DOS sees it as NODELI~1.GZ, which NODELIST.* does not match. The
  // file can be empty because the run fails without opening it.
  dir.Write("GZ/nodelist.359.gz", "");
  struct DiagnosticCase {
    std::vector<std::string> words;
    const char* message;  // the report's message, unchanged
    std::string line;     // what standard error must hold
  };
  // Shared by the two files that end too early: the error is the same whether a line is missing or
  // the lines end in LF alone, so the hint covers both causes.
  const std::string kLfHint =
      "; a configuration file has four lines, each ended by CR LF (LF line ends? convert with "
      "unix2dos)";
  // Words are given in lower case and come back in capitals. A name that is refused before it can
  // be resolved, such as NO+DES.CFG or Q:NODES.CFG, stands without a host path. The last case
  // shows that an option counts as one only when it is alone: with a second word, --help is the
  // name of a configuration file.
  const DiagnosticCase cases[] = {
      {{},
       "Bad file name or number",
       "opening the configuration file: Bad file name or number; usage: tarnvel CONFIG-FILE (see "
       "tarnvel --help)"},
      {{"missing.cfg"},
       "File not found",
       "opening the configuration file: " + c + "\\MISSING.CFG (" + host +
           "/MISSING.CFG): File not found"},
      {{"three.cfg"},
       "Input past end of file",
       "reading the configuration file: " + c + "\\THREE.CFG (" + host +
           "/THREE.CFG) line 4: Input past end of file" + kLfHint},
      {{"lf.cfg"},
       "Input past end of file",
       "reading the configuration file: " + c + "\\LF.CFG (" + host +
           "/LF.CFG) line 2: Input past end of file" + kLfHint},
      {{"nosuch\\nodes.cfg"},
       "Path not found",
       "opening the configuration file: " + c +
           "\\NOSUCH\\NODES.CFG: Path not found; there is no folder NOSUCH in " + host},
      {{"no+des.cfg"},
       "Bad file name",
       "opening the configuration file: NO+DES.CFG: Bad file name; NO+DES.CFG holds one of \" + , "
       ": ; < = > [ ] | \\ /"},
      {{"q:nodes.cfg"},
       "Device unavailable",
       "opening the configuration file: Q:NODES.CFG: Device unavailable; drive Q: is not mapped, "
       "set TARNVEL_DRIVE_Q to a directory"},
      {{"adir"},
       "Path/File access error",
       "opening the configuration file: " + c + "\\ADIR (" + host +
           "/ADIR): Path/File access error; it is a directory"},
      {{"ro.cfg"},
       "Path/File access error",
       "deleting the old route list: D:\\OUT\\ROUTES.LST (" + host +
           "/OUT/ROUTES.LST): Path/File access error; the file is read-only (owner write bit "
           "clear)"},
      {{"nolist.cfg"},
       "File not found",
       "opening the nodelist: D:\\NET\\NODELIST (" + host +
           "/NET/NODELIST) from line 2 of NOLIST.CFG: File not found; the search for NODELIST.* "
           "in D:\\NET (" +
           host + "/NET) found nothing; no name in it begins with NODELIST"},
      {{"gz.cfg"},
       "File not found",
       "opening the nodelist: D:\\GZ\\NODELIST (" + host +
           "/GZ/NODELIST) from line 2 of GZ.CFG: File not found; the search for NODELIST.* in "
           "D:\\GZ (" +
           host +
           "/GZ) found nothing; nodelist.359.gz, seen as NODELI~1.GZ, does not match "
           "NODELIST.*"},
      {{"long.cfg"},
       "Illegal function call",
       "reading the nodelist: D:\\LONG\\NODELIST.123 (" + host +
           "/LONG/NODELIST.123) line 1: Illegal function call; the line is longer than 32,766 "
           "characters (LF line ends? convert with unix2dos)"},
      {{"wide.cfg"},
       "Illegal function call",
       "appending a route line: D:\\ROUTES.LST (" + host + "/ROUTES.LST): Illegal function call"},
      {{"tab.cfg"},
       "Bad file name",
       "searching for the old route list: D:\\ROUTES.LST\\x09 from line 4 of TAB.CFG: Bad file "
       "name; ROUTES.LST\\x09 holds a control character; the line ends with a tab, which is "
       "taken as part of the name"},
      {{"unmapped.cfg"},
       "Device unavailable",
       "searching for the nodelist: e:\\nl\\nodelist.* from line 2 of UNMAPPED.CFG: Device "
       "unavailable; drive E: is not mapped, set TARNVEL_DRIVE_E to a directory"},
      {{"com1:"},
       "Device unavailable",
       "opening the configuration file: COM1:: Device unavailable; COM1: is a DOS device, which "
       "this host does not have"},
      {{"--help", "extra"},
       "File not found",
       "opening the configuration file: " + c + "\\--HELP (" + host +
           "/--HELP): File not found; --HELP is taken as a configuration file: the options are "
           "-V, --version, -h and --help, each alone; a file of that name is given as ./--HELP"},
  };
  for (const auto& k : cases) {
    const auto result = Tarnvel(k.words);
    // The case without arguments has no words[0], so it needs a label of its own for the failure
    // messages.
    const std::string what = k.words.empty() ? "(no word)" : k.words[0];
    EXPECT_EQ(result.status, 255) << what;
    // The report stays the program's own, the last thing in the transcript.
    EXPECT_TRUE(std::regex_search(result.output, std::regex(ReportPattern(k.message) + "$")))
        << what << ": " << result.output;
    // Compared as a whole, not searched, so that a second line or a stray message on standard
    // error fails the case too.
    EXPECT_EQ(result.errors, "tarnvel: " + k.line + "\n") << what;
  }
}

// The mistakes a new user makes most, each on a run of its own: the line on
// standard error names what to fix, while the report stays as it was.
TEST_F(Run, EachCommonMistakeIsNamedByItsCause) {
  const std::string& host = dir.path();
  // Kept in a variable because the file is written again after each run below.
  const std::string nodelist = "Host,101,Mainz\r\n";
  dir.Write("NET/NODELIST.214", nodelist);
  dir.MakeDirectory("ONE");
  // An extension of one character. The name the run is expected to try, NODELIST.T.1, is the base,
  // a dot and the last three characters of NODELIST.1, and so has two dots.
  dir.Write("ONE/nodelist.1", nodelist);
  // A regular file, for the case that maps drive D: to something that exists but is not a
  // directory.
  dir.Write("A.FILE", "");
  dir.Write("NODES.CFG", Config("N", "d:\\net\\nodelist", "x", "d:\\out\\routes.lst"));
  dir.Write("MISSING.CFG", Config("N", "d:\\nodediff\\nodelist", "x", "d:\\out\\routes.lst"));
  // One letter short: NODELIS.* asks for a base of exactly NODELIS, so NODELIST.214 beside it is
  // not a match, and the message can offer it as the likely intended name.
  dir.Write("TYPO.CFG", Config("N", "d:\\net\\nodelis", "x", "d:\\out\\routes.lst"));
  // With the blank at its end the base has nine characters, one more than a DOS name holds. The
  // search name "NODELIST .*" is therefore refused, although a nodelist without the blank is
  // there.
  dir.Write("BLANK.CFG", Config("N", "d:\\net\\nodelist ", "x", "d:\\out\\routes.lst"));
  // The search with an empty name passes, and the run is expected to fail only at the deletion
  // after it.
  dir.Write("EMPTY.CFG", Config("N", "d:\\net\\nodelist", "x", ""));
  dir.Write("BADNAME.CFG", Config("N", "d:\\net\\no+list", "x", "d:\\out\\routes.lst"));
  // A nodelist given as the configuration: its fourth line is taken as the route list's name. That
  // name is used first, so the run fails on it before "b" is searched for as the nodelist.
  dir.Write("NL.TXT", "a\r\nb\r\nc\r\nHost,101,Mainz,Mainz_Hub,Sysop\r\n");
  // The route list is the nodelist itself. The run deletes the old route list first and then finds
  // no nodelist, so this case removes NET/NODELIST.214 from the folder the other cases share.
  dir.Write("SELF.CFG", Config("N", "d:\\net\\nodelist", "x", "d:\\net\\nodelist.214"));
  dir.Write("SHORT.CFG", Config("N", "d:\\one\\nodelist", "x", "d:\\out\\routes.lst"));
  dir.Write("FIFO.CFG", Config("N", "d:\\net\\nodelist", "x", "d:\\out\\fifo"));
  // Opening a FIFO for writing normally waits until a reader opens it, and there is none here. The
  // case passes only if the run refuses the entry instead of waiting on it.
  ASSERT_EQ(mkfifo((dir / "OUT/FIFO").c_str(), 0644), 0);
  // Slips in writing the configuration: an extension or a wildcard in line
  // 2, comments, key=value lines, lines out of order, a nodelist or a UTF-16
  // file in its place.
  dir.Write("EXT.CFG", Config("N", "d:\\net\\nodelist.214", "x", "d:\\out\\routes.lst"));
  dir.Write("WILD.CFG", Config("N", "d:\\net\\nodelist.*", "x", "d:\\out\\routes.lst"));
  dir.Write("COMMENT.CFG", "; my nodes\r\n" + Config("Example Net", "d:\\net\\nodelist", "x",
                                                     "d:\\out\\routes.lst"));
  // The name is checked part by part between the backslashes, so the part at fault is "ROUTES=D:",
  // with its = and its colon.
  dir.Write("KEYS.CFG", Config("NETWORK=Example Net", "NODELIST=d:\\net\\nodelist", "SUFFIX=x",
                               "ROUTES=d:\\out\\routes.lst"));
  dir.Write("SWAPPED.CFG", Config("N", "d:\\out\\routes.lst", "x", "d:\\net\\nodelist"));
  dir.Write("ORDER.CFG", Config("N", "x", "d:\\net\\nodelist", "d:\\out\\routes.lst"));
  dir.Write("NODELIST.061",
            ";A FidoNet Nodelist for Friday, March 1, 2024 -- Day number 061 : 12345\r\n;A\r\n"
            ";A Copyright 2024 FidoNet\r\n;A\r\nZone,1,North_America,Somewhere,Sysop,-,300\r\n");
  std::string utf16 = "\xFF\xFE";
  for (char c : Config("N", "d:\\net\\nodelist", "x", "d:\\out\\routes.lst")) {
    utf16 += c;
    utf16 += '\0';
  }
  dir.Write("UTF16.CFG", utf16);
  // A folder reached by its dot name, one held in UTF-8 but named in code
  // page 850, and a nodelist without host lines on a small terminal.
  dir.MakeDirectory(".fido");
  // The nodelist is really there, so the leading dot of the folder's name is all that stands in
  // the way, and the short name FIDO~1 is the way round it.
  dir.Write(".fido/nodelist.214", nodelist);
  dir.Write("DOT.CFG", Config("N", "d:\\.fido\\nodelist", "x", "d:\\out\\routes.lst"));
  dir.MakeDirectory("Fid\xC3\xB6");
  dir.Write("Fid\xC3\xB6/nodelist.214", nodelist);
  // 0x94 is the letter o with two dots in code page 850, while the folder's name holds the same
  // letter as the UTF-8 bytes C3 B6. Read in code page 850, those bytes are two other characters,
  // which is how the message shows the folder that is there.
  dir.Write("CP850.CFG", Config("N", "d:\\Fid\x94\\nodelist", "x", "d:\\out\\routes.lst"));
  dir.MakeDirectory("ZONES");
  // A zone line alone gives no route line, so the run gets to its closing message with no route
  // list written, and the diagnosis must not call the list complete.
  dir.Write("ZONES/NODELIST.214", "Zone,2,z\r\n");
  dir.Write("ZONES.CFG", Config("N", "d:\\zones\\nodelist", "x", "d:\\out\\routes.lst"));
  // A raw 0x9B where the drive letter goes: a C1 control (CSI) to a
  // terminal in a single-byte locale, the letter o with a stroke in code
  // page 850.
  dir.Write("CSI.CFG", Config("N", "\x9B:\\net\\nodelist", "x", "d:\\out\\routes.lst"));
  const std::string drive = "TARNVEL_DRIVE_D=" + host;
  // The ending shared by the cases whose four values are out of place: a comment, key=value lines,
  // a swapped pair and a wrong order.
  const std::string in_order =
      "a configuration file is the four values alone, in this order: network name, nodelist "
      "base, route suffix, route list";
  struct Mistake {
    std::vector<std::string> words;
    // Set for each case because the first four have a correct configuration and go wrong only in
    // this variable.
    std::string mapping;  // TARNVEL_DRIVE_D=...
    const char* message;  // the report's message, unchanged
    std::string line;     // what standard error must hold
    // The locale decides how a byte beyond ASCII is printed. CSI.CFG runs under both: LC_ALL=C
    // must give the escape \x9B, and UTF-8 the letter itself as C3 B8. The defaults here let the
    // other cases leave out the last two members.
    const char* locale = "LC_ALL=C.UTF-8";
    bool small_terminal = false;  // run on a terminal of 40 by 6
  };
  const std::string routes =
      "searching for the old route list: D:\\OUT\\ROUTES.LST from line 4 "
      "of NODES.CFG: Device unavailable; TARNVEL_DRIVE_D=";
  // The mapping with ~ reaches the program as it stands, with no shell to expand it, as it would
  // from quotes. "fido net.cfg" is a single word with a blank inside, which tests that the name
  // ends at the blank.
  const Mistake mistakes[] = {
      {{"nodes.cfg"},
       drive + "/fidoo",
       "Device unavailable",
       routes + host + "/fidoo, but " + host + "/fidoo does not exist"},
      {{"nodes.cfg"},
       "TARNVEL_DRIVE_D=~/fido",
       "Device unavailable",
       routes + "~/fido, but ~/fido does not exist (a ~ in quotes is not your home: write the "
                "full path)"},
      {{"nodes.cfg"},
       drive + "/A.FILE",
       "Device unavailable",
       routes + host + "/A.FILE, but " + host + "/A.FILE is not a directory"},
      {{"nodes.cfg"},
       "TARNVEL_DRIVE_D=",
       "Device unavailable",
       "searching for the old route list: D:\\OUT\\ROUTES.LST from line 4 of NODES.CFG: Device "
       "unavailable; TARNVEL_DRIVE_D is set but empty; set it to the directory of drive D:"},
      {{"missing.cfg"},
       drive,
       "Path not found",
       "opening the nodelist: D:\\NODEDIFF\\NODELIST from line 2 of MISSING.CFG: Path not "
       "found; there is no folder NODEDIFF in " +
           host},
      {{"typo.cfg"},
       drive,
       "File not found",
       "opening the nodelist: D:\\NET\\NODELIS (" + host +
           "/NET/NODELIS) from line 2 of "
           "TYPO.CFG: File not found; the search for NODELIS.* in D:\\NET (" +
           host + "/NET) found nothing; NODELIST.214 does not match NODELIS.*"},
      {{"blank.cfg"},
       drive,
       "Bad file name",
       "searching for the nodelist: d:\\net\\nodelist .* from line 2 of BLANK.CFG: Bad file "
       "name; NODELIST .* has two dots once its base is cut to 8 characters; the line ends with "
       "a blank, which is taken as part of the name"},
      {{"empty.cfg"},
       drive,
       "File not found",
       "deleting the old route list: \"\" from line 4 of EMPTY.CFG: File not found; the line is "
       "empty"},
      {{"badname.cfg"},
       drive,
       "Bad file name",
       "searching for the nodelist: d:\\net\\no+list.* from line 2 of BADNAME.CFG: Bad file "
       "name; NO+LIST.* holds one of \" + , : ; < = > [ ] | \\ /"},
      {{"nl.txt"},
       drive,
       "Bad file name",
       "searching for the old route list: HOST,101,MAINZ,MAINZ_HUB,SYSOP from line 4 of NL.TXT: "
       "Bad file name; HOST,101,MAINZ,MAINZ_HUB,SYSOP holds one of \" + , : ; < = > [ ] | \\ /; "
       "line 4 is \"Host,101,Mainz,Mainz_Hub,Sysop\", a nodelist line: NL.TXT is probably a "
       "nodelist, not a configuration file"},
      {{"self.cfg"},
       drive,
       "File not found",
       "opening the nodelist: D:\\NET\\NODELIST (" + host +
           "/NET/NODELIST) from line 2 of "
           "SELF.CFG: File not found; the route list of line 4, D:\\NET\\NODELIST.214, deleted at "
           "the start of the run, was the nodelist: give the route list a name of its own"},
      {{"-v"},
       drive,
       "File not found",
       "opening the configuration file: " + DosPath(host) + "\\-V (" + host +
           "/-V): File not "
           "found; -V is taken as a configuration file: the options are -V, --version, -h and "
           "--help, each alone; a file of that name is given as ./-V"},
      {{"short.cfg"},
       drive,
       "Bad file name",
       "opening the nodelist: d:\\one\\nodelist.T.1 from line 2 of SHORT.CFG: Bad file name; "
       "NODELIST.T.1 has two dots; the nodelist found, NODELIST.1, has an extension of 1 "
       "character where 3 are needed"},
      {{"fido net.cfg"},
       drive,
       "File not found",
       "opening the configuration file: " + DosPath(host) + "\\FIDO (" + host +
           "/FIDO): File "
           "not found; the name ends at the first blank; the rest of the command line is ignored"},
      {{"fifo.cfg"},
       drive,
       "Path/File access error",
       "appending a route line: D:\\OUT\\FIFO (" + host +
           "/OUT/FIFO): Path/File access error; "
           "it is a FIFO (named pipe), not a regular file"},
      {{"ext.cfg"},
       drive,
       "Bad file name",
       "searching for the nodelist: d:\\net\\nodelist.214.* from line 2 of EXT.CFG: Bad file name; "
       "NODELIST.214.* has two dots; line 2 gives the nodelist's base, without an extension or a "
       "wildcard: the search adds .*"},
      {{"wild.cfg"},
       drive,
       "Bad file name",
       "searching for the nodelist: d:\\net\\nodelist.*.* from line 2 of WILD.CFG: Bad file name; "
       "NODELIST.*.* has two dots; line 2 gives the nodelist's base, without an extension or a "
       "wildcard: the search adds .*"},
      {{"comment.cfg"},
       drive,
       "Bad file name",
       "searching for the nodelist: Example Net.* from line 2 of COMMENT.CFG: Bad file name; "
       "EXAMPLE NET.* has two dots once its base is cut to 8 characters; line 1 is \"; my "
       "nodes\", a comment: " +
           in_order},
      {{"keys.cfg"},
       drive,
       "Bad file name",
       "searching for the old route list: ROUTES=D:\\OUT\\ROUTES.LST from line 4 of KEYS.CFG: Bad "
       "file name; ROUTES=D: holds one of \" + , : ; < = > [ ] | \\ /; line 1 is \"NETWORK=Example "
       "Net\", a key=value line: " +
           in_order},
      {{"swapped.cfg"},
       drive,
       "Bad file name",
       "searching for the nodelist: d:\\out\\routes.lst.* from line 2 of SWAPPED.CFG: Bad file "
       "name; ROUTES.LST.* has two dots; line 2 has an extension and line 4 none, as if the two "
       "were swapped: " +
           in_order},
      {{"order.cfg"},
       drive,
       "File not found",
       "opening the nodelist: " + DosPath(host) + "\\X (" + host +
           "/X) from line 2 of ORDER.CFG: File not found; the search for X.* in " + DosPath(host) +
           " (" + host +
           ") found nothing; no name in it begins with X; line 3 is \"d:\\net\\nodelist\", a path "
           "where the route suffix goes: " +
           in_order},
      {{"nodelist.061"},
       drive,
       "Bad file name",
       "searching for the old route list: ;A from line 4 of NODELIST.061: Bad file name; ;A holds "
       "one of \" + , : ; < = > [ ] | \\ /; line 4 is \";A\", a nodelist line: NODELIST.061 is "
       "probably a nodelist, not a configuration file"},
      {{"utf16.cfg"},
       drive,
       "Bad file name",
       "searching for the old route list: \\x0AD:\\OUT\\ROUTES.LST from line 4 of UTF16.CFG: Bad "
       "file name; \\x0AD: holds a control character; UTF16.CFG is UTF-16 text: save it as plain "
       "text with CR LF line ends"},
      {{"dot.cfg"},
       drive,
       "Bad file name",
       "searching for the nodelist: d:\\.fido\\nodelist.* from line 2 of DOT.CFG: Bad file name; "
       ".FIDO begins with a dot; name the folder .fido by its short name FIDO~1"},
      {{"cp850.cfg"},
       drive,
       "Path not found",
       "opening the nodelist: D:\\FID\xC3\xB6\\NODELIST from line 2 of CP850.CFG: Path not found; "
       "there is no folder FID\xC3\xB6 in " +
           host + ", only Fid\xC3\xB6, seen as FID\xE2\x94\x9C\xC3\x82"},
      {{"zones.cfg"},
       drive,
       "Illegal function call",
       "showing the completion message: Illegal function call; the terminal has 40 columns and 6 "
       "rows, and the screen needs 15 by 8; the nodelist has no host line, so no route list was "
       "written",
       "LC_ALL=C.UTF-8",
       true},
      {{"csi.cfg"},
       drive,
       "Device unavailable",
       "searching for the nodelist: \\x9B:\\net\\nodelist.* from line 2 of CSI.CFG: Device "
       "unavailable; \\x9B: is not a drive letter",
       "LC_ALL=C"},
      {{"csi.cfg"},
       drive,
       "Device unavailable",
       "searching for the nodelist: \xC3\xB8:\\net\\nodelist.* from line 2 of CSI.CFG: Device "
       "unavailable; \xC3\xB8: is not a drive letter"},
  };
  for (const Mistake& k : mistakes) {
    const auto result = k.small_terminal
                            ? RunOnTerminal(k.words, host, {k.mapping, k.locale}, 40, 6)
                            : RunTarnvelProgram(k.words, host, {k.mapping, k.locale});
    EXPECT_EQ(result.status, 255) << k.words[0];
    // On a terminal, the report is drawn on the screen.
    EXPECT_TRUE(k.small_terminal ||
                std::regex_search(result.output, std::regex(ReportPattern(k.message) + "$")))
        << k.words[0] << ": " << result.output;
    EXPECT_EQ(result.errors, "tarnvel: " + k.line + "\n") << k.words[0];
    // SELF.CFG's run deletes this file, and later runs need it: FIFO.CFG gets to its append only
    // with a host line to write, and the last run below must succeed.
    dir.Write("NET/NODELIST.214", nodelist);
  }
  // ./-v is a file name still.
  dir.Write("-v", Config("N", "d:\\net\\nodelist", "x", "d:\\out\\routes.lst"));
  // The file -v is written only after the loop, because the case "-v" expects that no such file is
  // found.
  EXPECT_EQ(RunTarnvelProgram({"./-v"}, host, {drive}).status, 0);
}

// A terminal smaller than the screen, such as a split pane, ends a run after
// the route list is complete; the line says so, with both sizes.
TEST_F(Run, ATerminalSmallerThanTheScreenIsNamedWithItsSize) {
  dir.Write("NET/NODELIST.214", "Host,101,Mainz\r\n");
  dir.Write("NODES.CFG", Config("N", "d:\\net\\nodelist", "x", "d:\\out\\routes.lst"));
  // Forty columns are more than the 15 needed, so it is the 6 rows, against 8, that make this
  // terminal too small.
  const auto result =
      RunOnTerminal({"nodes.cfg"}, dir.path(), {"TARNVEL_DRIVE_D=" + dir.path()}, 40, 6);
  EXPECT_EQ(result.status, 255);
  // No Zone line comes before the host, so the zone is empty in "#:101", and the suffix x is
  // written in capitals. The list is whole even though the run ended with status 255.
  EXPECT_EQ(dir.Read("OUT/ROUTES.LST"), "#:101/X\r\n");
  EXPECT_EQ(result.errors,
            "tarnvel: showing the completion message: Illegal function call; the terminal has 40 "
            "columns and 6 rows, and the screen needs 15 by 8; the route list itself is "
            "complete\n");
}

// Three working directories that are hard to write in DOS names: one that gets a short name, one
// whose short name cannot be found out, and one whose path is too long. The configuration file
// does not exist in any of them, so what differs is how far the run gets in naming it.
TEST_F(Run, AWorkingDirectoryThatCannotBeWrittenIsNamedWithItsReason) {
  dir.MakeDirectory("my.src.d");
  dir.MakeDirectory("DEEP");
  // Each round adds 9 characters and stops at 120 or more. "\NODES.CFG" then adds 10, so the full
  // name has at least 130 characters, just over the limit of 129, whatever the length of the
  // scratch folder's own path.
  std::string deep = "DEEP";
  while (DosPath(dir / deep).size() < 120) deep += "/ABCDEFGH";
  dir.MakeDirectory(deep);
  // A folder with two dots is written by its short name.
  const auto dotted = RunTarnvelProgram({"nodes.cfg"}, dir / "my.src.d");
  // The short name drops the inner dot of my.src and keeps D as the extension, while the host path
  // in parentheses keeps the folder's real name.
  EXPECT_EQ(dotted.errors, "tarnvel: opening the configuration file: " + DosPath(dir.path()) +
                               "\\MYSRC~1.D\\NODES.CFG (" + dir.path() +
                               "/my.src.d/NODES.CFG): File not found\n");
  // Its short name needs a listing of the folder above it, which its mode
  // refuses.
  dir.MakeDirectory("LOCKED/my.node.d");
  // Execute permission without read lets another user pass through the scratch folder to LOCKED
  // below it.
  chmod(dir.path().c_str(), 0711);
  // 0311 lets a process enter LOCKED but not list it, and holds for the owner as well as for
  // others. Root would not be stopped by it, hence the unprivileged run.
  chmod((dir / "LOCKED").c_str(), 0311);
  const auto locked =
      testing::RunTarnvelProgramUnprivileged({"nodes.cfg"}, dir / "LOCKED/my.node.d");
  // Set back before the checks, so that LOCKED can be listed again whatever they find.
  chmod((dir / "LOCKED").c_str(), 0755);
  EXPECT_EQ(locked.status, 255);
  EXPECT_TRUE(IsReport(locked.output, "Device unavailable")) << locked.output;
  // The file's name stands alone, without folder or host path, because the working directory has
  // no DOS form to put before it.
  EXPECT_EQ(locked.errors,
            "tarnvel: opening the configuration file: NODES.CFG: Device "
            "unavailable; the working directory " +
                dir.path() + "/LOCKED/my.node.d cannot be written in DOS names (" + dir.path() +
                "/LOCKED could not be listed to give my.node.d a short name: "
                "Permission denied)\n");
  // Built from the actual folder and measured below, since the length in the message changes with
  // the scratch folder's path.
  const std::string name = DosPath(dir / deep) + "\\NODES.CFG";
  const auto long_path = RunTarnvelProgram({"nodes.cfg"}, dir / deep);
  EXPECT_TRUE(IsReport(long_path.output, "Bad file name")) << long_path.output;
  EXPECT_EQ(long_path.errors, "tarnvel: opening the configuration file: " + name +
                                  ": Bad file name; the path has " + std::to_string(name.size()) +
                                  " characters, more than 129\n");
}

TEST_F(Run, AFullDiskIsToldAsAShortWrite) {
  dir.Write("NODES.CFG", kTypicalConfig);
  // Two hosts in one zone, so the run has two route lines to append.
  dir.Write("NET/NODELIST.123", "Zone,2,z\r\nHost,250,a\r\nHost,251,b\r\n");
  const auto result =
      RunTarnvelProgram({"nodes.cfg"}, dir.path(), {"TARNVEL_DRIVE_D=" + dir.path()}, 18);
  // The diagnosis names both possible causes, because a short write looks the same for a full disk
  // and for a file size limit.
  EXPECT_EQ(result.errors, "tarnvel: appending a route line: D:\\OUT\\ROUTES.LST (" + dir.path() +
                               "/OUT/ROUTES.LST): Disk full; the host took fewer bytes than asked "
                               "(disk full or file size limit)\n");
}

}  // namespace
}  // namespace tarnvel
