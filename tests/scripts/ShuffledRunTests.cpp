// A test program for the shuffled run's own check (test-shuffled-test.sh): tests that pass, one
// skipped, one disabled, and one that ends the whole process with exit status 0 when
// SHUFFLED_RUN_EXIT_EARLY is set, before any summary is printed.
#include <cstdlib>
#include <gtest/gtest.h>

TEST(Plain, Passes) {
    EXPECT_EQ(1 + 1, 2);
}

TEST(Plain, IsSkipped) {
    GTEST_SKIP() << "skipped on purpose";
}

TEST(Plain, DISABLED_NeverRuns) {
    FAIL();
}

TEST(Other, PassesToo) {
    SUCCEED();
}

TEST(Other, EndsTheProcessWhenAsked) {
    if (std::getenv("SHUFFLED_RUN_EXIT_EARLY")) std::exit(0);
}

class Sweep : public ::testing::TestWithParam<int> {};
TEST_P(Sweep, Passes) {
    EXPECT_GE(GetParam(), 0);
}
INSTANTIATE_TEST_SUITE_P(Cases, Sweep, ::testing::Values(1, 2, 3));
