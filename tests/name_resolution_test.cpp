/*
 * Pins down how ResolveName turns a typed name into a full upper-case DOS path, or raises an error
 * number when it can't. The tests run over an in-memory host wrapped in a FaultyHost, which counts
 * host operations and fails chosen ones. Resolve returns the path and lets errors through, while
 * ErrorOf turns a raised RunError into its number. Drives and the working directory are host state
 * that a test may change between two resolutions, so the order of statements within a test
 * matters.
 */
#include "dos/files/name_resolution.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "dos/files/host_lookup.h"
#include "dos/run/run_error.h"
#include "dos/run/shown_names.h"
#include "testing/faulty_host.h"
#include "testing/memory_host.h"

namespace tarnvel {
namespace {

using namespace std::string_view_literals;

constexpr RaiseSite kAt{"test"};

// The error number a resolution raises, or 0 when it resolves.
int ErrorOf(HostFileSystem& host, std::string_view name,
            Wildcards wildcards = Wildcards::kRefused) {
  // Only RunError is turned into a number; another exception would leave this function and fail
  // the test. The resolved text is dropped, so a 0 says nothing about its form.
  try {
    ShownNames names;
    ResolveName(host, names, name, wildcards, nullptr, kAt);
    return 0;
  } catch (const RunError& e) {
    return e.number;
  }
}

// Drive C: shows the host from its root, so the working directory /work/Nodes reads as
// C:\WORK\NODES, while D: starts at /srv/fido. The framework builds a new fixture for each test,
// so mappings, operation counts and arranged failures start afresh.
class NameResolution : public ::testing::Test {
 protected:
  NameResolution() {
    host.AddDirectory("/work/Nodes");
    host.AddDirectory("/srv/fido/net/in");
    host.MapDrive('D', "/srv/fido");
    host.SetWorkingDirectory("/work/Nodes");
  }

  // Goes through faults rather than host, so that the listings made here are counted and can be
  // made to fail. The null memo means nothing is remembered from one resolution to the next.
  Text Resolve(std::string_view name, Wildcards wildcards = Wildcards::kRefused) {
    return ResolveName(faults, names, name, wildcards, nullptr, kAt);
  }

  MemoryHost host;
  // Holds on to host, so it must be declared after it.
  FaultyHost faults{host};
  ShownNames names;
};

struct ResolveCase {
  std::string_view name;
  std::string_view resolved;
};

TEST_F(NameResolution, CompletesDriveAndDirectory) {
  // A drive without a backslash after it means that drive's current directory, so "C:" gives
  // C:\WORK\NODES but "C:\" gives the root. Both slashes separate, repeated ones count as one, and
  // one at the end is dropped, except that two at the start make a server name with no drive.
  const ResolveCase cases[] = {
      {"nodes.cfg", "C:\\WORK\\NODES\\NODES.CFG"},
      {"\\etc\\nodes.cfg", "C:\\ETC\\NODES.CFG"},
      {"/etc/nodes.cfg", "C:\\ETC\\NODES.CFG"},
      {"c:nodes.cfg", "C:\\WORK\\NODES\\NODES.CFG"},
      {"c:\\x", "C:\\X"},
      {"d:\\net\\nodelist", "D:\\NET\\NODELIST"},
      {"d:nodelist", "D:\\NODELIST"},  // the working directory is not on D:
      {"D:/net/in/", "D:\\NET\\IN"},
      {"C:\\", "C:\\"},
      {"C:", "C:\\WORK\\NODES"},
      {"", "C:\\WORK\\NODES"},
      {"sub\\", "C:\\WORK\\NODES\\SUB"},
      {"a\\\\b//c", "C:\\WORK\\NODES\\A\\B\\C"},
      {"\\\\server\\share\\file.txt", "\\\\SERVER\\SHARE\\FILE.TXT"},
      {"//server/share/file.txt", "\\\\SERVER\\SHARE\\FILE.TXT"},
      {"\\\\server", "\\\\SERVER"},
  };
  for (const ResolveCase& c : cases) EXPECT_EQ(Resolve(c.name), c.resolved) << c.name;
}

TEST_F(NameResolution, CurrentDirectoryOfAMappedDrive) {
  host.SetWorkingDirectory("/srv/fido/net/in");
  // The same host folder has two DOS names: D: leaves out its root /srv/fido, while C: spells the
  // path from the host's root.
  EXPECT_EQ(Resolve("d:nodelist"), "D:\\NET\\IN\\NODELIST");
  EXPECT_EQ(Resolve("nodelist"), "C:\\SRV\\FIDO\\NET\\IN\\NODELIST");
  host.SetWorkingDirectory("/srv/fido");
  EXPECT_EQ(Resolve("d:nodelist"), "D:\\NODELIST");
  // The slash at the end of the mapping must not keep the working directory from matching the
  // drive's root.
  host.MapDrive('E', "/srv/fido/");
  EXPECT_EQ(Resolve("e:nodelist"), "E:\\NODELIST");
  // Outside the drive, although its text starts like it.
  host.AddDirectory("/srv/fidonet");
  host.SetWorkingDirectory("/srv/fidonet");
  EXPECT_EQ(Resolve("d:nodelist"), "D:\\NODELIST");
}

TEST_F(NameResolution, WorkingDirectoryInDosForm) {
  host.AddDirectory("/home/sysop/nodelists/fidonet-tools");
  host.SetWorkingDirectory("/home/sysop/nodelists/fidonet-tools");
  // A component without a dot spills past eight characters into an extension of up to three:
  // nodelists becomes NODELIST.S, and fidonet-tools becomes FIDONET-.TOO with "ls" lost. That
  // needs only the text, hence no listing.
  EXPECT_EQ(Resolve("x"), "C:\\HOME\\SYSOP\\NODELIST.S\\FIDONET-.TOO\\X");
  EXPECT_EQ(faults.OperationCount(HostOp::kList), 0);
  // Short names where a component has no DOS form of its own.
  host.AddDirectory("/home/sysop/tarnvel-1.0.0/.fido");
  host.SetWorkingDirectory("/home/sysop/tarnvel-1.0.0/.fido");
  EXPECT_EQ(Resolve("x"), "C:\\HOME\\SYSOP\\TARNVE~1.0\\FIDO~1\\X");
}

TEST_F(NameResolution, WorkingDirectoryIsListedOnceARun) {
  host.AddDirectory("/home/sysop/my.node.d");
  host.SetWorkingDirectory("/home/sysop/my.node.d");
  // Making MYNODE~1.D takes a listing of the parent folder. With the memo shared by both calls the
  // second one reuses the result, so the count stays at 1.
  ShortNameMemo memo;
  EXPECT_EQ(ResolveName(faults, names, "a", Wildcards::kRefused, &memo, kAt),
            "C:\\HOME\\SYSOP\\MYNODE~1.D\\A");
  EXPECT_EQ(ResolveName(faults, names, "b", Wildcards::kRefused, &memo, kAt),
            "C:\\HOME\\SYSOP\\MYNODE~1.D\\B");
  EXPECT_EQ(faults.OperationCount(HostOp::kList), 1);
}

TEST_F(NameResolution, WorkingDirectoryThatCannotBeWrittenOnlyHurtsRelativeNames) {
  host.AddDirectory("/home/sysop/.config");
  host.SetWorkingDirectory("/home/sysop/.config");
  // /home/sysop cannot be listed to give .config its short name.
  faults.FailOperation(HostOp::kList, 1, EACCES);
  // There are two failures because the two relative names below are resolved without a memo, and
  // each needs the listing.
  faults.FailOperation(HostOp::kList, 2, EACCES);
  EXPECT_EQ(ErrorOf(faults, "nodes.cfg"), kDeviceUnavailable);
  EXPECT_EQ(ErrorOf(faults, "c:nodes.cfg"), kDeviceUnavailable);
  EXPECT_EQ(Resolve("\\etc\\nodes.cfg"), "C:\\ETC\\NODES.CFG");
  EXPECT_EQ(Resolve("d:nodes.cfg"), "D:\\NODES.CFG");  // not inside D:
  host.SetWorkingDirectory("");                        // the host cannot tell
  EXPECT_EQ(ErrorOf(faults, "nodes.cfg"), kDeviceUnavailable);
  EXPECT_EQ(Resolve("/nodes.cfg"), "C:\\NODES.CFG");
}

// Only the components that the current directory put in front and no ".."
// took off are the working directory's; an absolute name that spells them
// has none.
TEST_F(NameResolution, TellsWhichComponentsAreTheWorkingDirectory) {
  struct WorkingCase {
    std::string_view name;
    std::size_t working_components;
  };
  const WorkingCase cases[] = {
      {"nodes.cfg", 2},
      {"c:nodes.cfg", 2},
      {"", 2},
      {".\\sub\\..\\nodes.cfg", 2},
      {"..\\nodes\\nodes.cfg", 0},
      {"..\\..\\work\\nodes\\x", 0},
      {"\\work\\nodes\\x", 0},
      {"c:\\work\\nodes\\x", 0},
      {"d:x", 0},
      {"\\\\work\\nodes\\x", 0},
  };
  for (const WorkingCase& c : cases) {
    // Starts at a value no case expects, so a resolution that left the count unwritten would fail
    // even where 0 is expected.
    std::size_t working = 99;
    ResolveName(faults, names, c.name, Wildcards::kRefused, nullptr, kAt, &working);
    EXPECT_EQ(working, c.working_components) << c.name;
  }
  host.SetWorkingDirectory("/srv/fido");
  std::size_t working = 99;
  EXPECT_EQ(ResolveName(faults, names, "d:x", Wildcards::kRefused, nullptr, kAt, &working),
            "D:\\X");
  EXPECT_EQ(working, 0u);  // the working directory is the drive's root
  // Through C: the same working directory contributes SRV and FIDO, hence 2.
  ResolveName(faults, names, "x", Wildcards::kRefused, nullptr, kAt, &working);
  EXPECT_EQ(working, 2u);
}

TEST_F(NameResolution, DrivesThatDoNotExist) {
  host.MapDrive('F', "/no/such/dir");
  host.AddFile("/srv/file", "");
  host.MapDrive('G', "/srv/file");
  // In turn: a letter with no mapping, a mapping to a missing folder, a mapping to a file, and two
  // characters that are no drive letters.
  for (std::string_view name : {"e:\\x", "F:\\X", "g:x", "1:x", "\\:x"}) {
    EXPECT_EQ(ErrorOf(faults, name), kDeviceUnavailable) << name;
  }
  // The drive is checked before anything else about the name.
  EXPECT_EQ(ErrorOf(faults, "e:\\a<b"), kDeviceUnavailable);
}

TEST_F(NameResolution, DotsResolvedInTheText) {
  // The dots are worked out without asking the host, so nosuch need not exist for the ".." after
  // it to take it off.
  const ResolveCase cases[] = {
      {"nosuch\\..\\nodes.cfg", "C:\\WORK\\NODES\\NODES.CFG"},
      {"..\\nodes.cfg", "C:\\WORK\\NODES.CFG"},
      {".\\nodes.cfg", "C:\\WORK\\NODES\\NODES.CFG"},
      {"..\\..", "C:\\"},
      {"\\a\\.\\b\\..\\c", "C:\\A\\C"},
      {"bad<\\..\\ok", "C:\\WORK\\NODES\\OK"},  // gone before it is checked
      {"\\\\server\\a\\..\\b", "\\\\SERVER\\B"},
  };
  for (const ResolveCase& c : cases) EXPECT_EQ(Resolve(c.name), c.resolved) << c.name;
  // Climbing above the root is an error, not a stop at the root: the working directory has two
  // components, so a third ".." has nothing to take. A server name can't be taken off either.
  for (std::string_view name :
       {"..\\..\\..", "\\..", "C:\\A\\..\\..", "\\\\server\\..", "\\\\..\\x"}) {
    EXPECT_EQ(ErrorOf(faults, name), kBadFileName) << name;
  }
}

TEST_F(NameResolution, ComponentRules) {
  // Overlong parts are cut where the rule allows it: longdirectory gives LONGDIRE.CTO, and 2024
  // gives 202. Spaces and NULs at the end go, and the sv literal is needed to carry those NULs.
  // The byte \x82 passes through unchanged.
  const ResolveCase cases[] = {
      {"nodelists", "C:\\WORK\\NODES\\NODELIST.S"},
      {"\\longdirectory\\nodelist.2024", "C:\\LONGDIRE.CTO\\NODELIST.202"},
      {"nodelist.", "C:\\WORK\\NODES\\NODELIST"},
      {"nodes.cfg  \0\0 "sv, "C:\\WORK\\NODES\\NODES.CFG"},
      {"caf\x82 bar", "C:\\WORK\\NODES\\CAF\x82 BAR"},
  };
  for (const ResolveCase& c : cases) EXPECT_EQ(Resolve(c.name), c.resolved) << c.name;

  // A dot, even a final one, fixes where the base ends, so a base over eight characters is refused
  // here, while "nodelists" without a dot spills over. An empty base, a second dot and a leading
  // space are refused too.
  for (std::string_view name : {" nodes.cfg", "\\ nodes\\x", ".profile", "a.b.c",
                                "longbasename.txt", "dir.x.y\\file", "\\a\\...\\b", "nodelists."}) {
    EXPECT_EQ(ErrorOf(faults, name), kBadFileName) << name;
  }
  // The colon is refused here because it stands past the drive position. The failure message
  // prints the code, since some of these characters are not printable.
  for (char c : std::string("\"+,:;<=>[]|\x01\x1F\t")) {
    const std::string name = std::string("\\dir\\x") + c + "y";
    EXPECT_EQ(ErrorOf(faults, name), kBadFileName) << int{c};
  }
  // A NUL that is not at the end stays, and is refused.
  EXPECT_EQ(ErrorOf(faults, "a\0b"sv), kBadFileName);
}

TEST_F(NameResolution, WildcardsOnlyInTheLastComponentWhenAllowed) {
  EXPECT_EQ(Resolve("d:\\net\\nodelist.*", Wildcards::kAllowed), "D:\\NET\\NODELIST.*");
  EXPECT_EQ(Resolve("d:\\net\\node????.?", Wildcards::kAllowed), "D:\\NET\\NODE????.?");
  EXPECT_EQ(ErrorOf(faults, "d:\\net\\nodelist.*"), kBadFileName);
  // Allowing wildcards relaxes nothing else: a folder can't hold one, and the limits on the base
  // and on dots still apply.
  EXPECT_EQ(ErrorOf(faults, "d:\\n*\\nodelist.*", Wildcards::kAllowed), kBadFileName);
  EXPECT_EQ(ErrorOf(faults, "d:\\net\\nodelists.*", Wildcards::kAllowed), kBadFileName);
  EXPECT_EQ(ErrorOf(faults, "d:\\net\\nodelist.txt.*", Wildcards::kAllowed), kBadFileName);
}

TEST_F(NameResolution, LimitCountsTheWholePath) {
  std::string directories = "C:";
  // "C:" is 2 characters, thirteen components of 9 make 119, and "\ABCDE.XYZ" adds 10, giving 129,
  // the longest path accepted. One more letter is refused.
  for (int i = 0; i < 13; ++i) directories += "\\DIRNAMES";
  const std::string longest = directories + "\\ABCDE.XYZ";
  ASSERT_EQ(longest.size(), 129u);
  EXPECT_EQ(Resolve(longest), longest);
  EXPECT_EQ(ErrorOf(faults, directories + "\\ABCDEF.XYZ"), kBadFileName);
  // What counts is the length after shortening.
  EXPECT_EQ(Resolve(directories + "\\abcde.xyzzy"), longest);

  // The current directory ("C:\WORK\NODES\", 14 characters) counts too.
  std::string relative;
  // Twelve components of 9 and a name of 12 make 120 characters. After "C:\" that is 123 and fits;
  // after the current directory it is 134 and does not.
  for (int i = 0; i < 12; ++i) relative += "DIRNAMES\\";
  relative += "ABCDEFGH.XYZ";
  EXPECT_EQ(Resolve("\\" + relative), "C:\\" + relative);
  EXPECT_EQ(ErrorOf(faults, relative), kBadFileName);
}

}  // namespace
}  // namespace tarnvel
