#include "MixerTestSupport.h"

#include "audio/TWKAsyncWavWriter.h"
#include "audio/TWKAudioFile.h"
#include "audio/TWKAudioInit.h"
#include "audio/TWKException.h"
#include "audio/TWKInfo.h"
#include "audio/TWKManager.h"
#include "audio/TWKSampleBank.h"
#include "audio/TWKWavHelper.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <unistd.h>
#include <chrono>
#include <thread>
#include <vector>

using namespace Tonwerk;

namespace {

std::filesystem::path TempFolder() {
    const auto folder = std::filesystem::temp_directory_path() / ("quelmir-wav-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

void Put32(std::string& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

void Put16(std::string& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<char>(value & 0xff));
    bytes.push_back(static_cast<char>(value >> 8));
}

// A 16-bit WAV in memory: `fmtSize` 16 or 18, an optional LIST chunk before the data, `frames` frames of a ramp.
std::string MakeWav(int channels, int frames, std::uint32_t fmtSize = 16, int listSize = 0, int bits = 16,
                    std::uint32_t claimedData = 0xffffffffu) {
    std::string bytes = "RIFF";
    Put32(bytes, 0);
    bytes += "WAVEfmt ";
    Put32(bytes, fmtSize);
    Put16(bytes, 1);
    Put16(bytes, static_cast<std::uint16_t>(channels));
    Put32(bytes, 24000);
    Put32(bytes, static_cast<std::uint32_t>(24000 * channels * 2));
    Put16(bytes, static_cast<std::uint16_t>(channels * 2));
    Put16(bytes, static_cast<std::uint16_t>(bits));
    if (fmtSize == 18) {
        Put16(bytes, 0);
    }
    if (listSize > 0) {
        bytes += "LIST";
        Put32(bytes, static_cast<std::uint32_t>(listSize));
        bytes.append(static_cast<std::size_t>(listSize), 'x');
    }
    bytes += "data";
    Put32(bytes, claimedData == 0xffffffffu ? static_cast<std::uint32_t>(frames * channels * 2) : claimedData);
    for (int i = 0; i < frames * channels; ++i) {
        Put16(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(i * 7 - 1000)));
    }
    return bytes;
}

std::unique_ptr<ATWKAudioFile> OpenWav(const std::string& bytes) {
    return ATWKAudioFile::OpenAudioFileFromStream(std::make_unique<std::istringstream>(bytes), "wav");
}

// A short Ogg Vorbis stream of a sine (one or two channels), encoded in memory.
std::string MakeOgg(int channels, int frames, int rate = 24000) {
    vorbis_info info;
    vorbis_info_init(&info);
    EXPECT_EQ(vorbis_encode_init_vbr(&info, channels, rate, 0.4f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);
    std::string out;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) {
        out.append(reinterpret_cast<char*>(page.header), static_cast<std::size_t>(page.header_len));
        out.append(reinterpret_cast<char*>(page.body), static_cast<std::size_t>(page.body_len));
    }
    float** buffer = vorbis_analysis_buffer(&dsp, frames);
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            buffer[c][i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * (c + 1) * i / rate));
        }
    }
    vorbis_analysis_wrote(&dsp, frames);
    vorbis_analysis_wrote(&dsp, 0);
    bool done = false;
    while (!done && vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            while (!done && ogg_stream_pageout(&stream, &page) != 0) {
                out.append(reinterpret_cast<char*>(page.header), static_cast<std::size_t>(page.header_len));
                out.append(reinterpret_cast<char*>(page.body), static_cast<std::size_t>(page.body_len));
                done = ogg_page_eos(&page) != 0;
            }
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace

// The header's fields for 2 channels at 48000 Hz in a 1,000,044-byte file, and the id comparison's refusal.
TEST(TWKWavHelper, HeaderFieldsAndIdComparison) {
    const auto header = TWKWavHelper::GetHeader(2, 48000, 1000044);
    const auto at = [&](int i, int n) {
        std::uint32_t v = 0;
        for (int k = n - 1; k >= 0; --k) {
            v = (v << 8) | header[static_cast<std::size_t>(i + k)];
        }
        return v;
    };
    EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "RIFF");
    EXPECT_EQ(at(4, 4), 1000036u);
    EXPECT_EQ(std::string(header.begin() + 8, header.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(at(16, 4), 16u);
    EXPECT_EQ(at(20, 2), 1u);
    EXPECT_EQ(at(22, 2), 2u);
    EXPECT_EQ(at(24, 4), 48000u);
    EXPECT_EQ(at(28, 4), 192000u);
    EXPECT_EQ(at(32, 2), 4u);
    EXPECT_EQ(at(34, 2), 16u);
    EXPECT_EQ(std::string(header.begin() + 36, header.begin() + 40), "data");
    EXPECT_EQ(at(40, 4), 1000000u);
    const std::uint8_t two[2] = {1, 2}, three[3] = {1, 2, 3};
    EXPECT_THROW(TWKWavHelper::IsEqualTo(two, three), TWKException);
    EXPECT_EQ(TWKAsyncWavWriter::ToInt16(1.0f), 32767);
    EXPECT_EQ(TWKAsyncWavWriter::ToInt16(-1.0f), -32767);
    EXPECT_EQ(TWKAsyncWavWriter::ToInt16(0.5f), 16383);
    EXPECT_EQ(TWKAsyncWavWriter::ToInt16(2.0f), static_cast<std::int16_t>(65534 & 0xffff)); // wraps, as written
    EXPECT_EQ(TWKAsyncWavWriter::ToInt16(std::nanf("")), 0);
}

// The writer records what the audio thread hands it, across the ring's end, and the reader gives it back: 2.5
// buffers of stereo frames make a file of exactly that many frames after its 44-byte header.
TEST(TWKAsyncWavWriter, RecordsAndReadsBack) {
    const auto path = (TempFolder() / "take.wav").string();
    const int b = TWKInfo::AudioBufferSizePerChannel();
    const int frames = b * 5 / 2;
    std::vector<float> source(static_cast<std::size_t>(frames) * 2);
    for (std::size_t i = 0; i < source.size(); ++i) {
        source[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
    }
    {
        TWKAsyncWavWriter writer(path, 2, true);
        writer.PrepareToWrite();
        // Hand-overs of uneven lengths, so that none lines up with the ring's buffers.
        int done = 0;
        const int steps[] = {b / 3, b, b + 17};
        for (int step : steps) {
            writer.WriteStreamAsync(source, done * 2, step);
            done += step;
        }
        writer.WriteStreamAsync(source, done * 2, frames - done);
        EXPECT_THROW(writer.WriteStreamAsync(source, 0, frames + 1), TWKException);
        EXPECT_TRUE(writer.WaitUntilFinished());
        writer.WriteStreamAsync(source, 0, 10); // after the stop: ignored
    }
    EXPECT_EQ(std::filesystem::file_size(path), 44u + static_cast<std::uintmax_t>(frames) * 4u);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    auto file = ATWKAudioFile::OpenAudioFileAtPath(path);
    EXPECT_EQ(file->Channels(), 2);
    EXPECT_EQ(file->SampleRate(), TWKInfo::OutputSampleRate());
    ASSERT_EQ(file->NumFrames(), frames);
    std::vector<float> back(source.size());
    EXPECT_EQ(file->ReadNextChunk(back.data(), 0, frames), frames);
    for (std::size_t i = 0; i < source.size(); ++i) {
        ASSERT_NEAR(back[i], source[i], 1.0f / 32767.0f + 1e-6f) << i;
    }
    EXPECT_EQ(file->ReadNextChunk(back.data(), 0, 10), 0);
    std::filesystem::remove_all(TempFolder());
}

// A producer far faster than real time (an offline render hands over buffer after buffer without a pause) loses
// nothing: the file holds every frame handed in, in order, however far the producer runs ahead of the writer.
TEST(TWKAsyncWavWriter, AProducerFasterThanTheWriterLosesNoFrame) {
    const auto path = (TempFolder() / "fast.wav").string();
    const int b = TWKInfo::AudioBufferSizePerChannel();
    const int frames = b * TWKAsyncWavWriter::RingChunks * 4 + b / 2; // laps the ring four times and more
    // Every value its own: a frame written twice or out of order shows.
    auto value = [](std::size_t i) { return static_cast<float>(static_cast<int>(i % 65521) - 32760) / 32767.0f; };
    std::vector<float> source(static_cast<std::size_t>(frames) * 2);
    for (std::size_t i = 0; i < source.size(); ++i) {
        source[i] = value(i);
    }
    {
        TWKAsyncWavWriter writer(path, 2, true);
        writer.PrepareToWrite();
        for (int done = 0; done < frames; done += b) {
            writer.WriteStreamAsync(source, done * 2, std::min(b, frames - done));
        }
        EXPECT_EQ(writer.ReceivedFrames(), frames);
        EXPECT_TRUE(writer.WaitUntilFinished());
        EXPECT_EQ(writer.WrittenFrames(), frames);
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44u + source.size() * 2u);
    for (std::size_t i = 0; i < source.size(); ++i) {
        const auto bits = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[44 + 2 * i]) |
                                                     static_cast<unsigned char>(bytes[45 + 2 * i]) << 8);
        ASSERT_EQ(static_cast<std::int16_t>(bits), TWKAsyncWavWriter::ToInt16(source[i])) << "value " << i;
    }
    std::filesystem::remove_all(TempFolder());
}

// A recording that cannot be finished leaves the file that was there before.
TEST(TWKAsyncWavWriter, AFailedRecordingKeepsTheOldFile) {
    const auto folder = TempFolder();
    const auto path = (folder / "keep.wav").string();
    {
        std::ofstream old(path);
        old << "old take";
    }
    EXPECT_THROW(TWKAsyncWavWriter(path, 1, false), TWKException);
    EXPECT_THROW(TWKAsyncWavWriter((folder / "missing" / "x.wav").string(), 1, true), TWKException);
    {
        TWKAsyncWavWriter unused(path, 1, true); // made and dropped without recording
    }
    std::ifstream kept(path);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "old take");
    std::filesystem::remove_all(folder);
}

// The reader's header rules: an 18-byte format chunk and a LIST chunk before the data, the errors by their
// messages, and a data chunk that claims more than the file holds.
TEST(WavFile, HeaderCasesAndRefusals) {
    auto file = OpenWav(MakeWav(1, 100, 18, 26));
    auto* wav = dynamic_cast<WavFile*>(file.get());
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(wav->HeaderSize(), 44 + 2 + 34);
    EXPECT_EQ(file->NumFrames(), 100);
    std::vector<float> values(100);
    EXPECT_EQ(file->ReadNextChunk(values.data(), 0, 60), 60);
    EXPECT_EQ(file->ReadPosition(), 60);
    EXPECT_FLOAT_EQ(values[0], -1000.0f / 32767.0f);
    EXPECT_EQ(file->ReadNextChunk(values.data(), 60, 60), 40); // only the frames left
    EXPECT_EQ(file->ReadNextChunk(values.data(), 0, 60), 0);
    file->SetReadPosition(99);
    EXPECT_EQ(file->ReadNextChunk(values.data(), 0, 5), 1);

    std::string notRiff = MakeWav(1, 4);
    notRiff[0] = 'X';
    std::string notWave = MakeWav(1, 4);
    notWave[8] = 'X';
    std::string compressed = MakeWav(1, 4);
    compressed[20] = 3;
    const struct {
        std::string bytes;
        const char* message;
    } refused[] = {
        {notRiff, "File is not 'RIFF'"},
        {notWave, "File is not 'WAVE'"},
        {MakeWav(1, 4, 20), "Header error: fmt size is not 16 or 18."},
        {compressed, "Compressed wav files not supported."},
        {MakeWav(3, 4), "File has more channels than than set in TWKManager.MaxIOChannels"},
        {MakeWav(1, 4, 16, 0, 24), "Only 16 bit wav files are supported."},
        {"RIFF", "File is not 'RIFF'"},
    };
    for (const auto& r : refused) {
        try {
            OpenWav(r.bytes);
            ADD_FAILURE() << r.message;
        } catch (const TWKException& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
    // A data chunk that claims a gigabyte in a tiny file gives only the frames the file holds.
    auto lying = OpenWav(MakeWav(2, 10, 16, 0, 16, 0x40000000u));
    EXPECT_EQ(lying->NumFrames(), 10);
}

// Stereo on a manager limited to one channel is refused; file names are matched on their extension in lower case.
TEST(WavFile, ChannelLimitAndExtensions) {
    const auto saved = TWKInfo::Current();
    TWKInfo::SetMaxIOChannels(1);
    EXPECT_THROW(OpenWav(MakeWav(2, 4)), TWKException);
    TWKInfo::Restore(saved);

    const auto folder = TempFolder();
    {
        std::ofstream upper(folder / "sound.WAV", std::ios::binary);
        upper << MakeWav(1, 8);
    }
    EXPECT_EQ(ATWKAudioFile::OpenAudioFileAtPath((folder / "sound.WAV").string())->NumFrames(), 8);
    try {
        ATWKAudioFile::OpenAudioFileAtPath((folder / "sound.mp3").string());
        ADD_FAILURE();
    } catch (const TWKException& e) {
        EXPECT_STREQ(e.what(), "Unrecognized extension: .mp3");
    }
    EXPECT_THROW(ATWKAudioFile::OpenAudioFileAtPath((folder / "none.wav").string()), TWKException);
    EXPECT_THROW(ATWKAudioFile::OpenAudioFileFromStream(std::make_unique<std::istringstream>(""), "WAV"), TWKException);
    EXPECT_EQ(TWKPathsHelper::PathForWavFile("takes/one", PathRelativeType::Absolute, false), "takes/one.wav");
    EXPECT_EQ(TWKPathsHelper::PathForWavFile("takes/one.wav", PathRelativeType::Absolute, false), "takes/one.wav");
    std::filesystem::remove_all(folder);
}

// An Ogg Vorbis file reads to the frames it holds; a damaged one is refused cleanly.
TEST(OggFile, DecodesAndRefusesDamage) {
    const std::string ogg = MakeOgg(2, 4800);
    ASSERT_GT(ogg.size(), 200u);
    auto file = ATWKAudioFile::OpenAudioFileFromStream(std::make_unique<std::istringstream>(ogg), "ogg");
    EXPECT_EQ(file->Channels(), 2);
    EXPECT_EQ(file->SampleRate(), 24000);
    EXPECT_EQ(file->NumFrames(), 4800);
    std::vector<float> values(4800 * 2);
    EXPECT_EQ(file->ReadNextChunk(values.data(), 0, 4800), 4800);
    float peak = 0.0f;
    for (float v : values) {
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_NEAR(peak, 0.5f, 0.1f);
    EXPECT_EQ(file->ReadNextChunk(values.data(), 0, 10), 0);

    EXPECT_THROW(ATWKAudioFile::OpenAudioFileFromStream(std::make_unique<std::istringstream>("OggS garbage"), "ogg"),
                 TWKException);
    EXPECT_THROW(
        ATWKAudioFile::OpenAudioFileFromStream(std::make_unique<std::istringstream>(ogg.substr(0, 40)), "ogg"),
        TWKException);
    // Cut in the middle of the audio: refused, or read only as far as it goes; never more than it claims.
    try {
        auto cut = ATWKAudioFile::OpenAudioFileFromStream(
            std::make_unique<std::istringstream>(ogg.substr(0, ogg.size() / 2)), "ogg");
        std::vector<float> some(static_cast<std::size_t>(cut->NumFrames()) * 2 + 2);
        EXPECT_LE(cut->ReadNextChunk(some.data(), 0, cut->NumFrames()), cut->NumFrames());
    } catch (const TWKException&) {
    }
}

namespace {

// The Ogg page checksum (polynomial 0x04c11db7, no reflection), over the page with its checksum field zero.
std::uint32_t OggPageCrc(const std::string& page) {
    std::uint32_t crc = 0;
    for (unsigned char byte : page) {
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
        }
    }
    return crc;
}

// The stream with the identification header's rate replaced and its page's checksum made right again, so that
// only the rate is wrong.
std::string WithOggRate(std::string ogg, std::uint32_t rate) {
    const std::size_t id = ogg.find("\x01vorbis");
    const std::size_t pageLength = 27 + static_cast<unsigned char>(ogg[26]) + 30; // one segment: the 30-byte header
    if (id == std::string::npos || ogg.compare(0, 4, "OggS") != 0 || id + 16 > pageLength) {
        ADD_FAILURE() << "unexpected first page";
        return ogg;
    }
    for (int i = 0; i < 4; ++i) {
        ogg[id + 12 + static_cast<std::size_t>(i)] = static_cast<char>((rate >> (8 * i)) & 0xff);
    }
    std::string page = ogg.substr(0, pageLength);
    page.replace(22, 4, 4, '\0');
    const std::uint32_t crc = OggPageCrc(page);
    for (int i = 0; i < 4; ++i) {
        ogg[22 + static_cast<std::size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xff);
    }
    return ogg;
}

std::string WithWavRate(std::string wav, std::uint32_t rate) {
    for (int i = 0; i < 4; ++i) {
        wav[24 + static_cast<std::size_t>(i)] = static_cast<char>((rate >> (8 * i)) & 0xff);
    }
    return wav;
}

} // namespace

// Both readers hold a header to the same rule: a stream at 0 Hz cannot be played and is refused, whichever its
// format; the lowest rate is taken by both.
TEST(ATWKAudioFile, ZeroSampleRateIsRefusedByEveryReader) {
    const std::string ogg = MakeOgg(1, 2400);
    ASSERT_EQ(ATWKAudioFile::OpenAudioFileFromStream(std::make_unique<std::istringstream>(WithOggRate(ogg, 24000)),
                                                     "ogg")
                  ->SampleRate(),
              24000); // the patch alone leaves a readable stream
    const struct {
        const char* format;
        std::string bytes;
        bool refused;
    } cases[] = {
        {"wav", WithWavRate(MakeWav(1, 8), 0), true},
        {"ogg", WithOggRate(ogg, 0), true},
        {"wav", WithWavRate(MakeWav(1, 8), 1), false},
        {"ogg", WithOggRate(ogg, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.refused ? " at 0 Hz" : " at 1 Hz"));
        try {
            auto file = ATWKAudioFile::OpenAudioFileFromStream(std::make_unique<std::istringstream>(c.bytes), c.format);
            EXPECT_FALSE(c.refused);
            EXPECT_EQ(file->SampleRate(), 1);
        } catch (const TWKException& e) {
            EXPECT_TRUE(c.refused) << e.what();
        }
    }
}

// Loading a whole file gives one view per channel, each holding its channel's values.
TEST(TWKAudioLoader, LoadSyncSplitsChannels) {
    auto file = OpenWav(MakeWav(2, 300));
    auto views = TWKAudioLoader::LoadSync(*file, TWKDataAllocationMode::Unmanaged);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]->Count(), 300);
    EXPECT_FLOAT_EQ((*views[0])[1], (2 * 7 - 1000) / 32767.0f);
    EXPECT_FLOAT_EQ((*views[1])[1], (3 * 7 - 1000) / 32767.0f);
    EXPECT_FLOAT_EQ((*views[1])[299], (599 * 7 - 1000) / 32767.0f);
    for (TWKData* view : views) {
        view->Release();
    }
    // Without an audio manager there is no allocator to serve managed views: nothing is loaded.
    if (!TWKManager::UniqueInstance()) {
        EXPECT_TRUE(TWKAudioLoader::LoadSync(*file, TWKDataAllocationMode::Managed).empty());
    }
}

namespace {

// Runs the shared loader's main-thread step until it is idle (the worker is quick on these small files).
void RunLoader() {
    for (int i = 0; i < 2000 && !TWKAudioLoader::SharedInstance().IsIdle(); ++i) {
        TWKAudioLoader::SharedInstance().Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

// A folder loads in the background into a bank, one file after the other, with progress on the main thread; a
// stereo file forced to mono gives one view of left plus right.
TEST(TWKAudioLoader, LoadsAFolderIntoABankInTheBackground) {
    const auto folder = TempFolder() / "bank";
    std::filesystem::create_directories(folder);
    {
        std::ofstream(folder / "a.wav", std::ios::binary) << MakeWav(1, 40000);
        std::ofstream(folder / "b.wav", std::ios::binary) << MakeWav(2, 100);
        std::ofstream(folder / "notes.txt") << "not audio";
    }
    TWKSampleBank bank({}, false);
    bank.SetAllocationMode(TWKDataAllocationMode::Unmanaged);
    std::vector<std::string> progressed;
    int completed = 0;
    auto operation = TWKAudioLoader::SharedInstance().LoadFolderToSampleBank(
        folder.string(), PathRelativeType::Absolute, bank, TWKDataAllocationMode::Unmanaged,
        [&completed](ATWKLoadingOperation& done) {
            EXPECT_EQ(done.Status(), LoadOperationStatus::Done);
            ++completed;
        },
        false);
    ASSERT_NE(operation, nullptr);
    RunLoader();
    EXPECT_EQ(completed, 1);
    ASSERT_TRUE(bank.ContainsSampleNamed("a"));
    EXPECT_EQ(bank.GetAudioData("a").Count(), 40000);
    EXPECT_TRUE(bank.ContainsSampleNamed("b_0"));
    EXPECT_TRUE(bank.ContainsSampleNamed("b_1"));
    EXPECT_FALSE(bank.ContainsSampleNamed("notes"));
    bank.UnloadAll();

    TWKSampleBank mono({}, false);
    auto monoOperation = TWKAudioLoader::SharedInstance().NewOperation(
        1, TWKDataAllocationMode::Unmanaged,
        [&mono](const std::vector<TWKData*>& views, const std::string& name) { mono.AddLoadedFile(views, name); }, true);
    monoOperation->OnFileLoadProgress = [&progressed](float, const std::string& name) { progressed.push_back(name); };
    EXPECT_TRUE(monoOperation->AddFile((folder / "b.wav").string(), PathRelativeType::Absolute));
    EXPECT_FALSE(monoOperation->AddFile((folder / "notes.txt").string(), PathRelativeType::Absolute));
    EXPECT_FALSE(monoOperation->AddFile((folder / "gone.wav").string(), PathRelativeType::Absolute));
    TWKAudioLoader::SharedInstance().EnqueueOperation(monoOperation);
    EXPECT_FALSE(monoOperation->AddFile((folder / "a.wav").string(), PathRelativeType::Absolute)); // started
    RunLoader();
    ASSERT_TRUE(mono.ContainsSampleNamed("b"));
    EXPECT_FLOAT_EQ(mono.GetAudioData("b")[1], ((2 * 7 - 1000) + (3 * 7 - 1000)) / 32767.0f);
    EXPECT_FALSE(progressed.empty());
    mono.UnloadAll();

    EXPECT_THROW(TWKAudioLoader::SharedInstance().LoadFolderToSampleBank((folder / "none").string(),
                                                                         PathRelativeType::Absolute, mono,
                                                                         TWKDataAllocationMode::Unmanaged, {}, false),
                 TWKException);
    std::filesystem::remove_all(TempFolder());
}

// A file that cannot be opened fails the operation and the files after it are not loaded.
TEST(TWKAudioLoader, AFileThatCannotBeOpenedFailsTheOperation) {
    const auto folder = TempFolder() / "broken";
    std::filesystem::create_directories(folder);
    {
        std::ofstream(folder / "1-bad.wav", std::ios::binary) << "RIFF, but nothing more";
        std::ofstream(folder / "2-good.wav", std::ios::binary) << MakeWav(1, 10);
    }
    TWKSampleBank bank({}, false);
    LoadOperationStatus status = LoadOperationStatus::Configuring;
    LoadOperationFailReason reason = LoadOperationFailReason::Unknown;
    TWKAudioLoader::SharedInstance().LoadFolderToSampleBank(
        folder.string(), PathRelativeType::Absolute, bank, TWKDataAllocationMode::Unmanaged,
        [&](ATWKLoadingOperation& done) {
            status = done.Status();
            reason = done.FailReason();
        },
        false);
    RunLoader();
    EXPECT_EQ(status, LoadOperationStatus::Failed);
    EXPECT_EQ(reason, LoadOperationFailReason::CannotOpenFile);
    EXPECT_FALSE(bank.ContainsSampleNamed("2-good"));
    std::filesystem::remove_all(TempFolder());
}

namespace {

struct Clip final : IEngineAudioClip {
    int Samples() const override { return 4; }
    int Channels() const override { return 2; }
    const std::string& Name() const override { return name; }
    bool GetData(std::span<float> target) const override {
        for (std::size_t i = 0; i < target.size() && i < values.size(); ++i) {
            target[i] = values[i];
        }
        return true;
    }
    std::string name = "clip";
    std::vector<float> values = {0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f, 0.4f, -0.4f};
};

} // namespace

// An engine clip's channels come apart into views of their own.
TEST(TWKAudioClipExtensions, ExtractsChannels) {
    const Clip clip;
    auto views = TWKAudioClipExtensions::ExtractChannels(clip, TWKDataAllocationMode::Unmanaged);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_FLOAT_EQ((*views[0])[3], 0.4f);
    EXPECT_FLOAT_EQ((*views[1])[3], -0.4f);
    TWKData* first = TWKAudioClipExtensions::ToTWKData(clip, TWKDataAllocationMode::Unmanaged);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Count(), 4);
    EXPECT_FLOAT_EQ((*first)[1], -0.1f); // the clip's first values, interleaved as they come
    first->Release();
    for (TWKData* view : views) {
        view->Release();
    }
}

namespace {

struct FakePlatform final : ITWKAudioInitPlatform {
    std::string PlatformId() const override { return "Android"; }
    void RequestMicrophone(std::function<void(bool)> answer) override { pending = std::move(answer); }
    bool LoadScene(int level) override {
        loaded.push_back(level);
        return true;
    }
    std::function<void(bool)> pending;
    std::vector<int> loaded;
};

} // namespace

// One start-up component per process; the scene loads at once, or once the microphone is granted, and never when
// it is refused. The engine's own platform has neither and says so rather than pretending.
TEST(TWKAudioInit, AsksForTheMicrophoneThenLoadsTheScene) {
    auto platform = std::make_shared<FakePlatform>();
    {
        TWKAudioInit first(platform, {{"Android", TWKInfo::OutputSampleRate()}}, 2, true);
        TWKAudioInit second(platform);
        EXPECT_TRUE(second.IsInert());
        EXPECT_EQ(TWKAudioInit::Instance(), &first);
        first.Start();
        EXPECT_TRUE(platform->loaded.empty());
        platform->pending(true);
        EXPECT_EQ(platform->loaded, std::vector<int>{2});
    }
    EXPECT_EQ(TWKAudioInit::Instance(), nullptr);
    {
        TWKAudioInit refused(platform, {}, 3, true);
        refused.Start();
        platform->pending(false);
        EXPECT_EQ(platform->loaded, std::vector<int>{2});
    }
    TWKAudioInit own;
    own.Start();
    EXPECT_FALSE(own.SceneLoaded());
}
