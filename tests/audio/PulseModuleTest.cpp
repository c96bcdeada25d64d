/*
 * Tests when master and sub-pulse modules emit their pulses, against an audio clock that is moved
 * by hand. A typical test builds modules, attaches recorders or clients, starts the master and
 * then alternates between pumping the output and calling Update, so that pulse times can be worked
 * out beforehand. In the fixture's setup the clock moves in whole buffers of 1024 / 24000 s, about
 * 0.0427 s, and a pulse is emitted up to 0.1 s ahead of its own time. Recorders keep both times,
 * which lets the tests check the grid and the moment of emission separately.
 */
#include "TestSupport.h"
#include "audio/ATWKPulseClient.h"
#include "audio/AllocationCounter.h"
#include "audio/MasterPulseModule.h"
#include "audio/PulseTestSupport.h"
#include "audio/SubPulseModule.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Tonwerk;

namespace {

// Period in seconds of a master step in nearly all tests here; twelve such steps take 10 s.
constexpr double Hour = 0.8333333333333334;

std::vector<bool> AllOn(int n) {
    return std::vector<bool>(static_cast<std::size_t>(n), true);
}

class PulseModuleTest : public PulseClockTest {
protected:
    // One frame: the audio clock moves by a buffer, then the main thread updates the modules in order.
    void Frame(std::initializer_list<PulseModule*> modules) {
        output->Pump();
        // Callers list a parent before its sub-pulses, so that a sub-pulse can take up a new
        // parent pulse in the same frame.
        for (PulseModule* m : modules) {
            m->Update();
        }
    }
    // Stops at the first buffer boundary at or after the given time, so the clock overshoots by
    // less than one buffer. No frame runs if the time is already reached.
    void RunUntil(double seconds, std::initializer_list<PulseModule*> modules) {
        while (Now() < seconds) {
            Frame(modules);
        }
    }
};

TEST_F(PulseModuleTest, MasterEmitsEachPulseWithinTheLatencyAheadOfItsTime) {
    auto master = PulseModule::Add<MasterPulseModule>("PULSE: MASTER", AllOn(12), Hour);
    PulseRecorder rec;
    master->SubscribeToPulse(&rec);
    master->StartPulsing(0, 10.0);
    RunUntil(25.0, {master.get()});

    // Entry 12 is read below, so the run has to cover more than one cycle of 12 steps. The pulses
    // from 10.0 s to 25.0 s make 19.
    ASSERT_GE(rec.entries.size(), 15u);
    for (std::size_t i = 0; i < rec.entries.size(); ++i) {
        const auto& e = rec.entries[i];
        // The expected time is counted from the first pulse and not from the one before, so a
        // small error that adds up from step to step would show as well.
        EXPECT_NEAR(e.pulseTime, 10.0 + static_cast<double>(i) * Hour, 1e-9) << i;
        EXPECT_EQ(e.step, static_cast<int>(i % 12)) << i;
        // Emitted in the first frame whose DSP time is above pulse time - latency.
        EXPECT_GT(e.emittedAt, e.pulseTime - 0.1) << i;
        EXPECT_LE(e.emittedAt - Buffer, e.pulseTime - 0.1) << i;
    }
    EXPECT_EQ(rec.entries[12].step, 0);
    EXPECT_EQ(rec.entries[11].step, 11);
}

// A start time of 0.0 is already past at 5.0 s, so the first pulse is moved to 5.0 + 0.1 = 5.1 s.
// It comes out one buffer later, when the clock stands at about 5.0417 s and 5.1 lies inside the
// latency.
TEST_F(PulseModuleTest, StartAtOrBeforeNowStartsOneLatencyAhead) {
    // 1000-frame buffers make 5 s an exact buffer boundary.
    output = std::make_shared<OfflineAudioOutput>(24000, 1000);
    // The engine needs the new output too: Now() reads the fixture's member, but the recorder
    // takes its emission time from the engine's output.
    Engine::Get().SetAudio(output);
    output->PumpUntil(5.0);
    ASSERT_DOUBLE_EQ(Now(), 5.0);
    auto master = PulseModule::Add<MasterPulseModule>("m", AllOn(12), Hour);
    PulseRecorder rec;
    master->SubscribeToPulse(&rec);
    master->StartPulsing(0, 0.0);
    master->StartPulsing(3, 100.0); // ignored while pulsing
    master->Update();
    EXPECT_TRUE(rec.entries.empty()); // 5.1 is not earlier than 5.0 + 0.1
    Frame({master.get()});
    ASSERT_EQ(rec.entries.size(), 1u);
    EXPECT_DOUBLE_EQ(rec.entries[0].pulseTime, 5.1);
    EXPECT_EQ(rec.entries[0].step, 0);
}

TEST_F(PulseModuleTest, LateFrameEmitsEveryDuePulseInOrderWithItsOwnTime) {
    auto master = PulseModule::Add<MasterPulseModule>("m", AllOn(12), Hour);
    auto sub = PulseModule::Add<SubPulseModule>("s", AllOn(4));
    sub->SetParentPulse(master.get());
    PulseRecorder masterRec;
    PulseRecorder subRec;
    master->SubscribeToPulse(&masterRec);
    sub->SubscribeToPulse(&subRec);
    master->StartPulsing(0, 0.0);
    RunUntil(3.0, {master.get(), sub.get()});
    // Entries from this index on come from the single late update below.
    std::size_t before = masterRec.entries.size();

    // The clock moves here without any Update. Two seconds hold 2.0 / 0.8333 = 2.4 periods, so at
    // least two master pulses fall due at once.
    output->PumpUntil(Now() + 2.0); // the main thread was away for two seconds
    master->Update();
    sub->Update();

    ASSERT_GE(masterRec.entries.size(), before + 2);
    for (std::size_t i = before; i < masterRec.entries.size(); ++i) {
        // Pulses caught up in one update share one emission time, while their pulse times stay a
        // period apart.
        EXPECT_DOUBLE_EQ(masterRec.entries[i].emittedAt, Now());
    }
    // Master and sub-pulse both kept their grid: nothing lost, nothing doubled, in order.
    double start = masterRec.entries[0].pulseTime;
    for (std::size_t i = 0; i < masterRec.entries.size(); ++i) {
        EXPECT_NEAR(masterRec.entries[i].pulseTime, start + static_cast<double>(i) * Hour, 1e-9);
        EXPECT_EQ(masterRec.entries[i].step, static_cast<int>(i % 12));
    }
    // Every cycle complete except the last one's steps that are not yet due.
    ASSERT_GT(subRec.entries.size(), 4 * (masterRec.entries.size() - 1));
    // Each master pulse brings four sub-steps, and the last one has at least its first sub-step
    // out. Seven master pulses, for example, allow 25 to 28 sub-pulses.
    ASSERT_LE(subRec.entries.size(), 4 * masterRec.entries.size());
    for (std::size_t i = 0; i < subRec.entries.size(); ++i) {
        EXPECT_NEAR(subRec.entries[i].pulseTime, start + static_cast<double>(i) * Hour / 4.0, 1e-9) << i;
        EXPECT_EQ(subRec.entries[i].step, static_cast<int>(i % 4)) << i;
    }
    // Catching up must not run ahead either: the last sub-pulse still lies within the latency.
    EXPECT_LT(subRec.entries.back().pulseTime, Now() + 0.1);
}

TEST_F(PulseModuleTest, NewPeriodTakesEffectAtTheNextPulseAndSubPulsesFollow) {
    auto master = PulseModule::Add<MasterPulseModule>("m", AllOn(12), Hour);
    auto sub = PulseModule::Add<SubPulseModule>("s", AllOn(12));
    sub->SetParentPulse(master.get());
    PulseRecorder masterRec;
    PulseRecorder subRec;
    master->SubscribeToPulse(&masterRec);
    sub->SubscribeToPulse(&subRec);
    master->StartPulsing(0, 0.0);
    RunUntil(2.0, {master.get(), sub.get()});
    // Index of the next master pulse, the one that will bring in the new period.
    std::size_t changeAt = masterRec.entries.size();
    double last = masterRec.entries.back().pulseTime;

    master->SetNewPeriod(Hour / 2.0);
    EXPECT_TRUE(master->IsNewPeriodPending());
    EXPECT_DOUBLE_EQ(master->Period(), Hour); // nothing changes before the next pulse
    RunUntil(6.0, {master.get(), sub.get()});

    const auto& changed = masterRec.entries[changeAt];
    EXPECT_NEAR(changed.pulseTime, last + Hour, 1e-9); // still where the old period put it
    // This pulse comes at the old distance but already reports the new duration, so the first
    // short gap, of 0.4167 s, is the one after it.
    EXPECT_TRUE(changed.didChange);
    EXPECT_DOUBLE_EQ(changed.duration, Hour / 2.0);
    EXPECT_NEAR(masterRec.entries[changeAt + 1].pulseTime, changed.pulseTime + Hour / 2.0, 1e-9);
    EXPECT_FALSE(masterRec.entries[changeAt + 1].didChange);
    EXPECT_FALSE(master->IsNewPeriodPending());

    // The sub-pulse divides the old period up to the change and the new one from that pulse on.
    for (std::size_t i = 1; i < subRec.entries.size(); ++i) {
        double gap = subRec.entries[i].pulseTime - subRec.entries[i - 1].pulseTime;
        // A gap is judged by its later end. The one that ends on the changed pulse still belongs
        // to the old period, so gaps are 0.0694 s up to there and 0.0347 s afterwards.
        double expected = subRec.entries[i].pulseTime <= changed.pulseTime + 1e-9 ? Hour / 12.0 : Hour / 24.0;
        EXPECT_NEAR(gap, expected, 1e-9) << i;
    }
    EXPECT_DOUBLE_EQ(sub->Period(), Hour / 24.0);

    // A period equal in single precision is not pending.
    master->SetNewPeriod(Hour / 2.0 * (1.0 + 1e-8));
    EXPECT_FALSE(master->IsNewPeriodPending());
}

TEST_F(PulseModuleTest, StepsOfTheSameLengthAreIgnoredAndOtherLengthsResizeTheCycle) {
    auto master = PulseModule::Add<MasterPulseModule>("m", AllOn(12), Hour);
    PulseRecorder rec;
    master->SubscribeToPulse(&rec);
    master->SetSteps(std::vector<bool>(12, false));
    EXPECT_TRUE(master->Steps()[0]); // the old array stays
    EXPECT_TRUE(rec.stepChanges.empty());

    master->StartPulsing(0, 0.0);
    RunUntil(8.0, {master.get()}); // next step is now above 3
    // The last step has to lie outside the new cycle of 4, or the return to step 0 checked below
    // would not be put to the test.
    ASSERT_GT(rec.entries.back().step, 3);
    master->SetSteps(AllOn(4));
    EXPECT_EQ(master->PulseInfo()->NbOfSteps(), 4);
    ASSERT_EQ(rec.stepChanges, std::vector<int>{4});
    std::size_t from = rec.entries.size();
    master->Steps()[2] = false; // single steps are switched in place
    RunUntil(14.0, {master.get()});
    // With step 2 off, the cycle gives steps 0, 1, 3 and then 0, 1 again, so a fifth entry shows
    // that it has gone round past the silent step.
    ASSERT_GT(rec.entries.size(), from + 4);
    EXPECT_EQ(rec.entries[from].step, 0);
    for (std::size_t i = from; i < rec.entries.size(); ++i) {
        EXPECT_NE(rec.entries[i].step, 2);
    }
}

TEST_F(PulseModuleTest, SubPulseDividesEachFollowedParentPulse) {
    auto master = PulseModule::Add<MasterPulseModule>("m", AllOn(4), 0.8);
    auto sub = PulseModule::Add<SubPulseModule>("s", AllOn(4));
    sub->SetParentPulse(master.get());
    ASSERT_EQ(sub->SubscribedSteps().size(), 4u);
    sub->SubscribedSteps()[1] = false; // no cycle on the parent's step 1
    EXPECT_EQ(sub->RootPulse(), master.get());
    PulseRecorder masterRec;
    PulseRecorder subRec;
    master->SubscribeToPulse(&masterRec);
    sub->SubscribeToPulse(&subRec);
    master->StartPulsing(0, 1.0);
    // The ninth parent pulse belongs to 7.4 s and would be emitted once the clock passes 7.3 s.
    // Stopping at 7.2 s, plus less than a buffer, keeps it out, while the last expected sub-pulse,
    // at 1.0 + 5.6 + 0.6 = 7.2 s, is already emitted.
    RunUntil(1.0 + 0.8 * 8 - 0.2, {master.get(), sub.get()});

    std::vector<double> expected;
    for (int parent = 0; parent < 8; ++parent) {
        // Parents 1 and 5 both fall on step 1, which is switched off, so 6 * 4 = 24 sub-pulses
        // remain. The gap they leave does not shift the others: parent 2 begins at 1.0 + 1.6 = 2.6
        // s.
        if (parent % 4 == 1) {
            continue;
        }
        for (int step = 0; step < 4; ++step) {
            expected.push_back(1.0 + 0.8 * parent + 0.2 * step);
        }
    }
    ASSERT_EQ(subRec.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(subRec.entries[i].pulseTime, expected[i], 1e-9) << i;
        EXPECT_EQ(subRec.entries[i].step, static_cast<int>(i % 4)) << i;
        EXPECT_EQ(subRec.entries[i].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(sub->MasterPulseInfo(), master->PulseInfo());
}

TEST_F(PulseModuleTest, OneShotPlaysExactlyOneCycle) {
    auto master = PulseModule::Add<MasterPulseModule>("m", AllOn(12), Hour);
    auto sub = PulseModule::Add<SubPulseModule>("s", AllOn(3));
    sub->SetParentPulse(master.get());
    sub->SetBypass(true);
    PulseRecorder rec;
    sub->SubscribeToPulse(&rec);
    master->StartPulsing(0, 0.0);
    RunUntil(2.0, {master.get(), sub.get()});
    EXPECT_TRUE(rec.entries.empty());

    // Lifts the bypass for a single cycle of three sub-steps, after which it is set again. Several
    // more parent pulses pass before 6 s, so a bypass that stayed off would show as extra entries.
    sub->OneShotNextStep();
    EXPECT_FALSE(sub->Bypass());
    RunUntil(6.0, {master.get(), sub.get()});
    ASSERT_EQ(rec.entries.size(), 3u);
    EXPECT_EQ(rec.entries[2].step, 2);
    EXPECT_TRUE(sub->Bypass());
}

TEST_F(PulseModuleTest, RandomBypassWithCertaintyKeepsOnlyTheWillPulseCalls) {
    auto master = PulseModule::Add<MasterPulseModule>("m", AllOn(12), Hour);
    PulseRecorder rec;
    master->SubscribeToPulse(&rec);
    int willPulses = 0;
    master->AddWillPulseHandler([&](const ITWKPulseInfo&) { ++willPulses; });
    master->SetRandomBypassStep(true);
    master->SetStepBypassChance(1.0f);
    master->StartPulsing(0, 0.0);
    RunUntil(10.0, {master.get()});
    // The chance of 1 holds pulses back from subscribers, but the handlers are still told of them.
    // A pulse every 0.8333 s from 0.1 s on makes at least 12 by 10 s, so the bound leaves some
    // room.
    EXPECT_GE(willPulses, 11);
    EXPECT_TRUE(rec.entries.empty());

    master->SetStepBypassChance(0.0f);
    // Two more seconds hold at least two pulses, enough to see them reach the recorder again.
    RunUntil(12.0, {master.get()});
    EXPECT_FALSE(rec.entries.empty());
}

TEST_F(PulseModuleTest, PulsesAreRaisedOnTheMainThreadWhileAnotherThreadMixes) {
    auto master = PulseModule::Add<MasterPulseModule>("m", AllOn(12), Hour);
    auto sub = PulseModule::Add<SubPulseModule>("s", AllOn(16));
    sub->SetParentPulse(master.get());
    PulseRecorder rec;
    master->SubscribeToPulse(&rec);
    sub->SubscribeToPulse(&rec);
    master->StartPulsing(0, 0.0);
    for (int round = 0; round < 40; ++round) {
        // The audio thread mixes a few buffers; the main thread then looks at the clock.
        std::thread mixer([this] {
            // Five buffers move the clock by about 0.213 s, so the 40 rounds cover some 8.5 s.
            for (int i = 0; i < 5; ++i) {
                output->Pump();
            }
        });
        // The join comes before the updates, so the two threads take turns: the clock is moved on
        // one thread and read on the other, but not at the same time.
        mixer.join();
        master->Update();
        sub->Update();
    }
    // Ten complete master steps alone give 10 + 10 * 16 = 170 pulses, well above this bound.
    ASSERT_GT(rec.entries.size(), 100u);
    for (const auto& e : rec.entries) {
        EXPECT_EQ(e.thread, std::this_thread::get_id());
    }
}

TEST_F(PulseModuleTest, ClientsMayLeaveAndJoinDuringAPulse) {
    auto master = PulseModule::Add<MasterPulseModule>("m", AllOn(12), Hour);
    struct Leaver : ITWKPulseClient {
        PulseModule* module = nullptr;
        ITWKPulseClient* other = nullptr;
        ITWKPulseClient* newcomer = nullptr;
        int calls = 0;
        // Changes the client list while the module is going through it: takes out a client whose
        // turn is still to come, then itself, and adds a new one.
        void OnPulse(const ITWKPulseInfo&) override {
            ++calls;
            module->UnsubscribeToPulse(other);
            module->UnsubscribeToPulse(this);
            module->SubscribeToPulse(newcomer);
        }
        void PulseStepsDidChange(const std::vector<bool>&) override {}
    };
    PulseRecorder other;
    PulseRecorder newcomer;
    Leaver leaver;
    leaver.module = master.get();
    leaver.other = &other;
    leaver.newcomer = &newcomer;
    master->SubscribeToPulse(&leaver);
    master->SubscribeToPulse(&leaver); // twice is once
    master->SubscribeToPulse(&other);
    master->StartPulsing(0, 0.0);
    // Covers only the first pulse, at 0.1 s. The second, at 0.9333 s, falls into the later run to
    // 1.0 s and reaches the newcomer alone.
    RunUntil(0.1, {master.get()});
    EXPECT_EQ(leaver.calls, 1);
    EXPECT_TRUE(other.entries.empty());    // left before its turn
    EXPECT_TRUE(newcomer.entries.empty()); // joins from the next pulse
    RunUntil(1.0, {master.get()});
    EXPECT_EQ(leaver.calls, 1);
    EXPECT_EQ(newcomer.entries.size(), 1u);
}

TEST_F(PulseModuleTest, PeriodsThatCannotAdvanceAreRefused) {
    LogCapture log;
    auto master = PulseModule::Add<MasterPulseModule>("m", AllOn(12), Hour);
    auto sub = PulseModule::Add<SubPulseModule>("s", AllOn(4));
    sub->SetSubPulseMode(PeriodMode::RatioOfParent);
    sub->SetRatioOfParentPeriod(0);
    sub->SetParentPulse(master.get());
    // A period has to be above zero. With zero or less the next pulse would not lie later than the
    // last one, so it would stay due and catching up would not end.
    master->SetPeriod(0.0);
    master->SetPeriod(-1.0);
    EXPECT_DOUBLE_EQ(master->Period(), Hour);
    master->StartPulsing(0, 0.0);
    RunUntil(3.0, {master.get(), sub.get()}); // ends: nothing spins
    EXPECT_DOUBLE_EQ(sub->Period(), 1.0);     // the ratio 0 was refused; the default period stays
    EXPECT_TRUE(log->Contains("PulseModule: m: a period of 0 s is refused; it stays 0.8333333333333334 s."));
}

TEST_F(PulseModuleTest, SubPulseAndClientFollowStepChangesAndSurviveTheirPulse) {
    auto master = PulseModule::Add<MasterPulseModule>("m", AllOn(4), Hour);
    auto sub = PulseModule::Add<SubPulseModule>("s", AllOn(2));
    sub->SetParentPulse(master.get());
    sub->SubscribedSteps()[3] = false;

    struct Client : ATWKPulseClient {
        using ATWKPulseClient::ATWKPulseClient;
        int pulses = 0;
        void OnPulse(const ITWKPulseInfo&) override { ++pulses; }
        // Decides whether a step that is new to the client starts switched on. Even steps do, so
        // of the steps 4 and 5 added below only 4 is on.
        bool NewPulseStepShouldStartChecked(int stepIndex) const override { return stepIndex % 2 == 0; }
    };
    auto client = std::make_unique<Client>();
    client->SetPulse(master.get());
    EXPECT_TRUE(client->IsSubscribedToPulse());
    client->SubscribedSteps()[1] = false;

    master->SetSteps(AllOn(6));
    // Steps 0 to 2 stay on and step 3 stays off as set above; the added steps 4 and 5 start
    // switched off in a sub-pulse, unlike in the client, which decides for itself.
    EXPECT_EQ(sub->SubscribedSteps(), (std::vector<bool>{true, true, true, false, false, false}));
    // Kept flags for the common steps; the subclass decides the new ones.
    EXPECT_EQ(client->SubscribedSteps(), (std::vector<bool>{true, false, true, false, true, false}));

    master->StartPulsing(0, 0.0);
    RunUntil(1.0, {master.get(), sub.get()});
    EXPECT_EQ(client->pulses, 2); // at 0.1 and 0.9333; the client's own steps are its subclass's to test
    client->Disable();
    client->Enable();
    EXPECT_TRUE(client->IsSubscribedToPulse());
    client.reset(); // leaves the pulse
    // The master pulses again in this run, at about 1.7667 s, so a subscription left behind by the
    // destroyed client would be called on a dead object.
    RunUntil(2.0, {master.get(), sub.get()});

    // Now the other order of destruction: the master goes while a client and the sub-pulse still
    // refer to it. Both must then report no pulse, and disabling, destroying or updating them must
    // still work.
    auto orphan = std::make_unique<Client>(master.get());
    orphan->Enable();
    master.reset(); // the pulse goes first
    EXPECT_EQ(orphan->Pulse(), nullptr);
    EXPECT_EQ(sub->ParentPulse(), nullptr);
    orphan->Disable();
    orphan.reset();
    sub->Update();
}

TEST_F(PulseModuleTest, SteadyPulsingAllocatesNothing) {
    {
        CountAllocations probe; // the counter itself sees allocations
        auto held = std::make_unique<std::vector<int>>(3);
        // Guards against a counter that sees nothing, which would let the zero below pass for
        // free. The vector object and its three ints are two allocations.
        EXPECT_GE(probe.Count(), 2u);
    }
    auto master = PulseModule::Add<MasterPulseModule>("m", AllOn(12), Hour);
    auto fast = PulseModule::Add<SubPulseModule>("fast", AllOn(16));
    auto third = PulseModule::Add<SubPulseModule>("third", AllOn(3));
    fast->SetParentPulse(master.get());
    third->SetParentPulse(master.get());
    PulseRecorder rec;
    master->SubscribeToPulse(&rec);
    fast->SubscribeToPulse(&rec);
    third->SubscribeToPulse(&rec);
    int willPulses = 0;
    master->AddWillPulseHandler([&willPulses](const ITWKPulseInfo&) { ++willPulses; });
    master->StartPulsing(0, 0.0);
    RunUntil(2.0, {master.get(), fast.get(), third.get()});

    std::size_t before = rec.entries.size();
    // Counting starts after two seconds of pulsing, so what setup and the first pulses allocate is
    // left out. The recorder adds nothing of its own, since it reserves room for 4096 entries when
    // it is made.
    CountAllocations count;
    RunUntil(12.0, {master.get(), fast.get(), third.get()});
    EXPECT_EQ(count.Count(), 0u);
    // One master step gives 1 + 16 + 3 = 20 recorded pulses, and ten seconds hold about 12 steps,
    // so some 240 pulses stand behind the count of zero.
    EXPECT_GT(rec.entries.size(), before + 200);
}

} // namespace
