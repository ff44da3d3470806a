#include "services/text.h"

#include <gtest/gtest.h>

namespace tarnvel {
namespace {

TEST(Text, Placeholder) { EXPECT_EQ(Normalise("  ab "), "AB"); }

}  // namespace
}  // namespace tarnvel
