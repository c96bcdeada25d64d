#pragma once
// The pulsed music of a city: the line melodies, the voices of stations, passengers and trains, and the
// accompaniment, arpeggio, metronome and beat around them, plus the front end's ambient lines. Each is a Playback
// that its module definition makes and a PulsedAudioModule drives. Main thread only.

#include "content/GameScreen.h"
#include "engine/LifeToken.h"
#include "music/Playback.h"

#include <cstdint>
#include <string>
#include <vector>

class Station;
class Train;

// Every line's repeating melody through its stations: pitch from the line's note, timbre from the station's
// shape, pan from the station's place, loudness and attack from its crowding, rhythm from the line's length.
class LineLoop final : public Playback {
public:
    LineLoop(const AudioEventFilter& eventFilter, bool important, const std::vector<int>& rhythmList, float variation);
    std::string ToString() const override { return "[LineLoop]"; }
    void Reset() override;
    void OnPulse() override;
    void AddEventListeners() override;

    bool IsPaused() const { return paused; }
    // The newest event collected for the line (null before the first), the sample of the last note played and
    // its start on the audio clock (seconds; empty and 0 before the first note).
    const AudioEvent* LastEvent() const { return e.get(); }
    const std::string& LastSample() const { return lastSample; }
    double LastSampleTime() const { return lastSampleTime; }
    LifeWatch Watch() const { return life.Watch(); }
    int Rhythm() const { return rhythm; }
    int RhythmOffset() const { return rhythm_offset; }
    void SetRhythmOffset(int value) { rhythm_offset = value; }
    const std::vector<int>& Rhythms() const { return rhythms; }
    const std::vector<int>& Steps() const { return steps; }
    int PlayCount() const { return playCount; }
    int ShapeIndex() const { return shapeIndex; }
    // The rhythm chosen for `liveLinks` links, and the starting steps for it on a pulse of `pulseSteps` steps.
    void UpdateRhythm(int liveLinks, int stepCount);
    // The delay of the current note for a pulse lasting `pulseDuration` s of `pulseSteps` steps.
    double GetSwing(double duration, int stepCount) const;
    // The station's load, 0 (empty) .. 1 (full, or beyond on one line).
    static float StationLoad(int waiting, int capacity, int lineCount);

    double Swing = 0.0;
    std::vector<int> Swing_Range;
    std::vector<int> Steps_Double, Steps_5BarTriplet, Steps_DottedWhole, Steps_4BarTriplet, Steps_Whole,
        Steps_DottedHalf, Steps_2BarTriplet, Steps_Half, Steps_1BarTriplet, Steps_Quarter, Steps_4BarQuintuplet,
        Steps_3BarQuintuplet, Steps_2BarQuintuplet, Steps_4BarSeptuplet, Steps_3BarSeptuplet, Steps_2BarSeptuplet;
    float Octave_Chance = 0.0f;
    bool EmptyStations_Mute = false;
    bool EmptyStations_DuckPrev = false;

private:
    void UpdateNote();
    bool OnDesiredStep();
    void PlaySequence();
    const Station* StationAt(int index) const;
    float GetGain(const Station* station) const;

    bool paused = false;
    std::shared_ptr<AudioEvent> e;
    std::shared_ptr<AudioEvent> s;
    int rhythm_offset = 0;
    int rhythm = 0;
    std::vector<int> steps = {0};
    bool startingStepUpdated = false;
    int startingStep = 0;
    int liveLinkCount_last = 0;
    int playCount = 0;
    int shapeIndex = 0;
    std::vector<int> rhythms;
    std::string lastSample;
    double lastSampleTime = 0.0;
    LifeToken life;
};

// A note when a station joins a line (or a line button is picked); at most two ring at once.
class StationAdded final : public Playback {
public:
    StationAdded(const AudioEventFilter& eventFilter, bool important, float stationGain, std::string scenario)
        : Playback(eventFilter, important), Gain(stationGain), Scenario(std::move(scenario)) {}
    std::string ToString() const override { return "[StationAdded]"; }
    void Reset() override;
    void OnPulse() override;
    static void CullVoices();
    // The station voices of this thread's hubs (a hub and its games live on one thread).
    static std::vector<AudioSample*>& StaticVoices();
    // A hub that goes takes its voices out of the list.
    static void ForgetVoicesOf(const AudioSystem& hub);

    float Gain;
    std::string Scenario;
};

// The swelling warning figure while stations are overcrowded.
class StationCountdown final : public Playback {
public:
    StationCountdown(const AudioEventFilter& eventFilter, bool important, std::vector<std::string> sampleNames,
                     int fadeLength, std::vector<float> gainSequence);
    std::string ToString() const override { return "[StationCountdown]"; }
    void Reset() override;
    void OnPulse() override;
    void AddEventListeners() override;
    float LastGain() const { return gain; }

    std::vector<int> SampleOrder;
    std::vector<float> GainSeq;
    int Fade_Length;

private:
    void PlaySequence();

    int Fade_Count = 0;
    int gainIndex = 0;
    int sampleIndex = 0;
    int startStep = 0;
    bool ready = false;
    bool start = false;
    bool fadeIn = false;
    bool isPaused = false;
};

// Waiting passengers grumbling in short bursts.
class PeepImpatient final : public Playback {
public:
    PeepImpatient(const AudioEventFilter& eventFilter, int eventLimit, float burstGain, float burstPitch,
                  float burstVar);
    ~PeepImpatient() override;
    std::string ToString() const override { return "[PeepImpatient]"; }
    void Reset() override { isGameOver = false; }
    void Deactivate() override;
    void OnSampleRecycled(AudioSample& voice) override;
    void OnPulse() override;
    void AddEventListeners() override;
    const std::vector<AudioSample*>& BurstVoices() const { return audioSamples; }

    int Event_Limit;

private:
    void ReleaseVoices();

    bool isGameOver = false;
    std::vector<AudioSample*> audioSamples;
};

// A chime when a train stops where passengers change; longer trains sound lower.
class TrainArrives final : public Playback {
public:
    TrainArrives(const AudioEventFilter& eventFilter, int eventLimit)
        : Playback(eventFilter, false), Event_Limit(eventLimit) {}
    std::string ToString() const override { return "[TrainArrives]"; }
    void OnPulse() override;
    // The pitch of a train of `railcars` cars from a base pitch.
    static float PitchForLength(float basePitch, int railcars);

    int Event_Limit;
};

// A held tone while a new line is being drawn.
class LineCreated final : public Playback {
public:
    using Playback::Playback;
    std::string ToString() const override { return "[LineCreated]"; }
    void OnPulse() override;
    void ClearLoop();

private:
    AudioSample* loop = nullptr;
    std::string loopName;
};

// A looped engine under each moving train.
class TrainEngine final : public Playback {
public:
    TrainEngine(const AudioEventFilter& eventFilter, bool assignEngineByLine);
    ~TrainEngine() override;
    std::string ToString() const override { return "[TrainEngine]"; }
    void Deactivate() override;
    void Pause() override { FadeOutAll(fadeTime, false); }
    void Reset() override;
    void Update() override { PruneGoneTrains(); }
    void OnPulse() override;
    void AddEventListeners() override;
    double GetFadeTime() const;
    std::size_t LoopCount() const { return loops.size(); }

    static const std::vector<std::string> ARRHYTHMIC_ENGINES;
    static std::vector<std::string> Engines;
    bool AssignEngineByLine;

private:
    struct Loop {
        const Train* train = nullptr;
        int trainId = -1;
        AudioSample* sample = nullptr;
        std::string sampleName;
        float gain = 1.0f;
        float pitch = 1.0f;
    };
    void InitCheck(const Train& train);
    std::string GetSampleName(const Train* train);
    void StartLoop(Loop& loop, double dspTime, double fade);
    void FadeOutAll(double seconds, bool drop);
    void FadeInAll();
    const Train* LiveTrain(const AudioEvent& e) const;
    // Loops of trains the city no longer runs are silenced at once (their pan belongs to the gone train).
    void PruneGoneTrains();

    std::vector<Loop> loops;
    int noiseID = 0;
    float noisePitch = 1.0f;
    std::string instrument;
    bool init = false;
    bool isPaused = false;
};

// The bass and strummed chords at the game's start, as stations come and change, at a week's end and at game over.
class Accompaniment final : public Playback {
public:
    using Playback::Playback;
    std::string ToString() const override { return "[Accompaniment]"; }
    void OnPulse() override;
    void PlayBass(const std::string* note);
    void PlayScreen(GameScreen screen);
    void PlayChordTone(int i, const std::string& note, int chordSize);
    std::string GetBassNoteByDay();
    static float GetPanLtoR(int i, int length) { return i == 0 ? 0.0f : static_cast<float>(i) / (length - 1); }

    static constexpr const char* CHORD_PREFIX = "chordTone_";
    int ChordTone_Pulse = 12;
    float Chord_Gain = 0.0f;
    bool PlayChords_GameOver = true;
    bool PlayChords_WeekOver = true;
    float Bass_Gain = 0.0f;

private:
    AudioSample* bassSample = nullptr;
    std::string bassNote;
};

// Short phrases from passenger events, flamming softer while events queue.
class Arpeggio final : public Playback {
public:
    Arpeggio(const AudioEventFilter& eventFilter, std::string samplePrefix, float arpeggioGain, int onStep,
             float variation, std::string arpeggioScenario, int flamLimit, int rhythm);
    std::string ToString() const override { return "[Arpeggio]"; }
    void Reset() override;
    void Update() override;
    void OnPulse() override;
    float GetGain(const AudioEvent& e) const;

    std::string prefix;
    int step;
    std::string scenario;
    int Flam_Limit;
    int Rhythm;

private:
    void PlayEvent(const AudioEvent& e);
    void LimitVoices(AudioSample* voice);
    float GetLineGainByStation(const Station* station) const;

    bool isFlamming = false;
    int flamCount = 0;
    std::string suffix;
    std::vector<AudioSample*> voices;
};

// A tick on every followed step; the clock form counts thirteen fading ticks after a speed change.
class Metronome final : public Playback {
public:
    Metronome(const AudioEventFilter& eventFilter, bool important, std::vector<std::string> sampleNames, float tickGain,
              std::string clockScenario)
        : Playback(eventFilter, important, std::move(sampleNames), tickGain), scenario(std::move(clockScenario)) {}
    std::string ToString() const override { return "[Metronome]"; }
    void Reset() override;
    void OnPulse() override;
    void AddEventListeners() override;
    bool IsPaused() const { return paused; }
    int PlayCount() const { return playCount; }
    float LastGain() const { return lastGain; }

    static constexpr int playCountLimit = 13;
    std::string scenario;

private:
    void Play();
    void OnTimeScaleChanged(const AudioEvent& e);

    bool exitingMenu = false;
    int playCount = 0;
    bool paused = true;
    float lastGain = 0.0f;
};

// A percussion hit on the steps of a rhythm, from a given week on.
class Beat final : public Playback {
public:
    using Playback::Playback;
    std::string ToString() const override { return "[Beat]"; }
    void Reset() override;
    void OnPulse() override;
    void AddEventListeners() override;
    bool IsMenu() const;
    int Count() const { return count; }

    static int RhythmIndex;
    int StartingWeekIndex = 0;
    std::vector<int> Rhythms = {12};
    std::vector<int> Rhythms_Double = {12};
    std::string Sample = "perc_kick";
    double Delay = 3.333;
    int FadeInLength = 0;

private:
    void PlaySequence();

    bool isPaused = false;
    int count = 0;
    double startTime = 0.0;
};
