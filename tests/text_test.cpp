/*
 * Checks the helpers that cut, search, join, trim and capitalise byte strings in code page 850.
 * Most cases compare a result directly; the limit cases go through ErrorOf, which turns a raised
 * RunError into its number so that success and failure can both be compared as integers. Capital
 * is checked against a table written out here, and the AssignCapitals test then takes Capital as
 * its reference, so a wrong table entry shows up only in the table test.
 */
#include "dos/run/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "dos/run/code_page_850.h"
#include "dos/run/run_error.h"

namespace tarnvel {
namespace {

constexpr RaiseSite kAt{"test"};

// Returns 0 when nothing was raised. An exception of another type is not caught here and fails the
// calling test.
int ErrorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const RunError& error) {
    return error.number;
  }
  return 0;
}

TEST(Text, PartsFollowTheirBounds) {
  EXPECT_EQ(Right("NODELIST.214", 3, kAt), "214");
  EXPECT_EQ(Right("AB", 3, kAt), "AB");
  EXPECT_EQ(Right("", 3, kAt), "");
  // Positions count from 1 and 0 means not found. "ZONE," begins at position 2, so a search
  // starting at 3 has already passed it.
  EXPECT_EQ(Find(1, ";ZONE,3", "ZONE,", kAt), 2);
  EXPECT_EQ(Find(3, ";ZONE,3", "ZONE,", kAt), 0);
  EXPECT_EQ(Find(1, "", "ZONE,", kAt), 0);
  EXPECT_EQ(Find(1, "zone,", "ZONE,", kAt), 0);  // exact bytes, so case counts
  EXPECT_EQ(Join({"#", "2", ":", "250", "/", "HOST", "\r\n"}, kAt), "#2:250/HOST\r\n");
}

TEST(Text, ArgumentsOutOfRangeAreIllegalFunctionCalls) {
  // Exactly at the limit: joined alone it is accepted, and one more byte raises the error.
  const Text longest(kMaxTextLength, 'x');
  const std::function<void()> cases[] = {
      [] { Right("A", -1, kAt); },
      [] { Find(0, "A", "A", kAt); },
      [&] {
        Join({longest, "y"}, kAt);
      },
  };
  for (const auto& operation : cases) EXPECT_EQ(ErrorOf(operation), kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([&] { Join({longest}, kAt); }), 0);
}

// The route lines and host values are joined into a text that keeps its
// room: each join leaves exactly its pieces, whatever the text held before,
// and the limit is checked on the whole.
TEST(Text, JoinIntoLeavesExactlyThePiecesWhateverTheTextHeld) {
  struct Case {
    std::string_view before;
    std::string_view zone;
    std::string_view net;
    std::string_view joined;
  };
  // The last row needs explicit lengths, because a view built from a plain literal would end at
  // the NUL byte.
  const Case cases[] = {
      {"", "2", "250", "#2:250/\\\r\n"},
      {"#21:12345/ABCDEFGH\r\n", "2", "2", "#2:2/\\\r\n"},
      {"#", "", "", "#:/\\\r\n"},
      {"#2:2/\\\r\n", "65535", "32767", "#65535:32767/\\\r\n"},
      {"", "1", std::string_view("\n\0x", 3), std::string_view("#1:\n\0x/\\\r\n", 10)},
  };
  for (const Case& c : cases) {
    Text result(c.before);
    JoinInto(result, {"#", c.zone, ":", c.net, "/", "\\", "\r\n"}, kAt);
    EXPECT_EQ(result, c.joined) << "zone " << c.zone << " after " << c.before;
  }
  // Two bytes short of the limit, so ":" and "y" fill it exactly and "yz" goes one over.
  const Text longest(kMaxTextLength - 2, 'x');
  Text result = "kept";
  EXPECT_EQ(ErrorOf([&] { JoinInto(result, {longest, ":", "y"}, kAt); }), 0);
  EXPECT_EQ(result.size(), kMaxTextLength);
  EXPECT_EQ(ErrorOf([&] { JoinInto(result, {longest, ":", "yz"}, kAt); }), kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([&] { JoinInto(result, {longest, longest}, kAt); }), kIllegalFunctionCall);
}

TEST(Text, NormaliseCapitalisesCodePage850AndTrimsOnlyBlanks) {
  EXPECT_EQ(Normalise("  Host,100  "), "HOST,100");
  EXPECT_EQ(Normalise("\tHost, "), "\tHOST,");
  EXPECT_EQ(Normalise(std::string("a\0b ", 4)), std::string("A\0B", 3));
  EXPECT_EQ(Normalise("   "), "");
  EXPECT_EQ(Normalise("\x84\x94\x81"), "\x8E\x99\x9A");  // ä ö ü
}

// Eight ASCII bytes are put in capitals at once, other bytes one by one:
// each byte comes out as its capital, whichever way it went.
TEST(Text, AssignCapitalsGivesEveryByteItsCapital) {
  std::string all;
  std::string capitals;
  for (int c = 0; c < 256; ++c) {
    all += static_cast<char>(c);
    capitals += static_cast<char>(Capital(static_cast<unsigned char>(c)));
  }
  Text target = "left over";
  // Starting at 0 to 7 puts the bytes at different places within a group of eight and leaves tails
  // of every length from 0 to 7. The target is not cleared between calls, so each shorter result
  // must also drop the old end.
  for (std::size_t from = 0; from < 8; ++from) {
    AssignCapitals(target, std::string_view(all).substr(from));
    EXPECT_EQ(target, capitals.substr(from)) << "from byte " << from;
  }
}

TEST(Text, CapitalTableIsExactlyTheCodePage850One) {
  const std::pair<int, int> accented[] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
      {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
      {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
      {0x97, 0xEB}, {0x98, 0x59}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0},
      {0xA3, 0xE9}, {0xA4, 0xA5}, {0xA6, 0x41}, {0xA7, 0x4F}, {0xC6, 0xC7}, {0xE4, 0xE5},
      {0xE7, 0xE8}, {0xEC, 0xED}};
  int expected[256];
  // Bytes map to themselves except a to z, for example 97 to 65. The accented pairs must be
  // written after this loop, which would overwrite them; any byte in neither group has to stay
  // unchanged.
  for (int c = 0; c < 256; ++c) expected[c] = c >= 'a' && c <= 'z' ? c - 32 : c;
  for (auto [small, capital] : accented) expected[small] = capital;
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(Capital(static_cast<unsigned char>(c)), expected[c]) << "byte " << c;
  }
}

}  // namespace
}  // namespace tarnvel
