/*
 * Checks that FormatV puts an argument in place of its numbered placeholder.
 */
#include "app/Format.h"

#include <gtest/gtest.h>

TEST(Format, Placeholder) { EXPECT_EQ(Veldra::FormatV("a {0} b", 3), "a 3 b"); }
