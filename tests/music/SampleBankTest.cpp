// The built-in sample bank: the table the game declares it by, the bank the build synthesises, and what its
// samples sound like when the mixer plays them.

#include "TestSupport.h"
#include "audio/PulseTestSupport.h"
#include "audio/TWKPlayer.h"
#include "music/AudioDatabase.h"
#include "music/AudioSample.h"
#include "music/AudioSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Checks the built-in bank in three stages: the declared table against fixed figures, the loaded
// bank against that table, and one sample's pitch as it leaves the mixer. The table tests build a
// plain AudioDatabase and never call LoadBanks, while the SampleBankFile tests share one loaded
// database per suite and the playback test starts a whole AudioSystem on the offline clock.
// Offsets count bytes and lengths count 16-bit values, so a factor of two links them throughout.
constexpr long long BankBytes = 105471948;

const AudioDataBank& CoreBank(const AudioDatabase& database) {
    return *database.DataBanks().at(0);
}

// The rows of the bank's manifest: name, length and kind.
struct ManifestRow {
    std::string name;
    int length;
    std::string kind;
};

// A manifest that cannot be opened yields no rows instead of an error, so callers need a count of
// their own to notice it.
std::vector<ManifestRow> ReadManifest() {
    std::ifstream in(TestSourceRoot() / "assets" / "sources" / "sounds" / "core.manifest");
    std::vector<ManifestRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        ManifestRow row;
        // Fields are split at whitespace. A line that ends early leaves the kind empty but still
        // becomes a row.
        fields >> row.name >> row.length >> row.kind;
        rows.push_back(row);
    }
    return rows;
}

TEST(SampleBankTable, DeclaresTheCoreBankWithItsTellingRows) {
    AudioDatabase database;
    ASSERT_EQ(database.DataBanks().size(), 1u);
    const AudioDataBank& core = CoreBank(database);
    EXPECT_EQ(core.Id(), "core");
    EXPECT_EQ(core.Frequency(), 24000);
    EXPECT_FALSE(core.IsCompressed());
    ASSERT_EQ(core.Samples().size(), 1145u);

    struct Telling {
        const char* name;
        int offset;
        int length;
    };
    // A length of -1 marks a row whose offset alone is checked.
    const Telling rows[] = {
        {"bass_A#", 0, 160000},
        {"bass_A", 320000, 160000},
        {"Engine_Four_A#2", 19200000, 20001},
        {"LineLoop_CIRCLE_A#2", 39589270, -1},
        {"PeepEmbarks_A#2", 88712684, 96000},
        {"StationAdded_A#2", 98273632, 48000},
        {"ui_checked", 104829024, 4358},
        {"ui_transition_1", 105348230, 61859},
    };
    for (const Telling& row : rows) {
        SCOPED_TRACE(row.name);
        const AudioSampleData* sample = core.GetSampleData(row.name);
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->Offset(), row.offset);
        if (row.length > 0) {
            EXPECT_EQ(sample->NativeLength(), row.length);
        }
        EXPECT_EQ(sample->Length(), sample->NativeLength()); // 24000 Hz out: no resampling
    }
    // The same position counted in values: byte offset 320000 / 2 = 160000.
    EXPECT_EQ(core.GetSampleData("bass_A")->SampleBufferOffset(), 160000);
    EXPECT_EQ(core.Samples().back()->Name(), "ui_transition_1");

    // Back to back from 0, names unique, 105,471,948 bytes in all.
    long long next = 0;
    std::map<std::string, int> seen;
    for (const auto& sample : core.Samples()) {
        EXPECT_EQ(sample->Offset(), next) << sample->Name();
        // The post-increment yields 0 the first time a name turns up and 1 on a repeat, which
        // fails.
        EXPECT_EQ(seen[sample->Name()]++, 0) << sample->Name();
        // Two bytes per value give the offset the next row must have. The last row starts at
        // 105348230 and holds 61859 values, so it ends at 105348230 + 123718 = 105471948.
        next += 2LL * sample->NativeLength();
    }
    EXPECT_EQ(next, BankBytes);
}

TEST(SampleBankTable, RowLengthsStayInTheirFamiliesRanges) {
    AudioDatabase database;
    struct Family {
        std::string prefix;
        int count;
        int shortest;
        int longest;
    };
    const Family families[] = {
        {"chordTone_", 48, 160000, 160000},     {"Engine_Scooter_", 55, 18798, 20678},
        {"Engine_SixEight_", 55, 19595, 20496}, {"Engine_TwelveSixteen_", 55, 19649, 20798},
        {"Engine_Orange_", 55, 40000, 40000},   {"Engine_Three_", 55, 20001, 20001},
        {"LineCreated_", 48, 5338, 5806},       {"LineLoop_", 480, 49998, 49999},
        {"PeepAppears_", 10, 85, 4833},         {"StationAdded_", 60, 48000, 48000},
        {"StationSpawn_", 10, 36775, 36775},    {"peep_jump_", 14, 25225, 45806},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.prefix);
        int count = 0;
        for (const auto& sample : CoreBank(database).Samples()) {
            // Searching backwards from position 0 can match only at the start of the name, so this
            // is a prefix test.
            if (sample->Name().rfind(f.prefix, 0) == 0) {
                ++count;
                EXPECT_GE(sample->NativeLength(), f.shortest) << sample->Name();
                EXPECT_LE(sample->NativeLength(), f.longest) << sample->Name();
            }
        }
        // Without the count, a prefix that matched no sample would pass, as the range checks above
        // would never run.
        EXPECT_EQ(count, f.count);
    }
}

// The bank the build made, read as the game reads it.
class SampleBankFile : public ::testing::Test {
protected:
    // Runs once for the suite. The result is kept here and asserted by each test before it touches
    // the samples.
    static void SetUpTestSuite() {
        database = std::make_unique<AudioDatabase>();
        loaded = database->LoadBanks();
    }
    static void TearDownTestSuite() { database.reset(); }

    static std::unique_ptr<AudioDatabase> database;
    static bool loaded;
};
std::unique_ptr<AudioDatabase> SampleBankFile::database;
bool SampleBankFile::loaded = false;

TEST_F(SampleBankFile, HoldsEveryRowOfTheTable) {
    ASSERT_TRUE(loaded);
    EXPECT_EQ(2LL * static_cast<long long>(database->ActiveDataBanks()[0]->UncompressedData().size()), BankBytes);
    // Every row sounds: none is left silent.
    for (const auto& sample : CoreBank(*database).Samples()) {
        std::span<const std::int16_t> values = sample->Values();
        ASSERT_EQ(static_cast<int>(values.size()), sample->Length()) << sample->Name();
        int peak = 0;
        for (std::int16_t v : values) {
            // Taken as an int because the magnitude of -32768 does not fit in 16 bits.
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
        EXPECT_GT(peak, 1000) << sample->Name();
    }
}

// A loop's last value runs on into its first as any value runs on into the next: the step and the bend at the
// joint are no larger than the largest ones inside the sample.
TEST_F(SampleBankFile, LoopsJoinWithoutAStep) {
    ASSERT_TRUE(loaded);
    int loops = 0;
    for (const ManifestRow& row : ReadManifest()) {
        if (row.kind != "loop" && row.kind != "noiseloop") {
            continue;
        }
        ++loops;
        AudioSampleData* sample = database->GetSampleData(row.name);
        ASSERT_NE(sample, nullptr) << row.name;
        std::span<const std::int16_t> x = sample->Values();
        ASSERT_GT(x.size(), 3u);
        auto at = [&x](long i) { return static_cast<double>(x[static_cast<std::size_t>(i)]); };
        long n = static_cast<long>(x.size());
        double maxStep = 0.0;
        double maxBend = 0.0;
        for (long i = 0; i + 2 < n; ++i) {
            maxStep = std::max(maxStep, std::fabs(at(i + 1) - at(i)));
            // The bend is the second difference: 10, 14, 15 has steps of 4 and 1 and a bend of |15
            // - 28 + 10| = 3.
            maxBend = std::max(maxBend, std::fabs(at(i + 2) - 2.0 * at(i + 1) + at(i)));
        }
        double jointStep = std::fabs(at(0) - at(n - 1));
        // The two bends that span the joint, this one centred on the first value and the next on
        // the last.
        double bendAfter = std::fabs(at(1) - 2.0 * at(0) + at(n - 1));
        double bendBefore = std::fabs(at(0) - 2.0 * at(n - 1) + at(n - 2));
        // One count of rounding either side.
        EXPECT_LE(jointStep, maxStep + 2.0) << row.name;
        // Rounding moves a value by up to half a count, so a bend, weighted 1, -2, 1, moves by up
        // to 2. Both sides of the comparison are rounded, hence 4.
        EXPECT_LE(std::max(bendAfter, bendBefore), maxBend + 4.0) << row.name;
    }
    // 865 loops in all. This also fails when the manifest gave no rows and the loop above checked
    // nothing.
    EXPECT_EQ(loops, 7 * 55 + 480);
}

// The mixer plays "StationAdded_C4" at middle C: 261.63 Hz, counted by its zero crossings.
class SampleBankPlayback : public PulseClockTest {
protected:
    static constexpr int Frames = 1024;
    std::vector<float> Pump() {
        std::vector<float> out(2 * Frames);
        output->Pump(out.data());
        return out;
    }
    // Frames are interleaved left, right, so the left value of frame i sits at 2i.
    static float Left(const std::vector<float>& out, int frame) { return out[static_cast<std::size_t>(frame) * 2]; }
};

TEST_F(SampleBankPlayback, StationAddedC4SoundsAtMiddleC) {
    GlobalStateGuard guard;
    AudioSystem hub;
    hub.Start(true);
    ASSERT_TRUE(hub.Database()->IsBankLoaded());
    // The default player, whichever manager made it, is the one the output mixes.
    ASSERT_NE(Tonwerk::TWKPlayer::Default(), nullptr);
    output->SetMixCallback(
        [p = Tonwerk::TWKPlayer::Default()](float* data, int frames, int channels) { p->Mix(data, frames, channels); });
    // Destroyed before the hub, on an early return from a failed assertion too, so the output
    // drops the callback while the hub still exists.
    struct Unhook {
        OfflineAudioOutput& out;
        ~Unhook() { out.SetMixCallback({}); }
    } unhook{*output};
    AudioSample* voice = AudioPlayer::PlayStatic("StationAdded_C4", true, 0.5f, -1.0, 1.0f, 1.0f, 0.0);
    ASSERT_NE(voice, nullptr);

    std::vector<float> left;
    for (int buffer = 0; buffer < 12; ++buffer) {
        std::vector<float> out = Pump();
        for (int frame = 0; frame < Frames; ++frame) {
            left.push_back(Left(out, frame));
        }
    }
    // Half a second from the first sound on.
    std::size_t start = 0;
    while (start < left.size() && std::fabs(left[start]) < 1e-4f) {
        ++start;
    }
    // Twelve buffers hold 12288 frames, so the sound must begin within the first 288 to leave
    // 12000 to measure.
    ASSERT_LT(start + 12000, left.size());
    int crossings = 0;
    bool positive = left[start + 10] > 0.0f;
    int first = -1;
    int last = -1;
    for (std::size_t i = start + 10; i < start + 12000; ++i) {
        bool now = left[i] > 0.0f;
        // Only rising crossings count, one per cycle.
        if (now != positive && now) {
            ++crossings;
            if (first < 0) {
                first = static_cast<int>(i);
            }
            last = static_cast<int>(i);
        }
        positive = now;
    }
    ASSERT_GT(crossings, 10);
    // N crossings enclose N - 1 cycles. At middle C a cycle lasts about 91.7 frames, so 130
    // crossings span about 11834 frames: 129 * 24000 / 11834 is about 261.6 Hz.
    double hz = (crossings - 1) * 24000.0 / (last - first);
    // One percent is well under a semitone, about six percent, so a neighbouring note fails.
    EXPECT_NEAR(hz, 261.6256, 261.6256 * 0.01);
    // The voice is back in the pool once it has ended and a second has passed.
    for (int frame = 0; frame < 200 && hub.PlayingSampleCount() > 0; ++frame) {
        Pump();
        hub.Update(Buffer);
    }
    EXPECT_EQ(hub.PlayingSampleCount(), 0u);
}

} // namespace
