#include "MixerTestSupport.h"

#include "audio/ATWKPanInfo.h"
#include "audio/AllocationCounter.h"
#include "audio/TWKFiltersHandler.h"
#include "audio/TWKGainFilter.h"

#include <atomic>
#include <thread>

using namespace Tonwerk;

namespace {
const float LeftOnly[2] = {1.0f, 0.0f};
} // namespace

// The master gain stage's controls, as an editing interface reaches them by name, change what the mixer plays
// from its next buffer on.
TEST_F(MixerTest, GainFilterPropertiesReadAndSetTheMasterStage) {
    auto* gain = dynamic_cast<TWKGainFilter*>(player->FiltersHandler().GetFilterAtSlot(999));
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->ControlInterfaceType().Name, "ITWKGainFilter");
    auto properties = gain->GetFilterProperties();
    ASSERT_EQ(properties.size(), 3u);
    const struct {
        const char* label;
        bool isGroupToggle;
        bool state;
        float value;
    } expected[] = {
        {"Gain: 1.00", false, false, 1.0f}, {"Clip", true, true, 0.0f}, {"Threshold: 1.00", false, false, 1.0f}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(properties[i].LabelString, expected[i].label) << i;
        EXPECT_EQ(properties[i].IsGroupToggle, expected[i].isGroupToggle) << i;
        EXPECT_EQ(properties[i].GroupToggleState, expected[i].state) << i;
        EXPECT_EQ(properties[i].CurrentValue, expected[i].value) << i;
        EXPECT_FALSE(properties[i].Range.has_value()) << i;
        EXPECT_EQ(properties[i].Filter, gain) << i;
    }

    TestSamples& loud = Make(20 * Frames, [](int) { return 1.5f; });
    TWKFixedPanInfo pan(LeftOnly);
    player->PlayData(loud.get(), &pan, 1.0f);
    EXPECT_FLOAT_EQ(Left(Pump(), 10), 1.0f); // clipped at the threshold

    properties[2].SetValue(0.25f);
    EXPECT_EQ(properties[2].LabelString, "Threshold: 0.25");
    EXPECT_FLOAT_EQ(Left(Pump(), 10), 0.25f);

    properties[1].SetToggleValue(false);
    properties[0].SetValue(0.5f);
    EXPECT_EQ(properties[0].LabelString, "Gain: 0.50");
    EXPECT_FALSE(gain->Clip());
    EXPECT_FLOAT_EQ(Left(Pump(), 10), 0.75f);
    EXPECT_EQ(gain->GetFilterProperties()[0].CurrentValue, 0.5f);
    player->ClearPlayingSamples();
    Pump();
}

// The audio thread waits for the chain's lock: the main thread never allocates while holding it, however long the
// chain grows. At each allocation made while adding filters, an audio-side thread runs the chain; had the main
// thread held the lock, that thread would have had to wait.
TEST(TWKFiltersHandler, GrowingTheChainNeverAllocatesUnderTheAudioThreadsLock) {
    TWKFiltersHandler handler(1);
    struct Probe {
        TWKFiltersHandler* handler;
        std::atomic<int> asked{0};
        std::atomic<int> done{0};
        std::atomic<bool> quit{false};
        int heldWhileAllocating = 0;
    } probe{&handler};
    std::thread audio([&probe] {
        float data[8] = {};
        int seen = 0;
        while (!probe.quit.load()) {
            const int asked = probe.asked.load();
            if (asked > seen) {
                probe.handler->ApplyFilters(data, 0, 8, false);
                seen = asked;
                probe.done.store(seen);
            } else {
                std::this_thread::yield();
            }
        }
    });
    {
        OnAllocation hook(
            [](void* context) {
                auto& p = *static_cast<Probe*>(context);
                const long long waits = TWKPlayer::AudioThreadLockWaits();
                const int asked = p.asked.fetch_add(1) + 1;
                while (p.done.load() < asked && TWKPlayer::AudioThreadLockWaits() == waits) {
                    std::this_thread::yield();
                }
                if (p.done.load() < asked) {
                    ++p.heldWhileAllocating;
                }
            },
            &probe);
        for (int slot = 0; slot < 40; ++slot) {
            EXPECT_NE(handler.AddFilter<TWKGainFilter>(slot), nullptr);
        }
    }
    probe.quit.store(true);
    audio.join();
    EXPECT_EQ(probe.heldWhileAllocating, 0);
    EXPECT_EQ(handler.Slots().size(), 40u);
    EXPECT_EQ(handler.Slots().back(), 39);
}
