#include "save/RecordChecks.h"

#include "FloatBits.h"
#include "base/BinaryWriter.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

// The floats read at once are those ReadSingle gives one by one, and the reader stands where it would.
TEST(RecordChecks, ReadSinglesReadsWhatReadSingleReadsOneByOne) {
    std::vector<float> values = {-0.0f, std::numeric_limits<float>::denorm_min(),
                                 std::bit_cast<float>(std::uint32_t{0x7fc12345}),
                                 -std::numeric_limits<float>::infinity()};
    for (int i = 0; i < 500; ++i) {
        values.push_back(static_cast<float>(i) * 1.37f - 9.0f);
    }
    BinaryWriter writer;
    for (float value : values) {
        writer.WriteSingle(value);
    }
    writer.WriteInt32(77);
    const std::vector<std::uint8_t>& bytes = writer.Bytes();

    BinaryReader oneByOne(bytes);
    std::vector<float> expected;
    for (std::size_t i = 0; i < values.size(); ++i) {
        expected.push_back(oneByOne.ReadSingle());
    }
    BinaryReader atOnce(bytes);
    std::vector<float> got = {9.0f}; // replaced
    RecordChecks::ReadSingles(atOnce, values.size(), got);
    EXPECT_TRUE(atOnce.Ok());
    EXPECT_EQ(FloatBits(got), FloatBits(expected));
    EXPECT_EQ(atOnce.Position(), oneByOne.Position());
    EXPECT_EQ(atOnce.ReadInt32(), 77);

    // More than is left: the reader fails where it stood and nothing is read.
    BinaryReader tooFew(bytes);
    tooFew.ReadInt32();
    RecordChecks::ReadSingles(tooFew, values.size() + 1, got);
    EXPECT_TRUE(tooFew.Failed());
    EXPECT_EQ(tooFew.Position(), 4u);
    EXPECT_TRUE(got.empty());

    // A reader already failed reads nothing.
    BinaryReader failed(bytes);
    failed.Fail();
    got = {1.0f};
    RecordChecks::ReadSingles(failed, 3, got);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(failed.Position(), 0u);
}
