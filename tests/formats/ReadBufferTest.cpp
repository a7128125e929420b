/*
 * Checks a byte buffer that is filled at the back and consumed from the front: searching,
 * dropping, and growth in steps of 1024 bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/ReadBuffer.h"

TEST(ReadBuffer, FindsDropsAndGrowsInWholeSteps) {
    CReadBuffer buffer;
    EXPECT_EQ(buffer.Find("a"), -1);
    buffer.Append("ab\r\ncd\r\n", 8);
    EXPECT_EQ(buffer.Capacity(), 1024u);
    EXPECT_EQ(buffer.Find("\r\n"), 2);
    // The offset skips the first line end at 2, yet the result counts from the start of the
    // buffer, hence 6.
    EXPECT_EQ(buffer.Find("\r\n", 3), 6);
    EXPECT_EQ(buffer.Find("\r\n", 7), -1);
    EXPECT_EQ(buffer.Find("\r\n", 8), -1);    // offset at the end
    EXPECT_EQ(buffer.Find("\r\n", 100), -1);  // out of range
    buffer.Drop(4);
    EXPECT_EQ(buffer.View(), "cd\r\n");
    EXPECT_EQ(buffer.Find("\r\n"), 2);
    buffer.Drop(100);
    EXPECT_TRUE(buffer.IsEmpty());

    std::string big(3000, 'x');
    buffer.Append(big.data(), big.size());
    EXPECT_EQ(buffer.Capacity() % 1024, 0u);
    EXPECT_GE(buffer.Capacity(), 3000u);
    EXPECT_EQ(buffer.View(), big);
    buffer.Empty();
    EXPECT_EQ(buffer.Length(), 0u);
}

TEST(ReadBuffer, KeepsBytesWhenDroppedFrontMakesRoom) {
    CReadBuffer buffer;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        std::string piece = std::to_string(i) + "\r\n";
        buffer.Append(piece.data(), piece.size());
        expected += piece;
        // Each round appends one line and every third removes one, so 3333 of the 5000 lines must
        // remain, in order.
        if (i % 3 == 0) {
            ptrdiff_t end = buffer.Find("\r\n");
            ASSERT_GE(end, 0);
            // The 2 takes the line end along.
            buffer.Drop(static_cast<size_t>(end) + 2);
            expected.erase(0, static_cast<size_t>(end) + 2);
        }
    }
    EXPECT_EQ(buffer.View(), expected);
}
