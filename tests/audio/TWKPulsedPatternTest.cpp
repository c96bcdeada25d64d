#include "MixerTestSupport.h"

#include "audio/MasterPulseModule.h"
#include "audio/TWKEnvelope.h"
#include "audio/TWKPulsedPattern.h"
#include "audio/TWKSampleBank.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tonwerk;

namespace {

struct FakePulse final : ITWKPulseInfo {
    int step = 0;
    double time = 1.0;
    double PulseDspTime() const override { return time; }
    double PulseDuration() const override { return 0.5; }
    int StepIndex() const override { return step; }
    int NbOfSteps() const override { return 12; }
    bool PulseDidChange() const override { return false; }
    ITWKPulseSender* PulseSender() const override { return nullptr; }
};

class PatternTest : public MixerTest {
protected:
    void SetUp() override {
        MixerTest::SetUp();
        pulse = PulseModule::Add<MasterPulseModule>("pattern", std::vector<bool>(12, true));
        for (int i = 0; i < 5; ++i) {
            sources.push_back(std::make_unique<TestSamples>(3000, [](int) { return 0.25f; }));
            bank.AddSample(sources.back()->get(), "s" + std::to_string(i));
        }
    }
    void TearDown() override {
        player->ClearPlayingSamples();
        Pump();
        MixerTest::TearDown();
    }

    // The entries played for each of `steps`, as the pattern announces them.
    std::vector<std::vector<int>> Play(PulsedPatternModule& pattern, const std::vector<int>& steps) {
        std::vector<std::vector<int>> played;
        pattern.onPatternWillPlay.push_back([&played](PatternSample&, int index, double) { played.back().push_back(index); });
        FakePulse info;
        for (int step : steps) {
            played.emplace_back();
            info.step = step;
            pattern.OnPulse(info);
        }
        pattern.onPatternWillPlay.clear();
        return played;
    }

    std::unique_ptr<MasterPulseModule> pulse;
    std::vector<std::unique_ptr<TestSamples>> sources;
    TWKActiveSampleBank bank;
};

} // namespace

// A pattern with no entries is not subscribed; the first entry subscribes it and removing the last unsubscribes.
TEST_F(PatternTest, SubscribesWithItsFirstEntry) {
    PulsedPatternModule pattern(pulse.get(), player);
    pattern.SetSampleBank(&bank);
    EXPECT_FALSE(pattern.IsSubscribedToPulse());
    pattern.AddSample("s0");
    EXPECT_TRUE(pattern.IsSubscribedToPulse());
    pattern.RemoveSampleAt(0);
    EXPECT_FALSE(pattern.IsSubscribedToPulse());
    EXPECT_THROW(pattern.RemoveSampleAt(0), std::out_of_range);
}

// The playing orders: by step modulo the entries, in sequence (a bypassed pulse does not advance it), all together.
TEST_F(PatternTest, PlayingOrders) {
    PulsedPatternModule pattern(pulse.get(), player);
    pattern.SetSampleBank(&bank);
    for (int i = 0; i < 5; ++i) {
        pattern.AddSample("s" + std::to_string(i));
    }
    pattern.SamplesOrdering = ATWKPulsedPattern::PlayingOrder::MapToPulseIndex;
    EXPECT_EQ(Play(pattern, {0, 6, 11, 3}), (std::vector<std::vector<int>>{{0}, {1}, {1}, {3}}));

    PulsedPatternModule sequence(pulse.get(), player);
    sequence.SetSampleBank(&bank);
    for (int i = 0; i < 3; ++i) {
        sequence.AddSample("s" + std::to_string(i));
    }
    sequence.SamplesOrdering = ATWKPulsedPattern::PlayingOrder::Sequential;
    EXPECT_EQ(Play(sequence, {5, 5, 5, 5}), (std::vector<std::vector<int>>{{0}, {1}, {2}, {0}}));
    sequence.RandomBypass = true;
    sequence.RandomBypassChance = 1.0f;
    EXPECT_EQ(Play(sequence, {1, 2}), (std::vector<std::vector<int>>{{}, {}}));
    sequence.RandomBypassChance = 0.0f;
    EXPECT_EQ(Play(sequence, {1}), (std::vector<std::vector<int>>{{1}}));

    sequence.SamplesOrdering = ATWKPulsedPattern::PlayingOrder::Together;
    EXPECT_EQ(Play(sequence, {4}), (std::vector<std::vector<int>>{{0, 1, 2}}));

    sequence.SubscribedSteps()[7] = false; // a step the pattern does not follow
    EXPECT_EQ(Play(sequence, {7}), (std::vector<std::vector<int>>{{}}));
}

// Semitones set the pitch; with an envelope module each entry plays one processed copy, made at its first play
// and made again after its pitch changes. Without the bank loaded nothing plays.
TEST_F(PatternTest, EntriesPlayProcessedCopies) {
    PatternSample entry("s0", 1.0f, 0);
    EXPECT_EQ(entry.Pitch(), 1.0f);
    entry.SetSemiTones(12.0f);
    EXPECT_FLOAT_EQ(entry.Pitch(), 2.0f);

    PulsedPatternModule pattern(pulse.get(), player);
    EnvelopeModule envelope;
    pattern.SetEnvelope(&envelope);
    EXPECT_TRUE(Play(pattern, {0}).front().empty()); // no bank yet
    pattern.SetSampleBank(&bank);
    pattern.AddSample("s2");
    Play(pattern, {0});
    ITWKProcessedSample* copy = pattern.Samples()[0]->ProcessedSample();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->RetainCount(), 1);
    Play(pattern, {1});
    EXPECT_EQ(pattern.Samples()[0]->ProcessedSample(), copy);
    pattern.Samples()[0]->SetSemiTones(12.0f);
    EXPECT_EQ(pattern.Samples()[0]->ProcessedSample(), nullptr);
    Play(pattern, {2});
    EXPECT_NE(pattern.Samples()[0]->ProcessedSample(), nullptr);
}
