#include "ManagerTestSupport.h"
#include "MixerTestSupport.h"

#include "TestSupport.h"
#include "audio/ATWKPanInfo.h"
#include "audio/TWKAudioFile.h"
#include "audio/TWKManager.h"
#include "audio/TWKTrack.h"

#include <sstream>
#include <thread>

using namespace Tonwerk;

namespace {
const float LeftOnly[2] = {1.0f, 0.0f};
} // namespace

TEST_F(ManagerTest, StartFixesTheOutputFactsAndMixesThroughItsDefaultPlayer) {
    for (int i = 0; i < 3; ++i) {
        Pump();
    }
    auto manager = Start("TWKManager");
    ASSERT_TRUE(manager->IsActive());
    EXPECT_EQ(TWKManager::UniqueInstance(), manager.get());
    EXPECT_EQ(TWKInfo::NbOfChannels(), 2);
    EXPECT_EQ(TWKInfo::AudioBufferSizePerChannel(), 1024);
    EXPECT_DOUBLE_EQ(TWKInfo::AudioBufferDuration(), 1024.0 / 24000.0);
    EXPECT_DOUBLE_EQ(TWKInfo::SyncDspTime(), 3 * 1024.0 / 24000.0);
    EXPECT_DOUBLE_EQ(TWKInfo::PulseLatency(), 0.1);
    ASSERT_NE(TWKManager::DefaultPlayer(), nullptr);
    EXPECT_EQ(TWKManager::DefaultPlayer()->NbOfTracks(), 1);
    ASSERT_NE(TWKManager::DefaultDataAllocator(), nullptr);
    EXPECT_EQ(TWKManager::DefaultDataAllocator()->GetFixedDebugInfo().size(), 1u); // the processing buffer

    TWKData* chunk = FilledChunk(3000, 0.5f);
    ASSERT_NE(chunk, nullptr);
    TWKFixedPanInfo pan(LeftOnly);
    TWKManager::DefaultPlayer()->PlayData(chunk, &pan, 0.5f);
    auto out = Pump();
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_EQ(out[1], 0.0f);
    chunk->Release();

    // A scene load moves the reference of automatic pulse starts on.
    Pump();
    Pump();
    manager->HandleSceneLoaded();
    EXPECT_DOUBLE_EQ(TWKInfo::SyncDspTime(), 6 * 1024.0 / 24000.0);

    manager.reset();
    EXPECT_EQ(TWKManager::UniqueInstance(), nullptr);
    EXPECT_EQ(TWKManager::DefaultPlayer(), nullptr);
    EXPECT_EQ(TWKManager::DefaultDataAllocator(), nullptr);
    EXPECT_EQ(TWKManager::GetDataContainer(10), nullptr);
    for (float v : Pump()) {
        ASSERT_EQ(v, 0.0f); // the mixer left the output
    }
}

// Filters that time their tails read the mixing clock inside a mix: it is the clock of the output being mixed,
// whichever thread mixes it (the audio thread's, not the manager's), and the manager's outside a mix.
TEST_F(ManagerTest, TheMixingClockInsideAMixIsTheMixedOutputsOnAnyThread) {
    for (int i = 0; i < 3; ++i) {
        Pump();
    }
    auto manager = Start("TWKManager");
    struct Recorder : ITWKMixCallback {
        bool PlayerWillMixSample(TWKBufferedSample&, int, std::span<float>) override {
            seen = TWKManager::MixingDspTime();
            return true;
        }
        double seen = -1.0;
    } recorder;
    TWKData* chunk = FilledChunk(3000, 0.5f);
    ASSERT_NE(chunk, nullptr);
    TWKFixedPanInfo pan(LeftOnly);
    TWKManager::DefaultPlayer()->PlayData(chunk, &pan, 0.5f, &recorder);
    std::thread([this] { Pump(); }).join();
    const double buffer = 1024.0 / 24000.0;
    EXPECT_GE(recorder.seen, 3 * buffer - 1e-9);
    EXPECT_LE(recorder.seen, 4 * buffer + 1e-9);
    EXPECT_DOUBLE_EQ(TWKManager::MixingDspTime(), output->MixingDspTime());
    chunk->Release();
}

// Only one manager is in charge at a time: a second one says which is, and neither its start nor its destruction
// touches the first one's player, allocator or output.
TEST_F(ManagerTest, SecondManagerIsRefusedAndLeavesTheFirstInCharge) {
    auto first = Start("Audio Root");
    TWKPlayer* player = TWKManager::DefaultPlayer().get();
    TWKDataAllocator* allocator = TWKManager::DefaultDataAllocator();
    const double sync = TWKInfo::SyncDspTime();
    Pump();
    {
        LogCapture log;
        auto second = Start("Second Root");
        EXPECT_FALSE(second->IsActive());
        EXPECT_TRUE(log->Contains("Only one TWKManager may exist per scene! Manager found on go: Audio Root"));
        EXPECT_EQ(TWKManager::UniqueInstance(), first.get());
        EXPECT_EQ(TWKManager::DefaultPlayer().get(), player);
        second->HandleSceneLoaded(); // a refused manager does nothing
        EXPECT_DOUBLE_EQ(TWKInfo::SyncDspTime(), sync);
    }
    EXPECT_EQ(TWKManager::UniqueInstance(), first.get());
    EXPECT_EQ(TWKManager::DefaultPlayer().get(), player);
    EXPECT_EQ(TWKManager::DefaultDataAllocator(), allocator);

    TWKData* chunk = FilledChunk(2000, 0.75f);
    ASSERT_NE(chunk, nullptr);
    TWKFixedPanInfo pan(LeftOnly);
    player->PlayData(chunk, &pan, 1.0f);
    EXPECT_FLOAT_EQ(Pump()[2 * 100], 0.75f); // the first manager's player still mixes for the output
    chunk->Release();
    Pump();

    // Once the first has gone, a new manager takes charge with the facts the process already has.
    first.reset();
    auto next = Start("Next Root");
    EXPECT_TRUE(next->IsActive());
    EXPECT_NE(TWKManager::DefaultPlayer(), nullptr);
    EXPECT_DOUBLE_EQ(TWKInfo::SyncDspTime(), 3 * 1024.0 / 24000.0);
}

// A whole-file load the manager's allocator cannot serve returns nothing and leaves no chunk allocated; one it can
// serve gives managed views of the file's channels.
TEST_F(ManagerTest, LoadSyncGivesEverythingBackWhenTheAllocatorCannotServe) {
    auto manager = Start("loader");
    TWKDataAllocator* allocator = TWKManager::DefaultDataAllocator();
    ASSERT_NE(allocator, nullptr);
    const int largest = allocator->LargestFreeChunkSize();
    const auto wavOf = [](int frames) {
        std::string bytes("RIFF\0\0\0\0WAVEfmt ", 16);
        const auto put = [&bytes](std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i) {
                bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
            }
        };
        put(16, 4);
        put(1, 2);
        put(2, 2);
        put(24000, 4);
        put(96000, 4);
        put(4, 2);
        put(16, 2);
        bytes += "data";
        put(static_cast<std::uint32_t>(frames * 4), 4);
        bytes.append(static_cast<std::size_t>(frames) * 4, '\x01');
        return bytes;
    };
    // Each channel alone fits; both together do not.
    auto tooLarge = ATWKAudioFile::OpenAudioFileFromStream(
        std::make_unique<std::istringstream>(wavOf(largest * 3 / 4)), "wav");
    EXPECT_TRUE(TWKAudioLoader::LoadSync(*tooLarge, TWKDataAllocationMode::Managed).empty());
    EXPECT_EQ(allocator->LargestFreeChunkSize(), largest);

    auto fits = ATWKAudioFile::OpenAudioFileFromStream(std::make_unique<std::istringstream>(wavOf(100)), "wav");
    auto views = TWKAudioLoader::LoadSync(*fits, TWKDataAllocationMode::Managed);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]->Count(), 100);
    for (TWKData* view : views) {
        view->Release();
    }
}
