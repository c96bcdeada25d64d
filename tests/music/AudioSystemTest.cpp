#include "music/AudioSystem.h"
#include "TestSupport.h"
#include "audio/AllocationCounter.h"
#include "audio/PulseTestSupport.h"
#include "simulation/AudioSync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

namespace {

constexpr double Hour = 0.8333333333333334;
constexpr double FakeHour = static_cast<double>(0.8333333f);

struct PulseSignal {
    double time;
    int index;
    int count;
    double hubTimeWhenRaised;
};

// A hub of its own over the offline clock, with a resource root that has (or lacks) the sample bank.
class AudioSystemTest : public PulseClockTest {
protected:
    void SetUp() override {
        PulseClockTest::SetUp();
        savedRoot = Engine::Get().GetResources().Root();
        folder =
            std::filesystem::temp_directory_path() / ("quelmir-audio-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        Engine::Get().GetResources().SetRoot(folder.string());
        signals.reserve(4096);
    }
    void TearDown() override {
        connection.Disconnect();
        hub.reset();
        Engine::Get().GetResources().SetRoot(savedRoot);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        PulseClockTest::TearDown();
    }

    // The build's bank, linked into the folder (a bank that does not match its table is refused).
    void WriteBank() {
        std::filesystem::create_directories(folder / "Sounds" / "24000");
        std::filesystem::create_symlink(std::filesystem::path(savedRoot) / "Sounds" / "24000" / "core.raw.bytes",
                                        folder / "Sounds" / "24000" / "core.raw.bytes");
    }

    void StartHub(bool isAudioRunning) {
        hub = std::make_unique<AudioSystem>();
        connection = hub->SignalPulse.Connect([this](double time, int index, int count) {
            signals.push_back({time, index, count, hub->DspTime()});
        });
        EXPECT_TRUE(hub->Start(isAudioRunning));
    }

    // One frame of the game: the audio thread has mixed a buffer, then the hub updates with the frame time.
    void PulsedFrame() {
        output->Pump();
        hub->Update(static_cast<float>(Buffer));
    }
    void RunPulsedUntil(double seconds) {
        while (Now() < seconds) {
            PulsedFrame();
        }
    }

    LogCapture log;
    std::unique_ptr<AudioSystem> hub;
    Connection connection;
    std::vector<PulseSignal> signals;
    std::filesystem::path folder;

private:
    std::string savedRoot;
};

TEST_F(AudioSystemTest, WithoutAudioTheFakeClockRaisesThePulses) {
    StartHub(false);
    EXPECT_TRUE(hub->IsRunning());
    EXPECT_FALSE(hub->IsPulsed());
    EXPECT_FLOAT_EQ(hub->PulseLatency(), 0.15f);
    EXPECT_TRUE(log->Contains("AudioSystem: Starting. Sample rate: 24000 kHz."));
    double expectedClock = 0.0;
    for (int frame = 0; frame < 60 * 12; ++frame) {
        hub->Update(1.0f / 60.0f);
        expectedClock += static_cast<double>(1.0f / 60.0f);
    }
    EXPECT_DOUBLE_EQ(hub->DspTime(), expectedClock);
    EXPECT_DOUBLE_EQ(hub->PulsePeriod(), FakeHour);
    ASSERT_GE(signals.size(), 13u);
    for (std::size_t k = 0; k < signals.size(); ++k) {
        EXPECT_NEAR(signals[k].time, FakeHour * static_cast<double>(k + 1), 1e-9) << k;
        EXPECT_EQ(signals[k].index, static_cast<int>(k % 12)) << k;
        EXPECT_EQ(signals[k].count, static_cast<int>(k)) << k;
        EXPECT_GE(signals[k].hubTimeWhenRaised, signals[k].time - 0.1) << k;
        EXPECT_LT(signals[k].hubTimeWhenRaised, signals[k].time - 0.1 + 1.0 / 59.0) << k;
    }
}

TEST_F(AudioSystemTest, ALongFakeFrameRaisesEveryDuePulse) {
    StartHub(false);
    hub->Update(2.0f);
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_NEAR(signals[1].time - signals[0].time, FakeHour, 1e-12);
    hub->SetScheduledPulseTimeScale(TimeScale::Double); // the fake clock follows the scheduled speed
    hub->Update(2.0f);
    ASSERT_EQ(signals.size(), 6u);
    EXPECT_NEAR(signals[3].time - signals[2].time, FakeHour / 2.0, 1e-12);
    EXPECT_EQ(&hub->ActivePulseTimeScale(), &TimeScale::Double);
}

// A bank that is missing, cut short, padded or not a file leaves the game silent on the fake clock, with a line
// that says why.
TEST_F(AudioSystemTest, ABankThatCannotBeUsedDisablesAudioButThePulseRuns) {
    const std::filesystem::path bank = folder / "Sounds" / "24000" / "core.raw.bytes";
    const struct {
        const char* name;
        int bytes; // -1: no file; -2: a folder in its place
        const char* line;
    } cases[] = {
        {"missing", -1, "AudioBank: Failed to load audio data from 'Sounds/24000/core.raw.bytes'."},
        {"short", 10,
         "AudioBank: 'Sounds/24000/core.raw.bytes' holds 10 bytes where its table needs 105471948; it is not "
         "loaded."},
        {"empty", 0, "AudioBank: Failed to load audio data from 'Sounds/24000/core.raw.bytes'."},
        {"folder", -2, "AudioBank: Failed to load audio data from 'Sounds/24000/core.raw.bytes'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        std::filesystem::remove_all(folder / "Sounds", ec);
        std::filesystem::create_directories(bank.parent_path());
        if (c.bytes == -2) {
            std::filesystem::create_directories(bank);
        } else if (c.bytes >= 0) {
            std::ofstream(bank, std::ios::binary) << std::string(static_cast<std::size_t>(c.bytes), '\x01');
        }
        log->Clear();
        signals.clear();
        connection.Disconnect();
        StartHub(true);
        EXPECT_FALSE(hub->IsPulsed());
        EXPECT_FALSE(hub->Database()->IsBankLoaded());
        const std::vector<std::string> lines = log->Texts();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(c.line) != std::string::npos;
        })) << c.line;
        EXPECT_TRUE(log->Contains("AudioSystem: Failed to load sample banks, disabling audio."));
        EXPECT_FLOAT_EQ(hub->PulseLatency(), 0.15f);
        for (int frame = 0; frame < 120; ++frame) {
            hub->Update(1.0f / 60.0f); // the output is never pumped
        }
        EXPECT_EQ(signals.size(), 2u);
        EXPECT_NEAR(hub->DspTime(), 2.0, 1e-5);
    }
}

TEST_F(AudioSystemTest, TheMasterPulseDrivesTheHubOnTheAudioClock) {
    WriteBank();
    StartHub(true);
    ASSERT_TRUE(hub->IsPulsed());
    ASSERT_NE(hub->Database(), nullptr);
    ASSERT_EQ(hub->Database()->ActiveDataBanks().size(), 1u);
    EXPECT_EQ(hub->Database()->ActiveDataBanks()[0]->UncompressedData().size(), 105471948u / 2);
    EXPECT_FLOAT_EQ(hub->PulseLatency(), 0.15f);
    EXPECT_DOUBLE_EQ(hub->PulsePeriod(), Hour);
    RunPulsedUntil(12.0);
    EXPECT_DOUBLE_EQ(hub->DspTime(), Now());

    ASSERT_GE(signals.size(), 14u);
    for (std::size_t k = 0; k < signals.size(); ++k) {
        // Started at creation: the first pulse one latency after DSP time 0.
        EXPECT_NEAR(signals[k].time, 0.1 + Hour * static_cast<double>(k), 1e-9) << k;
        EXPECT_EQ(signals[k].index, static_cast<int>(k % 12)) << k;
        EXPECT_EQ(signals[k].count, static_cast<int>(k + 12)) << k; // the first step 0 completes a cycle
        EXPECT_GT(signals[k].hubTimeWhenRaised, signals[k].time - 0.1) << k;
        EXPECT_LE(signals[k].hubTimeWhenRaised - Buffer, signals[k].time - 0.1) << k;
    }
    // Each pulse is also an event, kept while it is at most a second old.
    const auto& pulses = hub->GetEvents(0.0, 0, AudioEventFilter(AudioEventType::Pulse), nullptr);
    ASSERT_FALSE(pulses.empty());
    EXPECT_NEAR(pulses.back()->DspTime(), signals.back().time, 1e-12);
    for (const auto& e : pulses) {
        EXPECT_GE(e->DspTime(), Now() - 1.0);
    }
}

// A second start (a second application object in one process) on a silent device pulses on the fake clock from
// its first hour, whatever the music of the first run had the fake clock wait for.
TEST_F(AudioSystemTest, ARepeatedStartWithoutAudioPulsesFromTheFakeClocksFirstHour) {
    WriteBank();
    StartHub(true);
    RunPulsedUntil(12.0);
    ASSERT_TRUE(hub->IsPulsed());
    signals.clear();
    EXPECT_TRUE(hub->Start(false));
    ASSERT_FALSE(hub->IsPulsed());
    for (int frame = 0; frame < 60 * 2; ++frame) {
        hub->Update(1.0f / 60.0f);
    }
    ASSERT_EQ(signals.size(), 2u) << "the fake clock's pulses were held back";
    EXPECT_NEAR(signals[0].time, FakeHour, 1e-9);
    EXPECT_EQ(signals[0].count, 0);
    EXPECT_NEAR(hub->DspTime(), 2.0, 1e-3);
}

TEST_F(AudioSystemTest, ASpeedChangeTakesEffectAtTheNextPulse) {
    WriteBank();
    StartHub(true);
    RunPulsedUntil(2.0);
    std::size_t before = signals.size();
    double last = signals.back().time;
    Tonwerk::MasterPulseModule* master = hub->Database()->MasterPulse();
    Tonwerk::MasterPulseModule* staticPulse = hub->Database()->StaticPulse();

    hub->SetScheduledPulseTimeScale(TimeScale::Double);
    EXPECT_TRUE(master->IsNewPeriodPending());
    EXPECT_DOUBLE_EQ(master->NewPeriod(), Hour / 2.0);
    EXPECT_FALSE(staticPulse->IsNewPeriodPending());             // the static pulse keeps normal speed under Double
    EXPECT_EQ(&hub->ActivePulseTimeScale(), &TimeScale::Single); // lags until the next pulse
    EXPECT_EQ(&hub->ScheduledPulseTimeScale(), &TimeScale::Double);

    RunPulsedUntil(4.0);
    EXPECT_NEAR(signals[before].time, last + Hour, 1e-9);
    EXPECT_NEAR(signals[before + 1].time, signals[before].time + Hour / 2.0, 1e-9);
    EXPECT_EQ(&hub->ActivePulseTimeScale(), &TimeScale::Double);
    EXPECT_DOUBLE_EQ(hub->PulsePeriod(), Hour / 2.0);

    master->SetNewPeriod(Hour / 2.0);
    hub->SetScheduledPulseTimeScale(TimeScale::Double); // the same object: nothing happens
    EXPECT_FALSE(master->IsNewPeriodPending());
    hub->SetScheduledPulseTimeScale(TimeScale::SingleSlow);
    EXPECT_TRUE(master->IsNewPeriodPending());
    EXPECT_TRUE(staticPulse->IsNewPeriodPending());
    EXPECT_DOUBLE_EQ(staticPulse->NewPeriod(), Hour / 0.75);
}

TEST_F(AudioSystemTest, AHaltedAudioClockSwitchesToTheFakeClockOnce) {
    WriteBank();
    StartHub(true);
    RunPulsedUntil(3.0);
    for (int frame = 0; frame < 89; ++frame) {
        hub->Update(1.0f / 60.0f); // the clock stands still...
    }
    PulsedFrame(); // ...and moves again: the count starts over
    ASSERT_TRUE(hub->IsPulsed());
    const PulseSignal lastReal = signals.back();
    double frozenAt = Now();
    for (int frame = 0; frame < 89; ++frame) {
        hub->Update(1.0f / 60.0f);
    }
    EXPECT_TRUE(hub->IsPulsed());
    hub->Update(1.0f / 60.0f); // the 90th reading without change
    EXPECT_FALSE(hub->IsPulsed());
    int halts = 0;
    for (const auto& text : log->Texts()) {
        halts += text == "AudioSystem: Audio thread halted, faking DSP clock from now on." ? 1 : 0;
    }
    EXPECT_EQ(halts, 1);
    EXPECT_NEAR(hub->DspTime(), frozenAt + static_cast<double>(1.0f / 60.0f), 1e-9);

    for (int frame = 0; frame < 60 * 4; ++frame) {
        hub->Update(1.0f / 60.0f);
    }
    ASSERT_GT(signals.size(), 3u);
    std::size_t firstFake = 0;
    while (signals[firstFake].time <= lastReal.time) {
        ++firstFake;
    }
    // One period after the last real pulse, continuing its numbering; later ones one period apart.
    EXPECT_NEAR(signals[firstFake].time, lastReal.time + FakeHour, 1e-9);
    EXPECT_EQ(signals[firstFake].count, lastReal.count + 1);
    EXPECT_EQ(signals[firstFake].index, (lastReal.index + 1) % 12);
    for (std::size_t k = firstFake + 1; k < signals.size(); ++k) {
        EXPECT_NEAR(signals[k].time - signals[k - 1].time, FakeHour, 1e-9);
        EXPECT_EQ(signals[k].count, signals[k - 1].count + 1);
        EXPECT_EQ(signals[k].index, signals[k].count % 12);
    }
}

TEST_F(AudioSystemTest, EventsReachTheirListenersAndLeaveWhenOld) {
    StartHub(false);
    std::vector<int> heard;
    heard.reserve(16);
    int scoreListener =
        hub->AddAudioEventListener([&](const std::shared_ptr<AudioEvent>& e) { heard.push_back(e->Id()); },
                                   AudioEventFilter(AudioEventType::ScoreMilestone));
    hub->ScheduleEvent(nullptr);
    EXPECT_EQ(hub->StoredEventCount(), 0u);
    EXPECT_TRUE(heard.empty());

    auto future = AudioEvent::CreateEvent(5.0, AudioEventType::GameOver, 0.5f, 1.0f, -1.0f);
    auto score = AudioEvent::CreateEvent(0.0, AudioEventType::ScoreMilestone, 0.2f, 0.9f, -1.0f);
    auto hour = AudioEvent::CreateEvent(0.0, AudioEventType::ClockEveryHour, 0.5f, 1.0f, -1.0f);
    EXPECT_EQ(score->Id(), future->Id() + 1);
    EXPECT_EQ(hour->Id(), score->Id() + 1);
    hub->ScheduleEvent(future);
    hub->ScheduleEvent(score);
    hub->ScheduleEvent(hour);
    EXPECT_EQ(heard, std::vector<int>{score->Id()});

    AudioEventFilter anyClockOrScore(AudioEventType::ScoreMilestone | AudioEventType::ClockEveryHour);
    EXPECT_EQ(hub->GetEvents(0.0, score->Id(), anyClockOrScore, nullptr).size(), 2u);
    EXPECT_EQ(hub->GetEvents(0.0, hour->Id() + 1, anyClockOrScore, nullptr).size(), 0u);

    // The future event holds the later ones back until it is itself more than a second old.
    for (int frame = 0; frame < 60 * 5; ++frame) {
        hub->Update(1.0f / 60.0f);
    }
    EXPECT_EQ(hub->StoredEventCount(), 3u);
    for (int frame = 0; frame < 70; ++frame) {
        hub->Update(1.0f / 60.0f);
    }
    EXPECT_EQ(hub->StoredEventCount(), 0u);

    hub->RemoveAudioEventListener(scoreListener);
    hub->RemoveAudioEventListener(12345); // unknown: nothing
    hub->ScheduleEvent(AudioEvent::CreateEvent(0.0, AudioEventType::ScoreMilestone, 0.5f, 1.0f, -1.0f));
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(AudioSystemTest, ListenersMayComeAndGoWhileAnEventIsDelivered) {
    StartHub(false);
    std::vector<std::string> calls;
    int second = 0;
    int late = 0;
    AudioEventFilter all(AudioEventType::StationSpawn);
    hub->AddAudioEventListener(
        [&](const std::shared_ptr<AudioEvent>&) {
            calls.push_back("first");
            hub->RemoveAudioEventListener(second);
            if (late == 0) {
                late = hub->AddAudioEventListener([&](const std::shared_ptr<AudioEvent>&) { calls.push_back("late"); },
                                                  all);
            }
        },
        all);
    second = hub->AddAudioEventListener([&](const std::shared_ptr<AudioEvent>&) { calls.push_back("second"); }, all);
    hub->AddAudioEventListener([&](const std::shared_ptr<AudioEvent>&) { calls.push_back("third"); }, all);

    hub->ScheduleEvent(AudioEvent::CreateEvent(0.0, AudioEventType::StationSpawn, 0.5f, 1.0f, -1.0f));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    calls.clear();
    hub->ScheduleEvent(AudioEvent::CreateEvent(0.0, AudioEventType::StationSpawn, 0.5f, 1.0f, -1.0f));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "late"}));
}

TEST_F(AudioSystemTest, AFullEventListDropsTheOldestAndSaysSo) {
    StartHub(false);
    int firstId = 0;
    for (std::size_t i = 0; i < AudioSystem::MaxStoredEvents + 10; ++i) {
        auto e = AudioEvent::CreateEvent(100.0, AudioEventType::TipTouchDown, 0.5f, 1.0f, -1.0f);
        firstId = i == 0 ? e->Id() : firstId;
        hub->ScheduleEvent(std::move(e));
    }
    EXPECT_EQ(hub->StoredEventCount(), AudioSystem::MaxStoredEvents);
    EXPECT_EQ(hub->DroppedEventCount(), 10u);
    const auto& kept = hub->GetEvents(0.0, 0, AudioEventFilter(AudioEventType::TipTouchDown), nullptr);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.front()->Id(), firstId + 10);
    hub->Update(0.0f);
    EXPECT_TRUE(log->Contains("AudioSystem: Dropped 10 audio events beyond the limit of 4096."));
}

TEST_F(AudioSystemTest, SteadyPulsingAllocatesNothing) {
    WriteBank();
    StartHub(true);
    hub->AddAudioEventListener([](const std::shared_ptr<AudioEvent>&) {}, AudioEventFilter(AudioEventType::Pulse));
    RunPulsedUntil(3.0); // events made in the first second come back for reuse after it
    std::size_t before = signals.size();
    CountAllocations count;
    RunPulsedUntil(15.0);
    EXPECT_EQ(count.Count(), 0u);
    EXPECT_GT(signals.size(), before + 12);
}

TEST_F(AudioSystemTest, AFullStoreOfEventsTakesNothingFromTheHeapAgainAndAgain) {
    StartHub(false);
    // Twice a store filled to the brim and emptied again by age: every event comes from the pool the hub filled,
    // and every one goes back to it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::size_t spares = AudioEvent::PooledCount();
        ASSERT_GE(spares, AudioSystem::MaxStoredEvents);
        {
            CountAllocations count;
            for (std::size_t i = 0; i < AudioSystem::MaxStoredEvents; ++i) {
                hub->ScheduleEvent(
                    AudioEvent::CreateEvent(hub->DspTime(), AudioEventType::StationSpawn, 0.5f, 1.0f, -1.0f));
            }
            EXPECT_EQ(count.Count(), 0u);
            EXPECT_EQ(hub->StoredEventCount(), AudioSystem::MaxStoredEvents);
            for (int frame = 0; frame < 90; ++frame) {
                hub->Update(1.0f / 60.0f);
            }
            EXPECT_EQ(count.Count(), 0u);
        }
        EXPECT_EQ(hub->StoredEventCount(), 0u);
        EXPECT_EQ(AudioEvent::PooledCount(), spares);
    }
}

// Frame by frame, events come (some far ahead, holding the later ones back, and at times more than the store
// holds) and leave by age: the store holds exactly the events a list pruned from its front at once would hold, in
// order, and takes nothing from the heap as it prunes, closes up and fills again.
TEST_F(AudioSystemTest, APrunedStoreHoldsWhatItWouldHoldShiftedAtEachPrune) {
    StartHub(false);
    struct Held {
        int id;
        double dspTime;
    };
    std::vector<Held> model; // the store as a list pruned and dropped from its front
    model.reserve(2 * AudioSystem::MaxStoredEvents);
    std::vector<std::shared_ptr<AudioEvent>> coming;
    coming.reserve(AudioSystem::MaxStoredEvents);
    const AudioEventFilter all(AudioEventType::StationSpawn);
    std::size_t dropped = 0;
    for (int frame = 0; frame < 900; ++frame) {
        // Bursts of 3000 events a frame now and then; one in 97 frames is three seconds ahead.
        const int burst = frame % 150 == 10 ? 3000 : frame % 7;
        const std::size_t droppedBefore = dropped;
        for (int i = 0; i < burst; ++i) {
            const double at = hub->DspTime() + (i == 0 && frame % 97 == 0 ? 3.0 : 0.0);
            coming.push_back(AudioEvent::CreateEvent(at, AudioEventType::StationSpawn, 0.5f, 1.0f, -1.0f));
            if (model.size() >= AudioSystem::MaxStoredEvents) {
                model.erase(model.begin());
                ++dropped;
            }
            model.push_back({coming.back()->Id(), at});
        }
        {
            // The store itself: its list keeps its room whatever comes and goes (a frame that drops events logs it).
            CountAllocations count;
            for (auto& event : coming) {
                hub->ScheduleEvent(std::move(event));
            }
            ASSERT_EQ(count.Count(), 0u) << frame;
            hub->Update(1.0f / 60.0f);
            ASSERT_TRUE(count.Count() == 0u || dropped != droppedBefore) << frame;
        }
        coming.clear();
        const double oldest = hub->DspTime() - 1.0;
        std::size_t gone = 0;
        while (gone < model.size() && model[gone].dspTime < oldest) {
            ++gone;
        }
        model.erase(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(gone));
        ASSERT_EQ(hub->StoredEventCount(), model.size()) << frame;
        const auto& held = hub->GetEvents(0.0, 0, all, nullptr);
        ASSERT_EQ(held.size(), model.size()) << frame;
        for (std::size_t k = 0; k < held.size(); ++k) {
            ASSERT_EQ(held[k]->Id(), model[k].id) << frame << " " << k;
        }
        if (!model.empty()) {
            ASSERT_EQ(hub->GetEvents(0.0, model.back().id, all, nullptr).size(), 1u) << frame;
        }
        // The answer's hold on the events goes, so that they go back to the pool when they leave.
        ASSERT_TRUE(hub->GetEvents(0.0, std::numeric_limits<int>::max(), all, nullptr).empty());
    }
    EXPECT_GT(dropped, 0u);
    EXPECT_EQ(hub->DroppedEventCount(), dropped);
}

TEST_F(AudioSystemTest, AGameClockLockedToThePulsesStartsOnItsSecondPulse) {
    WriteBank();
    StartHub(true);
    AudioSync sync(*hub);
    TimeInterval time;
    // The owner's queue of received pulses, newest last; a pulse leaves it once it has sounded.
    std::vector<double> queue;
    queue.reserve(64);
    Connection own = hub->SignalPulse.Connect([&](double pulseTime, int, int) { queue.push_back(pulseTime); });
    double gameTime = 0.0;
    while (Now() < 10.0) {
        PulsedFrame();
        sync.SyncTimeAtHour(static_cast<float>(Buffer), queue.empty() ? -1.0 : queue.back(), 5.0f, time);
        gameTime += static_cast<double>(time.ScaledDelta());
        std::erase_if(queue, [&](double t) { return t <= hub->DspTime(); });
    }
    own.Disconnect();
    EXPECT_TRUE(sync.IsSynced());
    // Game time has run since the second pulse sounded (0.1 s + one hour), in step with the audio clock.
    EXPECT_NEAR(gameTime, Now() - (0.1 + Hour), 1e-4);
}

TEST(AudioEvent, TimeScaleEventsCarryTheSpeedAndPrintTheirFields) {
    // Stamped with the clock of the hub it is for, not the application's hub.
    AudioSystem hub;
    hub.Update(1.25f);
    ASSERT_NE(hub.DspTime(), AudioSystem::Instance().DspTime());
    auto e = AudioEvent::CreateTimeScaleEvent(hub, TimeScale::Double, true);
    EXPECT_EQ(e->Type(), AudioEventType::TimeScaleChanged);
    EXPECT_EQ(&e->TimeScale(), &TimeScale::Double);
    EXPECT_TRUE(e->IsPaused());
    EXPECT_DOUBLE_EQ(e->DspTime(), hub.DspTime());
    auto plain = AudioEvent::CreateEvent(1.5, AudioEventType::NewAsset, 0.25f, 1.0f, -1.0f);
    EXPECT_EQ(plain->ToString(), "[AudioEvent: Type=NewAsset, DspTime=1.5, Pan=0.25, Day=-1, Week=-1, Id=" +
                                     std::to_string(plain->Id()) + "]");
    EXPECT_EQ(&TimeScale::FromScale(1.5f), &TimeScale::DoubleSlow);
    EXPECT_EQ(&TimeScale::FromScale(3.0f), &TimeScale::DoubleSlow);
    EXPECT_EQ(&TimeScale::FromScale(0.75f), &TimeScale::SingleSlow);
}

} // namespace
