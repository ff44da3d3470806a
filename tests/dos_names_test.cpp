#include "dos/dos_names.h"

#include <gtest/gtest.h>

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
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  }
}

}  // namespace
}  // namespace tarnvel
