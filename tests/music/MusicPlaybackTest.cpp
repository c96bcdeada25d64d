// The music modules: line melodies on their rhythms and starting steps, the crowding that sets their loudness,
// the countdown's swell, train chimes by length, the clock metronome, the beat, the line dimming while one is
// selected, and a scripted game whose every scheduled note is followed.

#include "TestOutputs.h"
#include "TestSupport.h"
#include "audio/PulseTestSupport.h"
#include "content/CityDefinition.h"
#include "engine/Engine.h"
#include "music/AudioEnvironment.h"
#include "music/AudioSystem.h"
#include "music/AudioUtility.h"
#include "music/MenuPlayback.h"
#include "music/MusicModules.h"
#include "music/MusicPlaybacks.h"
#include "play/ScriptedGame.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Peep.h"
#include "simulation/Randomator.h"
#include "simulation/SimulationTestSupport.h"
#include "simulation/Station.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"
#include "simulation/network/Line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <filesystem>
#include <unistd.h>
#include <cmath>
#include <map>
#include <set>

namespace {

struct HeardNote {
    std::string name;
    double time;
    float gain;
    float pan;
    float pitch;
};

void Record(void* context, const AudioPlayer::PlayedNote& note) {
    static_cast<std::vector<HeardNote>*>(context)->push_back(
        {note.sampleName, note.dspTime, note.gain, note.pan, note.pitch});
}

// A pulse handed to a playback by hand: its time, step and steps, under a master at `masterStep`.
struct FakePulse : Tonwerk::ITWKPulseInfo, Tonwerk::ITWKPulseSender {
    struct Master : Tonwerk::ITWKPulseInfo {
        double PulseDspTime() const override { return 0.0; }
        double PulseDuration() const override { return 0.8333333; }
        int StepIndex() const override { return step; }
        int NbOfSteps() const override { return 12; }
        bool PulseDidChange() const override { return false; }
        Tonwerk::ITWKPulseSender* PulseSender() const override { return nullptr; }
        int step = 0;
    } master;
    double PulseDspTime() const override { return time; }
    double PulseDuration() const override { return duration; }
    int StepIndex() const override { return step; }
    int NbOfSteps() const override { return steps; }
    bool PulseDidChange() const override { return false; }
    Tonwerk::ITWKPulseSender* PulseSender() const override { return const_cast<FakePulse*>(this); }
    const Tonwerk::ITWKPulseInfo* PulseInfo() const override { return this; }
    const Tonwerk::ITWKPulseInfo* MasterPulseInfo() const override { return &master; }
    double time = 1.0;
    double duration = 0.1;
    int step = 0;
    int steps = 4;
};

// A hub on the offline clock with the game's sample bank, the music's module kinds and every note followed.
class MusicPlaybackTest : public PulseClockTest {
protected:
    void SetUp() override {
        PulseClockTest::SetUp();
        output->Pump();
        hub = std::make_unique<AudioSystem>();
        hub->Start(true);
        ASSERT_TRUE(hub->IsPulsed());
        // Only the playbacks a test makes play here: a loadout the hub's start activated is silenced.
        for (const auto& [id, loadout] : hub->Database()->Loadouts()) {
            if (loadout->IsActive()) {
                loadout->Deactivate();
            }
        }
        kinds = MusicModules::Register();
        observer = AudioPlayer::SetNoteObserver(&Record, &notes);
        Audio::SeedMusicRandom(5);
    }
    void TearDown() override {
        AudioPlayer::SetNoteObserver(observer.first, observer.second);
        MusicModules::Restore(std::move(kinds));
        hub.reset();
        PulseClockTest::TearDown();
    }
    // Hands the playback `count` pulses from `pulse` on, one step apart.
    void Pulses(Playback& playback, FakePulse& pulse, int count) {
        for (int i = 0; i < count; ++i) {
            playback.OnTWKPulse(pulse, 0.0);
            pulse.time += pulse.duration;
            pulse.step = (pulse.step + 1) % pulse.steps;
        }
    }

    GlobalStateGuard guard;
    LogCapture log;
    std::unique_ptr<AudioSystem> hub;
    std::map<AudioModuleType, AudioModuleDefinition::Factory> kinds;
    std::pair<AudioPlayer::NoteObserver, void*> observer;
    std::vector<HeardNote> notes;
};

TEST_F(MusicPlaybackTest, ALineLoopsRhythmFollowsItsLinksAndPicksItsStartingSteps) {
    LineLoop loop(AudioEventFilter(AudioEventType::LineChanged), false, {3, 4, 6, 8}, 0.0f);
    EXPECT_EQ(loop.Rhythms(), (std::vector<int>{3, 4, 6, 8, 6, 4}));
    loop.SetRhythmOffset(1);
    std::vector<int> chosen;
    for (int links = 1; links <= 6; ++links) {
        loop.UpdateRhythm(links, 12);
        chosen.push_back(loop.Rhythm());
    }
    EXPECT_EQ(chosen, (std::vector<int>{4, 6, 8, 6, 4, 3}));

    // Each list of starting steps names itself by its one entry; the earlier of two lists that fit wins.
    auto label = [](LineLoop& labelled) {
        labelled.Steps_Double = {1};
        labelled.Steps_5BarTriplet = {2};
        labelled.Steps_DottedWhole = {3};
        labelled.Steps_4BarTriplet = {4};
        labelled.Steps_Whole = {5};
        labelled.Steps_DottedHalf = {6};
        labelled.Steps_Half = {7};
        labelled.Steps_2BarTriplet = {8};
        labelled.Steps_1BarTriplet = {9};
        labelled.Steps_Quarter = {10};
        labelled.Steps_4BarQuintuplet = {11};
        labelled.Steps_3BarQuintuplet = {12};
        labelled.Steps_3BarSeptuplet = {15};
    };
    const std::pair<int, int> cases[] = {{24, 1}, {20, 2}, {18, 3}, {16, 4}, {12, 5}, {9, 6}, {6, 7},
                                         {8, 8},  {4, 9},  {3, 10}, {7, 12}, {5, 15}, {11, 0}};
    for (const auto& [rhythm, list] : cases) {
        LineLoop one(AudioEventFilter(AudioEventType::LineChanged), false, {rhythm}, 0.0f);
        label(one);
        one.UpdateRhythm(1, 12);
        EXPECT_EQ(one.Steps(), std::vector<int>{list}) << "rhythm " << rhythm;
    }
}

TEST_F(MusicPlaybackTest, AStationsLoadGrowsWithItsCrowdAndSharesOutOverItsLines) {
    struct Case {
        int waiting, capacity, lines;
        float load;
    };
    for (const Case& c :
         {Case{0, 6, 1, 0.0f}, Case{6, 6, 1, 1.0f}, Case{3, 6, 1, 0.5f * 0.85714287f},
          Case{5, 6, 2, (5.0f / 6.0f) * 0.85714287f / 2.0f}, Case{9, 6, 2, 0.5f}, Case{3, 6, 0, 0.5f * 0.85714287f}}) {
        EXPECT_NEAR(LineLoop::StationLoad(c.waiting, c.capacity, c.lines), c.load, 1e-6f)
            << c.waiting << " of " << c.capacity << " on " << c.lines;
    }
}

TEST_F(MusicPlaybackTest, TheCountdownSwellsHoldsAndFadesWhileAStationIsOvercrowded) {
    auto definition = SimTest::MakeDefinition();
    Randomator random{1u};
    City city{*definition, &random, 0, false};
    Station* station = city.AddStation(StationType::CIRCLE, 0, {0, 0}, false, -1, false);
    ASSERT_NE(station, nullptr);
    ASSERT_EQ(station->NumPeepsOverCapacity(), 0);

    StationCountdown countdown(AudioEventFilter(AudioEventType::StationCountdown), true, {"metronome_0"}, 4, {1.0f});
    countdown.Activate(nullptr);
    countdown.Reset();
    SimulationAudioEvent report;
    report.type = AudioEventType::StationCountdown;
    report.station = station;
    report.pan = 0.7f;
    report.isOverCapacity = true;
    hub->ScheduleEvent(AudioEvent::FromSimulation(report));

    FakePulse pulse;
    Pulses(countdown, pulse, 6);
    const float swell[] = {0.0125f, 0.112f, 0.403f, 1.0f, 1.0f, 1.0f};
    ASSERT_EQ(notes.size(), 6u);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].name, "metronome_0");
        EXPECT_NEAR(notes[i].gain, swell[i], 0.001f) << i;
        EXPECT_NEAR(notes[i].time, 1.0 + 0.1 * static_cast<double>(i), 1e-9);
        EXPECT_FLOAT_EQ(notes[i].pan, 0.7f);
    }
    // The city says the station is calm now: the figure falls back and stops once silent.
    AudioEnvironment environment(nullptr, &city, nullptr);
    countdown.Activate(&environment);
    notes.clear();
    Pulses(countdown, pulse, 8);
    const float fall[] = {0.403f, 0.112f, 0.0125f};
    ASSERT_EQ(notes.size(), 3u);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_NEAR(notes[i].gain, fall[i], 0.001f) << i;
    }
    countdown.Deactivate();
    environment.Deactivate();
    city.Release();
}

TEST_F(MusicPlaybackTest, ImpatientPassengersGrumbleInBurstsUpToTheLimitAndNeverOnTheSecondStep) {
    auto definition = SimTest::MakeDefinition();
    Randomator random{1u};
    City city{*definition, &random, 0, false};
    Station* station = city.AddStation(StationType::CIRCLE, 0, {0, 0}, false, -1, false);
    ASSERT_NE(station, nullptr);
    std::vector<std::unique_ptr<Peep>> crowd;
    for (int i = 0; i < 12; ++i) {
        crowd.push_back(std::make_unique<Peep>(definition->GetTheme(), StationType::SQUARE, i));
    }
    auto complain = [&] {
        for (std::size_t i = 0; i < crowd.size(); ++i) {
            SimulationAudioEvent report;
            report.type = AudioEventType::PeepImpatient;
            report.station = station;
            report.peep = crowd[i].get();
            report.pan = 0.1f * static_cast<float>(i % 10);
            hub->ScheduleEvent(AudioEvent::FromSimulation(report));
        }
    };
    hub->SetScheduledPulseTimeScale(TimeScale::Double);
    for (const double until = Now() + 3.0; Now() < until;) { // the master pulse takes the new speed on its next beat
        output->Pump();
        hub->Update(0.05f);
    }
    ASSERT_EQ(&hub->ActivePulseTimeScale(), &TimeScale::Double);

    PeepImpatient grumble(AudioEventFilter(AudioEventType::PeepImpatient), 5, 0.8f, 1.0f, 0.0f);
    grumble.Activate(nullptr);
    grumble.Reset();
    FakePulse pulse;
    pulse.time = Now() + 1.0; // ahead of the pumped clock
    pulse.step = 1;           // the second step of the pulse: the crowd is heard on no other
    complain();
    Pulses(grumble, pulse, 1);
    EXPECT_TRUE(notes.empty());

    pulse.step = 0;
    const double at = pulse.time;
    complain();
    Pulses(grumble, pulse, 1);
    ASSERT_EQ(notes.size(), 6u); // five jumps of the double-speed set and one hush
    std::set<std::string> jumps;
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(notes[i].name.rfind("peep_jump_", 0), 0u) << notes[i].name;
        EXPECT_EQ(notes[i].name.substr(notes[i].name.size() - 3), "_2x") << notes[i].name;
        EXPECT_FLOAT_EQ(notes[i].gain, 0.8f);
        EXPECT_FLOAT_EQ(notes[i].pitch, 1.0f);
        EXPECT_FLOAT_EQ(notes[i].pan, 0.1f * static_cast<float>(i));
        // A random 0.01 to 0.2 s after the pulse, halved at double speed.
        EXPECT_GE(notes[i].time, at + 0.005 - 1e-6);
        EXPECT_LE(notes[i].time, at + 0.1 + 1e-6);
        jumps.insert(notes[i].name);
    }
    EXPECT_EQ(jumps.size(), 5u);
    EXPECT_EQ(notes[5].name, "peep_psst_2x");
    EXPECT_FLOAT_EQ(notes[5].gain, 0.4f);
    EXPECT_DOUBLE_EQ(notes[5].time, at);
    EXPECT_EQ(grumble.BurstVoices().size(), 6u);
    grumble.Deactivate();
    hub->SetScheduledPulseTimeScale(TimeScale::Single);
    city.Release();
}

TEST_F(MusicPlaybackTest, ALongerTrainChimesLower) {
    const std::pair<int, float> cases[] = {{0, 1.0f}, {1, 0.9375f}, {4, 0.75f}, {8, 0.5f}, {12, 0.5f}};
    for (const auto& [cars, pitch] : cases) {
        EXPECT_NEAR(TrainArrives::PitchForLength(1.0f, cars), pitch, 1e-6f) << cars << " cars";
    }
}

TEST_F(MusicPlaybackTest, TheClockMetronomeTicksThirteenFadingTicksAfterASpeedChange) {
    Metronome clock(AudioEventFilter(), true, {"metronome_0"}, 0.5f, "Clock");
    clock.Activate(nullptr);
    clock.Reset();
    FakePulse pulse;
    Pulses(clock, pulse, 3);
    EXPECT_TRUE(notes.empty()); // paused until the player changes the speed
    hub->ScheduleEvent(
        AudioEvent::CreateUIEvent(UIEventType::Click, UIAudioProfile::Play, nullptr, -1.0f, GameScreen::None, false));
    Pulses(clock, pulse, 20);
    ASSERT_EQ(notes.size(), 13u); // then it pauses itself
    EXPECT_FLOAT_EQ(notes[0].gain, 0.5f);
    for (std::size_t i = 1; i < notes.size(); ++i) {
        float expected = 0.5f * (1.0f - std::pow(static_cast<float>(i) / 13.0f, 0.31623f));
        EXPECT_NEAR(notes[i].gain, expected, 1e-5f) << i;
        EXPECT_LT(notes[i].gain, notes[i - 1].gain);
    }
    EXPECT_TRUE(clock.IsPaused());
    clock.Deactivate();
}

TEST_F(MusicPlaybackTest, TheBeatStartsAfterItsDelayAndFadesInOnItsRhythm) {
    Beat beat(AudioEventFilter(AudioEventType::StartGame), false);
    beat.gain = 0.8f;
    beat.FadeInLength = 4;
    beat.Rhythms = {12, 6};
    beat.Activate(nullptr);
    beat.Reset();
    Beat::RhythmIndex = 3; // 3 mod 2: every sixth step
    hub->ScheduleEvent(AudioEvent::CreateEvent(hub->DspTime(), AudioEventType::StartGame, 0.5f, 1.0f, -1.0f));
    FakePulse pulse;
    pulse.steps = 12;
    pulse.duration = 0.25;
    Pulses(beat, pulse, 14); // 3.5 s: nothing before 3.333 s past the reset
    EXPECT_TRUE(notes.empty());
    Pulses(beat, pulse, 36);
    ASSERT_GE(notes.size(), 5u);
    const float fade[] = {0.0125f, 0.112f, 0.403f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(notes[i].name, "perc_kick");
        EXPECT_NEAR(notes[i].gain, 0.8f * fade[i], 0.001f) << i; // the first hit, at gain 0, is silent
        if (i > 0) {
            EXPECT_NEAR(notes[i].time - notes[i - 1].time, 6 * 0.25, 1e-9);
        }
    }
    EXPECT_FLOAT_EQ(notes[0].pan, 0.495f); // the silent first hit took 0.33
    EXPECT_FLOAT_EQ(notes[1].pan, 0.66f);
    EXPECT_EQ(beat.Count(), static_cast<int>(notes.size()) + 1);
    beat.Deactivate();
    Beat::RhythmIndex = 0;
}

TEST_F(MusicPlaybackTest, NotesTransposeWithinTheBanksOctaves) {
    EXPECT_EQ(Note::Transpose("C3", 12, false), "C4");
    EXPECT_EQ(Note::Transpose("B5", 1, false), "C5"); // one octave back into range
    EXPECT_EQ(Note::Transpose("C2", -1, false), "B2");
    EXPECT_EQ(Note::Transpose("A#", 3, true), "C#");
    EXPECT_EQ(Note::ShiftOctave("F#3", 1), "F#4");
    EXPECT_EQ(Note::ShiftOctave("G5", -2), "G3");
    EXPECT_EQ(Note::RemoveOctave("D#4"), "D#");
    EXPECT_EQ(Audio::ToPalindrome({1, 2, 3, 4}), (std::vector<int>{1, 2, 3, 4, 3, 2}));
    EXPECT_EQ(Audio::ToPalindrome({1, 2}), (std::vector<int>{1, 2}));
}

TEST_F(MusicPlaybackTest, MenuLinesPanWithTheirScreenAndStartOnTheirRhythmsBeat) {
    // A point at the right edge of the view, within the listener's radius: all in the right channel.
    EXPECT_EQ(MenuScreenPan::ChannelGains(1.0f, 1.0f), (std::pair<float, float>{0.0f, 1.0f}));
    EXPECT_EQ(MenuScreenPan::ChannelGains(0.25f, 0.5f), (std::pair<float, float>{0.375f, 0.125f}));
    // The offset turns against the screen's rotation and grows with its scale.
    Vector2 point = MenuScreenPan::PointOf({{100.0f, 50.0f}, 90.0f, 2.0f}, {10.0f, 0.0f});
    EXPECT_NEAR(point.x, 100.0f, 1e-4f);
    EXPECT_NEAR(point.y, 30.0f, 1e-4f);

    struct Case {
        int rhythm;
        std::vector<int> starts;
    };
    for (const Case& c : {Case{16, {0, 4, 8}}, Case{21, {0, 3, 6, 9}}, Case{12, {0, 3, 4, 6, 8, 9}},
                          Case{20, {0, 4, 8}}, Case{7, {0}}}) {
        std::set<int> seen;
        for (int i = 0; i < 200; ++i) {
            seen.insert(MenuLinePlayback::PickStartingStep(c.rhythm));
        }
        EXPECT_EQ(seen, std::set<int>(c.starts.begin(), c.starts.end())) << "rhythm " << c.rhythm;
    }

    // A menu line plays its phrase until a game starts.
    MenuLinePlayback line(AudioEventFilter(AudioEventType::LineChanged), false, 0.5f, nullptr, 0);
    line.Activate(nullptr);
    line.Reset();
    ASSERT_GT(line.Rhythm(), 0);
    FakePulse pulse;
    pulse.steps = 12;
    Pulses(line, pulse, 3 * line.Rhythm());
    EXPECT_EQ(line.PlayCount(), 3); // no environment: no note names, so nothing sounds, but the phrase moves on
    hub->ScheduleEvent(AudioEvent::CreateUIEvent(UIEventType::Click, UIAudioProfile::StartGame, nullptr, -1.0f,
                                                 GameScreen::None, false));
    EXPECT_TRUE(line.IsStopped());
    Pulses(line, pulse, 2 * line.Rhythm());
    EXPECT_EQ(line.PlayCount(), 3);
    line.Deactivate();
}

// A London game with two lines, its music followed note by note.
class MusicGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedGame::LoadContent();
        observer = AudioPlayer::SetNoteObserver(&Record, &notes);
        Audio::SeedMusicRandom(11);
    }
    void TearDown() override { AudioPlayer::SetNoteObserver(observer.first, observer.second); }

    static PlayScript TwoLines(int weeks) {
        std::string error;
        std::optional<PlayScript> script =
            PlayScript::Parse(R"({"city": "london", "seed": 7, "weeks": )" + std::to_string(weeks) + R"(, "lines": [
            {"hour": 1, "stations": ["first.circle", "first.triangle"]},
            {"hour": 1, "stations": ["first.triangle", "first.square"]}]})",
                              error);
        EXPECT_TRUE(script) << error;
        return *script;
    }

    GlobalStateGuard guard;
    std::pair<AudioPlayer::NoteObserver, void*> observer;
    std::vector<HeardNote> notes;
};

TEST_F(MusicGameTest, TheLinesPlayTheirNotesOnThePulseAndOtherLinesDimWhileOneIsSelected) {
    ScriptedGame player(TwoLines(1), nullptr);
    ASSERT_TRUE(player.EnableMusic(""));
    ASSERT_TRUE(player.Start()) << player.Error();
    while (player.Frame() && player.Now().hour < 60) {
    }
    ASSERT_FALSE(player.Failed()) << player.Error();

    // Week 0 of London: line 0 plays the first note of the first sequence (C), line 1 of the second (D), in
    // whichever octave the transposition and the octave jumps put it.
    const double step = AudioDatabase::MasterPulsePeriod / 12.0;
    std::vector<const HeardNote*> melody;
    std::map<std::string, int> families;
    for (const HeardNote& n : notes) {
        std::string family = n.name.substr(0, n.name.find('_'));
        ++families[family];
        if (family == "LineLoop") {
            melody.push_back(&n);
        }
    }
    ASSERT_GT(melody.size(), 20u);
    std::map<char, std::vector<double>> byLine;
    for (const HeardNote* n : melody) {
        const std::string note = n->name.substr(n->name.rfind('_') + 1);
        ASSERT_TRUE(note[0] == 'C' || note[0] == 'D') << n->name;
        EXPECT_GE(n->gain, 0.12f * 0.75f - 1e-4f) << n->name; // the dynamic range 0.12 .. 0.36, at full line gain
        EXPECT_LE(n->gain, 0.36f + 1e-4f) << n->name;
        EXPECT_GE(n->pan, 0.0f);
        EXPECT_LE(n->pan, 1.0f);
        // On the twelve-step grid of the master pulse (no swing in the built-in loadouts).
        double steps = (n->time - melody.front()->time) / step;
        EXPECT_NEAR(steps, std::round(steps), 1e-6) << n->name;
        byLine[note[0]].push_back(n->time);
    }
    // Each line keeps its rhythm: notes 12, 6 or 4 steps apart (the rhythm of its link count), or a multiple
    // where a note found no station.
    for (const auto& [line, times] : byLine) {
        ASSERT_GT(times.size(), 5u) << line;
        for (std::size_t i = 1; i < times.size(); ++i) {
            int apart = static_cast<int>(std::lround((times[i] - times[i - 1]) / step));
            EXPECT_TRUE(apart % 4 == 0 || apart % 6 == 0) << line << " " << apart;
        }
    }
    EXPECT_GT(families["metronome"], 0);
    EXPECT_GT(families["Engine"], 0);
    EXPECT_GT(families["PeepEmbarks"], 0);
    EXPECT_GT(families["TrainArrives"], 0);

    auto* environment = dynamic_cast<AudioEnvironment*>(player.GetGame()->GetCity().AudioEnvironment());
    ASSERT_NE(environment, nullptr);
    City& city = player.GetGame()->GetCity();
    ASSERT_GE(city.LineCount(), 2);
    city.GetLine(0)->SetIsSelected(true);
    environment->Update(TimeInterval(0.125f, TimeScale::Single));
    EXPECT_FLOAT_EQ(environment->GetLineGain(city.GetLine(1)->Index()), 0.625f);
    EXPECT_FLOAT_EQ(environment->GetLineGain(city.GetLine(0)->Index()), 1.0f);
    environment->Update(TimeInterval(0.125f, TimeScale::Single));
    EXPECT_FLOAT_EQ(environment->GetLineGain(city.GetLine(1)->Index()), 0.25f);
    EXPECT_FLOAT_EQ(city.GetLine(1)->Gain(), 0.25f); // what the line's train chimes are scaled by
    city.GetLine(0)->SetIsSelected(false);
    environment->Update(TimeInterval(0.25f, TimeScale::Single));
    EXPECT_FLOAT_EQ(environment->GetLineGain(city.GetLine(1)->Index()), 1.0f);
}

// The bytes of a recording after its 44-byte header, digested as the meter digests the mix.
std::uint64_t RecordedDigest(const std::string& path, std::vector<char>* all = nullptr) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::uint64_t digest = 14695981039346656037ull;
    for (std::size_t i = 44; i < bytes.size(); ++i) {
        digest = (digest ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    }
    if (all) {
        *all = std::move(bytes);
    }
    return digest;
}

// The recordings go to a folder of the test's own, never into the source tree.
std::filesystem::path RenderFolder() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quelmir-render-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

TEST_F(MusicGameTest, AWeekOfLondonRendersLoudEnoughWithoutClipping) {
    const std::string wav = (RenderFolder() / "london-week.wav").string();
    LogCapture log;
    ScriptedGame player(TwoLines(1), nullptr);
    ASSERT_TRUE(player.EnableMusic(wav));
    ASSERT_TRUE(player.Run()) << player.Error();
    ASSERT_TRUE(player.FinishRecording());
    const ScriptedGame::MusicMeter& music = player.Music();
    EXPECT_EQ(music.clipped, 0);
    EXPECT_LT(music.peak, 1.0f);
    ASSERT_GE(music.hourRms.size(), 160u);
    // From the hour after the first lines open (hour 1) every hour sounds, and none is too loud.
    for (std::size_t hour = 2; hour < music.hourRms.size(); ++hour) {
        EXPECT_GT(music.hourRms[hour], 0.002) << "hour " << hour;
        EXPECT_LT(music.hourRms[hour], 0.35) << "hour " << hour;
    }
    EXPECT_EQ(std::filesystem::file_size(wav), 44u + static_cast<std::uintmax_t>(music.frames) * 4u);
    // The file holds the mix as it was mixed, every buffer in its place.
    EXPECT_EQ(RecordedDigest(wav), music.digest);
    std::filesystem::remove_all(RenderFolder());
    // Every sound the week asked for was in the bank: the loaded trains play their line's note, and the line
    // loops' octave jumps and the screens' chords stay within the bank's octaves.
    EXPECT_FALSE(log->Contains("' is null.")) << "a sound the bank lacks was asked for";
    int loadedEngines = 0;
    for (const HeardNote& n : notes) {
        if (n.name.rfind("Engine_", 0) == 0 && n.name.find("_Noise_") == std::string::npos) {
            ++loadedEngines;
            EXPECT_TRUE(Note::IsLineNote(n.name.substr(n.name.rfind('_') + 1))) << n.name;
        }
    }
    EXPECT_GT(loadedEngines, 0) << "no train with passengers sounded its line's note";
}

// An offline render replays: one script rendered twice gives the same file, byte for byte, and each file holds
// exactly the values that were mixed, in order.
TEST_F(MusicGameTest, RenderingOneScriptTwiceGivesTheSameFile) {
    std::vector<char> takes[2];
    for (int take = 0; take < 2; ++take) {
        Audio::SeedMusicRandom(100 + static_cast<std::uint64_t>(take)); // whatever ran before: the render seeds it
        const std::string wav = (RenderFolder() / ("take" + std::to_string(take) + ".wav")).string();
        ScriptedGame player(TwoLines(1), nullptr);
        ASSERT_TRUE(player.EnableMusic(wav));
        ASSERT_TRUE(player.Start()) << player.Error();
        while (player.Frame() && player.Now().hour < 14) {
        }
        ASSERT_FALSE(player.Failed()) << player.Error();
        ASSERT_TRUE(player.FinishRecording());
        EXPECT_GT(player.Music().frames, 24000 * 10);
        EXPECT_EQ(RecordedDigest(wav, &takes[take]), player.Music().digest) << "take " << take;
    }
    ASSERT_EQ(takes[0].size(), takes[1].size());
    EXPECT_TRUE(takes[0] == takes[1]) << "the two renders differ";
    std::filesystem::remove_all(RenderFolder());
}

} // namespace
