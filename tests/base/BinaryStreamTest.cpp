/*
 * Checks that BinaryReader gives back what BinaryWriter wrote, and how the reader reacts to input
 * that can't be right. Reads have to follow the order of the writes, since each one starts where
 * the last stopped. A failed read yields zero or an empty string instead of throwing, so the tests
 * look at Failed() as well as at the value.
 */
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

#include <gtest/gtest.h>
#include <limits>

TEST(BinaryStream, RoundTripsEveryKind) {
    BinaryWriter w;
    w.WriteInt32(-2);
    w.WriteInt64(std::numeric_limits<std::int64_t>::min());
    w.WriteSingle(1.5f);
    w.WriteDouble(-0.25);
    w.WriteBool(true);
    w.WriteString("Zürich");
    w.WriteString(std::string(300, 'x'));
    w.Write7BitEncodedInt(-1);
    // -2 is 0xFFFFFFFE, so its lowest byte, FE, comes first and its highest, FF, is byte 3.
    EXPECT_EQ(w.Bytes()[0], 0xFE); // little-endian
    EXPECT_EQ(w.Bytes()[3], 0xFF);

    BinaryReader r(w.Bytes());
    EXPECT_EQ(r.ReadInt32(), -2);
    EXPECT_EQ(r.ReadInt64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(r.ReadSingle(), 1.5f);
    EXPECT_EQ(r.ReadDouble(), -0.25);
    EXPECT_TRUE(r.ReadBool());
    EXPECT_EQ(r.ReadString(), "Zürich");
    EXPECT_EQ(r.ReadString(), std::string(300, 'x'));
    EXPECT_EQ(r.Read7BitEncodedInt(), -1);
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
}

TEST(BinaryStream, StringLengthIsSevenBitEncoded) {
    BinaryWriter w;
    w.WriteString(std::string(200, 'a'));
    // Two length bytes precede the 200 characters: 200 & 0x7F is 0x48, which becomes 0xC8 with the
    // continuation bit, and 200 >> 7 is 1.
    ASSERT_EQ(w.Size(), 202u);
    EXPECT_EQ(w.Bytes()[0], 0xC8); // 200 = 0b1'1001000: low 7 bits with the continuation bit
    EXPECT_EQ(w.Bytes()[1], 0x01);
}

TEST(BinaryStream, ReadingPastTheEndFailsAndSticks) {
    const std::uint8_t three[] = {1, 2, 3};
    BinaryReader r(three, sizeof three);
    EXPECT_EQ(r.ReadInt32(), 0);
    EXPECT_TRUE(r.Failed());
    // A failed read consumes nothing, not even the three bytes that were there.
    EXPECT_EQ(r.Position(), 0u);
    // Once failed, even reads that would fit give nothing.
    EXPECT_EQ(r.ReadByte(), 0);
    EXPECT_EQ(r.Position(), 0u);
}

TEST(BinaryStream, MalformedLengthsAndCountsFail) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // The fifth length byte is shifted by 28 bits: 0x0F completes 0xFFFFFFFF, which is -1, 0x07
    // completes 0x7FFFFFFF, the largest positive length, and 0x7F needs 35 bits.
    const Case strings[] = {
        {"length beyond the data", {0x05, 'a', 'b'}},
        {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {"length of more than 32 bits", {0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"unterminated length", {0x80, 0x80}},
        {"huge length, little data", {0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a'}},
    };
    for (const Case& c : strings) {
        BinaryReader r(c.bytes);
        EXPECT_EQ(r.ReadString(), "") << c.name;
        EXPECT_TRUE(r.Failed()) << c.name;
    }

    BinaryWriter w;
    w.WriteInt32(3);
    w.WriteBytes(reinterpret_cast<const std::uint8_t*>("abcdefghijkl"), 12);
    {
        BinaryReader r(w.Bytes());
        // The arguments are the highest count allowed and the size of one item: 3 items of 4 bytes
        // exactly use up the 12 that follow the count.
        EXPECT_EQ(r.ReadCount(10, 4), 3);
        EXPECT_TRUE(r.Ok());
    }
    {
        BinaryReader r(w.Bytes());
        EXPECT_EQ(r.ReadCount(10, 5), 0) << "3 items of 5 bytes do not fit in 12";
        EXPECT_TRUE(r.Failed());
    }
    {
        BinaryReader r(w.Bytes());
        EXPECT_EQ(r.ReadCount(2, 1), 0) << "above the maximum";
        EXPECT_TRUE(r.Failed());
    }
    BinaryWriter negative;
    negative.WriteInt32(-1);
    BinaryReader r(negative.Bytes());
    // With items of size 0 the data can't run short, so it is the sign alone that gets -1
    // rejected.
    EXPECT_EQ(r.ReadCount(10, 0), 0);
    EXPECT_TRUE(r.Failed());
}
