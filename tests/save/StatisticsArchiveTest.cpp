#include "save/StatisticsArchive.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "save/RecordChecks.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::uint32_t> Bits(const std::vector<float>& values) {
    std::vector<std::uint32_t> bits;
    for (float value : values) {
        bits.push_back(std::bit_cast<std::uint32_t>(value));
    }
    return bits;
}

// Values whose bits a careless copy could change: signed zeros, a denormal, infinities, NaNs with payloads.
std::vector<float> AwkwardValues() {
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.5f,
                                 -3.25e7f,
                                 std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::bit_cast<float>(std::uint32_t{0x7fc12345}),
                                 std::bit_cast<float>(std::uint32_t{0xff812345}),
                                 std::numeric_limits<float>::max()};
    for (int i = 0; i < 2000; ++i) {
        values.push_back(static_cast<float>(i) * 0.37f - 100.0f);
    }
    return values;
}

} // namespace

TEST(StatisticsArchive, ValuesReadBackBitForBitAndAShortRecordIsRefused) {
    StatisticsArchive saved;
    saved.SetStatistics(AwkwardValues());
    saved.SetStart(12);
    saved.SetLength(300);
    BinaryWriter writer;
    ASSERT_TRUE(saved.ToStream(writer));
    const std::vector<std::uint8_t>& bytes = writer.Bytes();

    BinaryReader reader(bytes);
    std::optional<StatisticsArchive> read = StatisticsArchive::FromStream(reader);
    ASSERT_TRUE(read);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(Bits(read->Statistics()), Bits(saved.Statistics()));
    EXPECT_EQ(read->Start(), 12);
    EXPECT_EQ(read->Length(), 300);

    // Cut inside the values, inside the closing fields, and before the count ends.
    for (std::size_t keep : {bytes.size() - 9, bytes.size() - 1, std::size_t{4 + 4 * 5 + 2}, std::size_t{3}}) {
        SCOPED_TRACE(keep);
        BinaryReader shortReader(bytes.data(), keep);
        EXPECT_FALSE(StatisticsArchive::FromStream(shortReader));
        EXPECT_TRUE(shortReader.Failed());
    }

    StatisticsArchive empty;
    BinaryWriter emptyWriter;
    ASSERT_TRUE(empty.ToStream(emptyWriter));
    BinaryReader emptyReader(emptyWriter.Bytes());
    std::optional<StatisticsArchive> none = StatisticsArchive::FromStream(emptyReader);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->Statistics().empty());
}

// The floats read at once are those ReadSingle gives one by one, and the reader stands where it would.
TEST(RecordChecks, ReadSinglesReadsWhatReadSingleReadsOneByOne) {
    const std::vector<float> values = AwkwardValues();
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
    EXPECT_EQ(Bits(got), Bits(expected));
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
