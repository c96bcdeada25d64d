/*
 * Writes a statistics record to a byte buffer, reads it back and compares the floats by their
 * bits. The same bytes are then offered with their end cut off at several places, and each cut
 * must give no record and leave the reader failed. An archive with no values goes through the same
 * round trip, to show that empty and refused are different answers.
 */
#include "save/StatisticsArchive.h"

#include "FloatBits.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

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
    // Two thousand plain values, from -100 up to about 639.63, follow the ten special ones, so the
    // record is long enough for a bulk copy to matter.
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
    // Comparing floats directly would not do: a NaN differs from itself, and -0 equals 0 although
    // their bits differ.
    EXPECT_EQ(FloatBits(read->Statistics()), FloatBits(saved.Statistics()));
    EXPECT_EQ(read->Start(), 12);
    EXPECT_EQ(read->Length(), 300);

    // Cut inside the values, inside the closing fields, and before the count ends.
    for (std::size_t keep : {bytes.size() - 9, bytes.size() - 1, std::size_t{4 + 4 * 5 + 2}, std::size_t{3}}) {
        // Taking 9 bytes off removes the 8 closing bytes and the last byte of the final float;
        // taking 1 off cuts the last closing field. Keeping 26 leaves the 4-byte count, five whole
        // floats and 2 bytes of the sixth; keeping 3 cuts the count itself.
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
    // The optional must hold an archive: a count of zero is a valid record, not a failed read.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->Statistics().empty());
}
