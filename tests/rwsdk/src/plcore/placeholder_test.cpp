#include <gtest/gtest.h>
TEST(Frame, BuildRuns) { SUCCEED(); }
