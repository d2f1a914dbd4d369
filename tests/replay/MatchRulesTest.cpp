#include "replay/MatchRules.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace brakkafell {
namespace {

std::string hex(std::uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%016llxULL", static_cast<unsigned long long>(value));
  return text;
}

// A constant the flights follow has changed, or one was added to the
// fingerprint: the rules then need a new number, with this fingerprint, in
// MatchRules.cpp's history (and the corpus recordings of the old rules are
// refused from then on, with the status that names their game).
TEST(MatchRules, TheBuildPlaysTheRulesOfItsNumber) {
  const std::uint64_t built = MatchRules::builtFingerprint();
  ASSERT_TRUE(MatchRules::fingerprintOf(MatchRules::CURRENT));
  EXPECT_EQ(hex(*MatchRules::fingerprintOf(MatchRules::CURRENT)), hex(built));
  EXPECT_TRUE(MatchRules::plays(MatchRules::CURRENT));
}

TEST(MatchRules, PlaysNoOtherNumber) {
  for (const int other : {0, MatchRules::CURRENT + 1, 1000000}) {
    EXPECT_FALSE(MatchRules::plays(other)) << other;
  }
  EXPECT_FALSE(MatchRules::fingerprintOf(MatchRules::CURRENT + 1));
}

}  // namespace
}  // namespace brakkafell
