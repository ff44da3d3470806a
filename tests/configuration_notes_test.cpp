// What a failed step tells of the configuration behind its name, from the
// configuration as read: the line, and what the line or the whole file shows
// of a slip.

#include "routegen/configuration_notes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dos/run/run_error.h"
#include "tests/memory_platform.h"

namespace tarnvel {
namespace {

using testing::kAt;

// Names shown as the bytes they are.
const ShownNames kNames;

// What a step that made its notes and then failed leaves for the line on
// standard error.
StepRecord FailedAfter(const std::function<void(Step&)>& notes) {
  // Declared outside the try, so it outlives the step and can still be asked for the record once
  // the error has been caught.
  RunActivity activity;
  try {
    Step step(activity, "using a name");
    notes(step);
    // The error must leave while the step is alive: unwinding destroys the step before the handler
    // runs, and that is how the step counts as failed rather than finished.
    RaiseError(kBadFileName, kAt);
  } catch (const RunError&) {
  }
  return activity.FailedStep();
}

RunState Configuration(const Text& network, const Text& base, const Text& suffix,
                       const Text& route_list) {
  RunState state;
  state.ConfigName = "NODES.CFG";
  state.NetworkName = network;
  state.NodelistBase = base;
  state.RouteSuffix = suffix;
  state.RouteListPath = route_list;
  return state;
}

const Text kInOrder =
    "a configuration file is the four values alone, in this order: network name, nodelist base, "
    "route suffix, route list";

TEST(ConfigurationNotes, ALineIsToldWithWhatItOrTheWholeFileShows) {
  struct LineCase {
    const char* what;
    RunState read;
    // The start of the file as raw bytes, handed over apart from the values read. The UTF-16 row
    // turns on it: its four values are in order, and its bytes are built with a length of 4
    // because a plain literal would end at the first NUL.
    std::string first_bytes;
    // Must be 2 or 4: the loop takes the nodelist base for 2 and the route list for any other
    // number.
    long line;
    Text cause;
  };
  const Text base = "d:\\net\\nodelist";
  const Text routes = "d:\\out\\routes.lst";
  const LineCase cases[] = {
      {"a line with nothing to tell", Configuration("Net", base, "all", routes), "Net", 2, ""},
      {"an empty line", Configuration("Net", base, "all", ""), "Net", 4, "the line is empty"},
      {"a blank at the end", Configuration("Net", base + " ", "all", routes), "Net", 2,
       "the line ends with a blank, which is taken as part of the name"},
      {"a tab at the end", Configuration("Net", base, "all", routes + "\t"), "Net", 4,
       "the line ends with a tab, which is taken as part of the name"},
      {"line 2 with an extension", Configuration("Net", base + ".214", "all", routes), "Net", 2,
       "line 2 gives the nodelist's base, without an extension or a wildcard: the search adds .*"},
      {"line 2 with a wildcard", Configuration("Net", base + "*", "all", routes), "Net", 2,
       "line 2 gives the nodelist's base, without an extension or a wildcard: the search adds .*"},
      {"a nodelist line", Configuration("Net", base, "all", "Host,101,Mainz"), "Net", 4,
       "line 4 is \"Host,101,Mainz\", a nodelist line: NODES.CFG is probably a nodelist, not a "
       "configuration file"},
      {"a nodelist line elsewhere is the slip", Configuration(";A Fidonet", base, "all", ""), "Net",
       4,
       "line 1 is \";A Fidonet\", a nodelist line: NODES.CFG is probably a nodelist, not a "
       "configuration file"},
      {"a comment", Configuration("# my nodes", base, "all", routes), "#", 2,
       "line 1 is \"# my nodes\", a comment: " + kInOrder},
      {"a key=value line", Configuration("Net", "NODELIST=d:\\nodelist", "all", routes), "Net", 4,
       "line 2 is \"NODELIST=d:\\nodelist\", a key=value line: " + kInOrder},
      {"a path for the network's name", Configuration("d:\\fido", base, "all", routes), "d:", 4,
       "line 1 is \"d:\\fido\", a path where the network name goes: " + kInOrder},
      {"a path for the suffix, before the empty line", Configuration("Net", base, base, ""), "Net",
       4, "line 3 is \"d:\\net\\nodelist\", a path where the route suffix goes: " + kInOrder},
      {"lines 2 and 4 swapped", Configuration("Net", routes, "all", base), "Net", 2,
       "line 2 has an extension and line 4 none, as if the two were swapped: " + kInOrder},
      {"a day number in line 2 is no swap", Configuration("Net", base + ".214", "all", "routes"),
       "Net", 4, ""},
      {"a long line, quoted in part", Configuration("Net", base, "all", std::string(50, ',')),
       "Net", 4,
       "line 4 is \"" + std::string(40, ',') +
           "...\", a nodelist line: NODES.CFG is probably a nodelist, not a configuration file"},
      {"UTF-16", Configuration("Net", base, "all", routes), std::string("N\0e\0", 4), 2,
       "NODES.CFG is UTF-16 text: save it as plain text with CR LF line ends"},
  };
  for (const LineCase& c : cases) {
    ConfigurationNotes notes(kNames, c.read);
    // Goes before NoteLine, which can then tell a slip in one line while another is noted.
    notes.FindSlip(c.first_bytes);
    const Text& text = c.line == 2 ? c.read.NodelistBase : c.read.RouteListPath;
    const StepRecord failed = FailedAfter([&](Step& step) { notes.NoteLine(step, c.line, text); });
    EXPECT_EQ(failed.origin_line, c.line) << c.what;
    EXPECT_EQ(failed.origin_file, "NODES.CFG") << c.what;
    EXPECT_EQ(failed.cause, c.cause) << c.what;
  }
}

// Line 4 is noted at every route line; a text that changes between two of
// them is told as it is now.
TEST(ConfigurationNotes, ALineIsToldAsItsTextIsNow) {
  // The state keeps its valid route list throughout; only the text passed to NoteLine changes, so
  // an answer drawn from the state would miss the empty line.
  RunState read = Configuration("Net", "d:\\net\\nodelist", "all", "d:\\out\\routes.lst");
  ConfigurationNotes notes(kNames, read);
  notes.FindSlip("Net");
  const auto cause_of = [&](const Text& text) {
    return FailedAfter([&](Step& step) { notes.NoteLine(step, 4, text); }).cause;
  };
  EXPECT_EQ(cause_of("d:\\out\\routes.lst"), "");
  EXPECT_EQ(cause_of(""), "the line is empty");
  // Asked twice with the same text to show that a repeated note gives the same cause; the valid
  // text after it shows that the earlier cause does not stick.
  EXPECT_EQ(cause_of(""), "the line is empty");
  EXPECT_EQ(cause_of("d:\\out\\routes.lst"), "");
}

TEST(ConfigurationNotes, TheNameIsToldWithTheCommandLineItCameFrom) {
  struct NameCase {
    Text name;
    Text command_line;
    Text cause;
  };
  // Blanks around a lone name are no slip, but a word after it is. The name is in capitals while
  // the command line is as typed, so "-v" arrives as -V and is still told as a mistaken option.
  const NameCase cases[] = {
      {"NODES.CFG", "nodes.cfg", ""},
      {"NODES.CFG", " nodes.cfg ", ""},
      {"FIDO", "fido net.cfg",
       "the name ends at the first blank; the rest of the command line is ignored"},
      {"-V", "-v",
       "-V is taken as a configuration file: the options are -V, --version, -h and --help, each "
       "alone; a file of that name is given as ./-V"},
      {"", "", ""},
  };
  for (const NameCase& c : cases) {
    RunState read;
    read.ConfigName = c.name;
    // No FindSlip here: the cause of a name comes from the name and the command line alone.
    const ConfigurationNotes notes(kNames, read);
    EXPECT_EQ(FailedAfter([&](Step& step) { notes.NoteName(step, c.command_line); }).cause, c.cause)
        << c.command_line;
  }
}

// The name opened is line 2, a dot and the last three characters of what
// the search found.
class WhyNoNodelist : public testing::MemoryPlatformTest {
 protected:
  WhyNoNodelist() { read.NodelistBase = "nodelist"; }

  // Goes the way of a run: search for the base with ".*", derive the nodelist's name from what was
  // found, look for a slip, then note the failure. A test sets up its files and any change to the
  // configuration before calling this, since the search and the notes see them as they are at the
  // call. Without a deletion passed in, the cause rests on the search and the configuration.
  Text Why(const std::optional<Deletion>& old_route_list = std::nullopt) {
    const SearchResult seen = search.SearchDirectory(read.NodelistBase + ".*", kAt);
    read.NodelistName = Normalise(seen.found);
    ConfigurationNotes notes(kNames, read);
    notes.FindSlip("Net");
    return FailedAfter([&](Step& step) { notes.NoteWhyNoNodelist(step, seen, old_route_list); })
        .cause;
  }

  RunState read;
};

TEST_F(WhyNoNodelist, AThreeCharacterExtensionTellsNothing) {
  // The last three characters are 214, so the name opened is the name found and there is nothing
  // to explain.
  host.AddFile("/work/NODELIST.214", "");
  EXPECT_EQ(Why(), "");
}

// With NODELIST.1 the last three characters are "T.1", which gives a name ending in ".T.1"; with
// NODELIST.21 they are ".21", which gives two dots. Neither is the file found.
TEST_F(WhyNoNodelist, AnotherLengthOfExtensionIsNamed) {
  host.AddFile("/work/NODELIST.1", "");
  EXPECT_EQ(Why(),
            "the nodelist found, NODELIST.1, has an extension of 1 character where 3 are needed");
  // The first file has to go, or the second search could find it again.
  host.Discard("/work/NODELIST.1");
  host.AddFile("/work/NODELIST.21", "");
  EXPECT_EQ(Why(),
            "the nodelist found, NODELIST.21, has an extension of 2 characters where 3 are needed");
}

TEST_F(WhyNoNodelist, AnEmptySearchTellsWhatItSaw) {
  // One letter short of the base, so it neither matches the pattern nor counts as a name beginning
  // with NODELIST.
  host.AddFile("/work/NODELIS.214", "");
  EXPECT_EQ(Why(),
            "the search for NODELIST.* in C:\\WORK (/work) found nothing; no name in it begins "
            "with NODELIST");
}

TEST_F(WhyNoNodelist, TheRouteListDeletedAtTheStartMayHaveBeenTheNodelist) {
  host.AddFile("/work/NODELIST.214", "");
  // Really deletes the file, so the search in Why comes back empty. The cause must then name the
  // deletion instead of telling of an empty search.
  const Deletion deleted = deletion.DeleteFile("nodelist.214", kAt);
  EXPECT_EQ(
      Why(deleted),
      "the route list of line 4, C:\\WORK\\NODELIST.214, deleted at the start of the run, was "
      "the nodelist: give the route list a name of its own");
}

TEST_F(WhyNoNodelist, TheSlipOfTheConfigurationComesAfter) {
  host.AddFile("/work/NODELIST.1", "");
  // Changed after the constructor and before Why. Both causes are told, joined by a semicolon,
  // with the one about the file found first.
  read.NetworkName = "; my nodes";
  EXPECT_EQ(Why(),
            "the nodelist found, NODELIST.1, has an extension of 1 character where 3 are needed; "
            "line 1 is \"; my nodes\", a comment: " +
                kInOrder);
}

}  // namespace
}  // namespace tarnvel
