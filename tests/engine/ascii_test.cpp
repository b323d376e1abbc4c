/*
 * Checks that withLfAfterCr puts a line feed after each carriage return, even one already followed
 * by a line feed.
 */
#include "engine/ascii.h"

#include <gtest/gtest.h>

namespace
{

TEST(Ascii, LineFeedFollowsEveryCarriageReturn)
{
    EXPECT_EQ(Ascii::withLfAfterCr("a\rb\r\nc"), "a\r\nb\r\n\nc");
    EXPECT_EQ(Ascii::withLfAfterCr("no end"), "no end");
    EXPECT_EQ(Ascii::withLfAfterCr("\r\r"), "\r\n\r\n");
    EXPECT_EQ(Ascii::withLfAfterCr(""), "");
}

} // namespace
