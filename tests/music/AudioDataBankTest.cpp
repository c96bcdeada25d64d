// A sample bank read from its resource (only a file that holds exactly its table's bytes, never a compressed
// one) and the DSP time each sample was last used at, on the offline audio clock pumped by hand.

#include "music/AudioDataBank.h"

#include "TestSupport.h"
#include "audio/PulseTestSupport.h"
#include "audio/TWKData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class AudioDataBankTest : public PulseClockTest {
protected:
    void SetUp() override {
        PulseClockTest::SetUp();
        savedRoot = Engine::Get().GetResources().Root();
        folder =
            std::filesystem::temp_directory_path() / ("quelmir-bank-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder / "Sounds" / "24000");
        Engine::Get().GetResources().SetRoot(folder.string());
    }
    void TearDown() override {
        Engine::Get().GetResources().SetRoot(savedRoot);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        PulseClockTest::TearDown();
    }

    // The bank file of id "t" (none when `bytes` is null).
    void WriteBank(const std::vector<unsigned char>* bytes) {
        const std::filesystem::path file = folder / "Sounds" / "24000" / "t.raw.bytes";
        std::error_code ec;
        std::filesystem::remove(file, ec);
        if (bytes) {
            std::ofstream out(file, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        }
    }

    LogCapture log;
    std::filesystem::path folder;

private:
    std::string savedRoot;
};

// Two samples of 3 and 2 values: 10 bytes.
void AddTable(AudioDataBank& bank) {
    bank.AddSampleData("a", 0, 3);
    bank.AddSampleData("b", 6, 2);
}

TEST_F(AudioDataBankTest, ReadsOnlyAFileThatHoldsExactlyItsTable) {
    const std::vector<unsigned char> exact = {1, 0, 2, 0, 0xFF, 0x7F, 0x00, 0x80, 0x34, 0x12};
    {
        WriteBank(&exact);
        AudioDataBank bank("t", 24000, false);
        AddTable(bank);
        EXPECT_EQ(bank.TableBytes(), 10);
        ASSERT_TRUE(bank.Load());
        EXPECT_TRUE(log->Contains("sound path\xEF\xBC\x9ASounds/24000/t.raw.bytes"));
        // Little-endian 16-bit values, each sample a window onto the one array.
        const std::vector<std::int16_t> a(bank.GetSampleData("a")->Values().begin(),
                                          bank.GetSampleData("a")->Values().end());
        const std::vector<std::int16_t> b(bank.GetSampleData("b")->Values().begin(),
                                          bank.GetSampleData("b")->Values().end());
        EXPECT_EQ(a, (std::vector<std::int16_t>{1, 2, 32767}));
        EXPECT_EQ(b, (std::vector<std::int16_t>{-32768, 0x1234}));
        EXPECT_EQ(bank.UncompressedData().data() + 3, bank.GetSampleData("b")->Values().data());
        // The file itself, mapped read-only, not a copy; data set in memory replaces the mapping.
        EXPECT_TRUE(bank.IsMapped());
        bank.SetUncompressedData({7, 8});
        EXPECT_FALSE(bank.IsMapped());
        EXPECT_EQ(std::vector<std::int16_t>(bank.UncompressedData().begin(), bank.UncompressedData().end()),
                  (std::vector<std::int16_t>{7, 8}));
    }

    const std::vector<unsigned char> shorter(exact.begin(), exact.end() - 1);
    std::vector<unsigned char> longer = exact;
    longer.insert(longer.end(), {0, 0});
    const std::vector<unsigned char> empty;
    const struct {
        const char* name;
        const std::vector<unsigned char>* bytes;
        const char* line; // besides the closing failure line
    } refused[] = {
        {"missing", nullptr, nullptr},
        {"empty", &empty, nullptr},
        {"short", &shorter,
         "AudioBank: 'Sounds/24000/t.raw.bytes' holds 9 bytes where its table needs 10; it is not "
         "loaded."},
        {"padded", &longer,
         "AudioBank: 'Sounds/24000/t.raw.bytes' holds 12 bytes where its table needs 10; it is not "
         "loaded."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        log->Clear();
        WriteBank(c.bytes);
        AudioDataBank bank("t", 24000, false);
        AddTable(bank);
        EXPECT_FALSE(bank.Load());
        EXPECT_FALSE(bank.IsLoaded());
        EXPECT_TRUE(bank.UncompressedData().empty());
        EXPECT_TRUE(bank.GetSampleData("b")->Values().empty());
        if (c.line) {
            EXPECT_TRUE(log->Contains(c.line)) << c.line;
        }
        EXPECT_TRUE(log->Contains("AudioBank: Failed to load audio data from 'Sounds/24000/t.raw.bytes'."));
    }

    // A table that ends on an odd byte (a row at an odd offset) meets a file of as many bytes: no whole values.
    {
        log->Clear();
        const std::vector<unsigned char> five(exact.begin(), exact.begin() + 5);
        WriteBank(&five);
        AudioDataBank bank("t", 24000, false);
        bank.AddSampleData("a", 0, 2);
        bank.AddSampleData("b", 1, 2);
        EXPECT_EQ(bank.TableBytes(), 5);
        EXPECT_FALSE(bank.Load());
        EXPECT_TRUE(bank.UncompressedData().empty());
        EXPECT_TRUE(log->Contains("AudioBank: 'Sounds/24000/t.raw.bytes' holds an odd 5 bytes, no whole 16-bit "
                                  "samples; it is not loaded."));
    }

    // A bank without a table takes any whole number of 16-bit values.
    for (std::size_t size : {std::size_t{9}, std::size_t{10}}) {
        log->Clear();
        const std::vector<unsigned char> bytes(exact.begin(), exact.begin() + static_cast<std::ptrdiff_t>(size));
        WriteBank(&bytes);
        AudioDataBank bank("t", 24000, false);
        EXPECT_EQ(bank.Load(), size == 10) << size;
        EXPECT_EQ(bank.UncompressedData().size(), size == 10 ? 5u : 0u);
        EXPECT_EQ(log->Contains("AudioBank: 'Sounds/24000/t.raw.bytes' holds an odd 9 bytes, no whole 16-bit "
                                "samples; it is not loaded."),
                  size == 9);
    }
}

// Every access to a sample's buffer, from the main thread or from a voice's view as the mixer reads it, stamps
// the DSP time of that access.
TEST_F(AudioDataBankTest, RawSamplesAreStampedWithTheDspTimeOfEachUse) {
    AudioDataBank bank("t", 24000, false);
    AddTable(bank);
    bank.SetUncompressedData({1, 2, 3, 4, 5});
    AudioSampleData& a = *bank.GetSampleData("a");
    EXPECT_EQ(a.LastUseTime(), -1.0);

    PumpTo(2.0);
    EXPECT_EQ(a.Values().size(), 3u);
    EXPECT_DOUBLE_EQ(a.LastUseTime(), Now());
    EXPECT_GE(Now(), 2.0);

    PumpTo(5.0);
    Tonwerk::TWKData* view = a.AudioData();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ParentArray16().size(), 5u);
    EXPECT_DOUBLE_EQ(a.LastUseTime(), Now());
    EXPECT_EQ(bank.GetSampleData("b")->LastUseTime(), -1.0); // never used

}

// No decoder exists for compressed banks: one declared compressed is refused at its load, even with a file in
// place, and its samples hold nothing for a voice to read.
TEST_F(AudioDataBankTest, ACompressedBankIsRefusedUntilADecoderExists) {
    AudioDataBank bank("t", 24000, true);
    AddTable(bank);
    {
        std::ofstream out(folder / "Sounds" / "24000" / "t.flac.bytes", std::ios::binary);
        out << "fLaC and some frames";
    }
    EXPECT_FALSE(bank.Load());
    EXPECT_FALSE(bank.IsLoaded());
    EXPECT_TRUE(log->Contains("AudioBank: 'Sounds/24000/t.flac.bytes' is compressed and no decoder exists for it; "
                              "it is not loaded."));
    EXPECT_TRUE(bank.GetSampleData("a")->Values().empty());
}

} // namespace
