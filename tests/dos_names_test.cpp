#include "dos/files/dos_names.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace tarnvel {
namespace {

struct ShortenCase {
  std::string_view component;
  std::optional<Text> dos_form;
};

TEST(ShortenComponent, ChecksAndShortens) {
  const ShortenCase cases[] = {
      {"NODES.CFG", "NODES.CFG"},
      {"NODELIST", "NODELIST"},
      {"NODELISTS", "NODELIST.S"},
      {"NODELIST.2024", "NODELIST.202"},
      {"FIDONET-TOOLS", "FIDONET-.TOO"},
      {"NODELIST.", "NODELIST"},
      {"A.B", "A.B"},
      {"lower.txt", "lower.txt"},  // letters are left to the caller
      {"A B.C", "A B.C"},
      // Blanks that end the base or the extension once shortened go.
      {"A.BC D", "A.BC"},
      {"AB .C", "AB.C"},
      {"AB  ", "AB"},
      {"A. ", "A"},
      {"ABCDEFG  XY", "ABCDEFG. XY"},  // the extension keeps its leading blank
      {"ABCDEFGH   .X", std::nullopt},
      {"\x80\xFF.\x99", "\x80\xFF.\x99"},
      {"", std::nullopt},
      {" NAME", std::nullopt},
      {".HIDDEN", std::nullopt},
      {".", std::nullopt},
      {"A.B.C", std::nullopt},
      {"NODELIST..", std::nullopt},
      {"LONGBASENAME.TXT", std::nullopt},  // the inserted dot is the second
      {"NODELISTS.", std::nullopt},
      {"NODE*", std::nullopt},
      {"NODE?.123", std::nullopt},
      {"A\\B", std::nullopt},
      {"A/B", std::nullopt},
  };
  for (const ShortenCase& c : cases) {
    EXPECT_EQ(ShortenComponent(c.component, Wildcards::kRefused), c.dos_form) << c.component;
  }
}

TEST(ShortenComponent, RefusesEachForbiddenByte) {
  std::string forbidden = "\"+,:;<=>[]|";
  for (int c = 0; c < 32; ++c) forbidden += static_cast<char>(c);
  for (char c : forbidden) {
    const std::string component = std::string("AB") + c + "D";
    EXPECT_EQ(ShortenComponent(component, Wildcards::kAllowed), std::nullopt) << int{c};
  }
}

TEST(ShortenComponent, WildcardsWhenAllowed) {
  EXPECT_EQ(ShortenComponent("NODELIST.*", Wildcards::kAllowed), "NODELIST.*");
  EXPECT_EQ(ShortenComponent("*.*", Wildcards::kAllowed), "*.*");
  EXPECT_EQ(ShortenComponent("NODE????.1?3", Wildcards::kAllowed), "NODE????.1?3");
  // A long base gains a dot, so a ".*" after it is a second one.
  EXPECT_EQ(ShortenComponent("NODELISTS.*", Wildcards::kAllowed), std::nullopt);
}

TEST(DosFormOfHostName, CapitalsThenComponentRule) {
  const ShortenCase cases[] = {
      {"nodelists", "NODELIST.S"},
      {"nodelist.2024", "NODELIST.202"},
      {"fidonet-tools", "FIDONET-.TOO"},
      {"Routes.Lst", "ROUTES.LST"},
      {"caf\x82.txt", "CAF\x82.TXT"},  // only a..z change
      {"a.bc d", "A.BC"},
      {".hidden", std::nullopt},
      {"a.b.c", std::nullopt},
      {"longbasename.txt", std::nullopt},
      {"what?", std::nullopt},
      {"back\\slash", std::nullopt},
  };
  for (const ShortenCase& c : cases) {
    EXPECT_EQ(DosFormOfHostName(c.component), c.dos_form) << c.component;
  }
}

struct DirectoryCase {
  const char* what;
  std::vector<std::string> listing;  // in the host's order
  std::vector<Text> dos_forms;       // of each entry, in the same order
};

// The name each entry of a directory is seen under: its own DOS form, or the
// short name it gets among its siblings.
TEST(GiveShortNames, EachEntryIsSeenUnderOneName) {
  const DirectoryCase cases[] = {
      {"a release folder", {"tarnvel-1.0.0"}, {"TARNVE~1.0"}},
      {"a dot folder", {".fido"}, {"FIDO~1"}},
      {"a nodelist archive", {"nodelist.359.gz", "NODELIST.214"}, {"NODELI~1.GZ", "NODELIST.214"}},
      {"a dot file with an extension", {".nodelist.123"}, {"NODELI~1.123"}},
      {"own forms stay",
       {"nodes.cfg", "my.node.d", "nodelists"},
       {"NODES.CFG", "MYNODE~1.D", "NODELIST.S"}},
      {"one basis, two extensions", {"my.node.b", "my.node.a"}, {"MYNODE~1.B", "MYNODE~1.A"}},
      {"blanks dropped, then numbered in byte order",
       {"longbasename.txt", "long base name.txt"},
       {"LONGBA~2.TXT", "LONGBA~1.TXT"}},
      {"names of only dots", {"....", "..."}, {"_~2", "_~1"}},
      {"a final dot adds no extension", {"a.b."}, {"AB~1"}},
      {"bytes below 32", {"a\tb.t\x01t", "\x02"}, {"A_B~1.T_T", "_~1"}},
      {"plus and brackets", {"c++.src", "[node]"}, {"C__~1.SRC", "_NODE_~1"}},
      {"past ~9 the basis shortens",
       {"longbasename9.txt", "longbasename8.txt", "longbasename7.txt", "longbasename6.txt",
        "longbasename5.txt", "longbasename4.txt", "longbasename3.txt", "longbasename2.txt",
        "longbasename1.txt", "longbasename0.txt"},
       {"LONGB~10.TXT", "LONGBA~9.TXT", "LONGBA~8.TXT", "LONGBA~7.TXT", "LONGBA~6.TXT",
        "LONGBA~5.TXT", "LONGBA~4.TXT", "LONGBA~3.TXT", "LONGBA~2.TXT", "LONGBA~1.TXT"}},
      {"a real entry named like the short name steps it on",
       {"tarnvel-1.0.0", "TARNVE~1.0"},
       {"TARNVE~2.0", "TARNVE~1.0"}},
      {"the real entry in small letters too",
       {"tarnve~1.0", "tarnvel-1.0.0"},
       {"TARNVE~1.0", "TARNVE~2.0"}},
      // \x82 and \x90 are the small and the capital e acute of code page 850.
      {"short names differ in more than code page 850 case",
       {"my.caf\x82.d", "MY.CAF\x90.D"},
       {"MYCAF\x82~2.D", "MYCAF\x90~1.D"}},
      {"from own forms too", {"my.caf\x82.d", "MYCAF\x90~1.D"}, {"MYCAF\x82~2.D", "MYCAF\x90~1.D"}},
      {"own forms that differ in case both stay",
       {"caf\x82.txt", "CAF\x90.TXT"},
       {"CAF\x82.TXT", "CAF\x90.TXT"}},
  };
  for (const DirectoryCase& c : cases) {
    const ShortNames short_names = GiveShortNames(c.listing);
    for (std::size_t i = 0; i < c.listing.size(); ++i) {
      EXPECT_EQ(DosFormOfHostName(c.listing[i], &short_names), c.dos_forms[i])
          << c.what << ": " << c.listing[i];
    }
  }
}

TEST(SameDosName, CapitalsOfCodePage850) {
  EXPECT_TRUE(SameDosName("NODES.CFG", "nodes.cfg"));
  EXPECT_TRUE(SameDosName("CAF\x82.TXT", "CAF\x90.TXT"));
  // "M\xC3\xA1laga" is Malaga with an a acute in UTF-8; the command line
  // makes its \xA1 the capital \xD6 of code page 850.
  EXPECT_TRUE(SameDosName("M\xC3\xA1LAGA", "M\xC3\xD6LAGA"));
  EXPECT_FALSE(SameDosName("NODES.CFG", "NODES.CF"));
  EXPECT_FALSE(SameDosName("A~1", "A-1"));
}

// Names that are not the same DOS name but look alike to the sysop: the
// same letters, a character outside ASCII where the other has one.
TEST(LookAlikeForm, OneCharacterSetOrCaseIsLikeAnother) {
  const std::tuple<std::string_view, std::string_view, bool> cases[] = {
      {"FID\x94", "Fid\xC3\xB6", true},      // code page 850 and UTF-8
      {"fid\xC3\xB6", "FID\xC3\x96", true},  // two cases in UTF-8
      {"M\xA0LAGA", "M\xC3\xA1laga", true}, {"FID\x94", "FIDO", false},
      {"FID", "Fid\xC3\xB6", false},        {"F\x94ID", "FID\xC3\xB6", false},
  };
  for (const auto& [a, b, alike] : cases) {
    EXPECT_EQ(LookAlikeForm(a) == LookAlikeForm(b), alike) << a << " ~ " << b;
  }
}

TEST(WhyNoDosForm, NamesTheRuleABrokenNameBreaks) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"NODES.CFG", ""},
      {" NAME", "begins with a blank"},
      {".HIDDEN", "begins with a dot"},
      {"A\tB", "holds a control character"},
      {"NO+DES", "holds one of \" + , : ; < = > [ ] | \\ /"},
      {"NODE*", "holds a wildcard (* or ?)"},
      {"MY.SRC.D", "has two dots"},
      {"LONGBASENAME.TXT", "has two dots once its base is cut to 8 characters"},
  };
  for (const auto& [component, why] : cases) {
    EXPECT_EQ(WhyNoDosForm(component, Wildcards::kRefused), why) << component;
    EXPECT_EQ(ShortenComponent(component, Wildcards::kRefused).has_value(), why.empty())
        << component;
  }
}

struct MatchCase {
  std::string_view name;
  std::string_view pattern;
  bool matches;
};

TEST(MatchesPattern, EightPlusThreeFields) {
  const MatchCase cases[] = {
      {"NODELIST.123", "NODELIST.*", true},
      {"NODELIST", "NODELIST.*", true},
      {"NODELIST.ZIP", "NODELIST.*", true},
      {"NODELIS.123", "NODELIST.*", false},
      {"NODELIS1.123", "NODELIST.*", false},
      {"ANYTHING.ZIP", "*.*", true},
      {"X", "*.*", true},
      {"NODELIST.123", "NODELIST", false},
      {"NODELIST", "NODELIST", true},
      {"NODELIST", "*", true},
      {"NODELIST.123", "*", false},  // "*" fills the base only
      {"NODELIST.123", "NODE*.1*", true},
      {"NODELIST.223", "NODE*.1*", false},
      {"NODE.123", "NODE*XY.123", true},  // what follows "*" in its field is ignored
      {"NODELIS", "NODELIS?", true},      // "?" matches the padding
      {"NODELIST.1", "NODELIST.???", true},
      {"NODELIST.12", "NODELIST.1?", true},
      {"NODELIST.123", "NODELIST.1?", false},
      {"AB.C", "A?.C", true},
      {"AB.C", "?.C", false},
      {"CAF\x82.TXT", "CAF\x90.*", true},  // without regard to code page 850 case
      {"NODELI~1.GZ", "NODELIST.*", false},
      {"NODELI~1.GZ", "*.GZ", true},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  }
}

}  // namespace
}  // namespace tarnvel
