#pragma once
// A game played without a player: a small JSON script names the city, mode and seed, the lines to draw (stations
// by id or by tag, at a game hour), how the weekly upgrade offer is answered and the game speed, and the driver
// runs the game frame by frame as the application does (the audio hub's update, then the game's), on the offline
// audio clock, as fast as the machine allows. It reports one line per game day and a summary at game over or
// after the script's weeks. Runs are reproducible from the seed and the script.
//
// A game saved and resumed by the driver goes on in the same session: the run's random sources and the hub's
// pulses carry over (the record holds neither), so that it plays on as the uninterrupted game does (the record
// holds the running state, down to each station's centrality and what each passenger's last route search found).
//
// Used by the headless player tool, the end-to-end tests and the simulation benchmark. A run lives on one thread
// (the one that calls it). Each run gives its city random sources of its own (seeded from the script), its own
// route search, audio seam and line editor, and plays on an engine context of its own (Engine::CreateContext,
// taken from the engine current where the run is made: its own frame clock and offline audio output), so that
// several runs may take turns frame by frame on one thread, or play at once on threads of their own, and each
// plays as it plays alone. The context and the screen factory are the thread's current ones only during each
// of the run's calls (Start, Frame, Save, Restore, WithinRun) and put back after.

#include "content/AssetType.h"
#include "content/GameMode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class AStar;
class AudioSystem;
class Engine;
class CityDefinition;
class Game;
class GameArchive;
class Line;
class Station;

struct PlayScript {
    // Bounds that keep a script's run and memory small whatever the text says.
    static constexpr int MaxWeeks = 1000;
    static constexpr int MaxLines = 64;
    static constexpr int MaxStationsPerLine = 64;
    static constexpr int MaxSpeedChanges = 256;
    static constexpr int HoursPerWeek = 7 * 24;
    // Largest script file the tool reads.
    static constexpr std::uint64_t MaxScriptBytes = 1024 * 1024;

    // A station by its id (the slot it is stored in) or, when `tag` is set, by the tag the city gives it.
    struct StationRef {
        int id = -1;
        std::string tag;
        std::string ToString() const;
    };
    // A line drawn from the first station through the others, at `hour` or once every station is open; a line
    // that waits for a station holds up no other line.
    struct LineStep {
        int hour = 0;
        std::vector<StationRef> stations;
    };
    // From `hour` on, the game runs at double speed or not.
    struct SpeedStep {
        int hour = 0;
        bool isDouble = false;
    };

    std::string city = "london";
    GameMode mode = GameMode::CLASSIC;
    std::uint32_t seed = 1;
    int weeks = 4;
    std::vector<LineStep> lines;
    std::vector<SpeedStep> speeds;
    // The weekly offer: the first button whose kind comes earliest in this list; the leftmost when none is listed.
    std::vector<AssetType> offerPreference;
    // The game is saved and resumed from its record at the end of the first game day that ends at or after this
    // hour (game hours since the start): at midnight nothing of the day is still to come that the record leaves
    // out (the day's passengers still to appear are made again on resume).
    std::optional<int> saveHour;
    // A built-in scenario (its id, e.g. "tutorial"), played on its own city: the built-in city of the same id,
    // which `city` names when the script leaves it out. The run ends when its last event is done.
    std::string scenario;
    // The built-in achievements are judged and what they log is printed ("hour H log: ..."); a "challenge" or
    // "bests" turns this on too.
    bool achievements = false;
    // The achievement played as the game's challenge (its id); empty for none.
    std::string challenge;
    // The profile's best classic scores by city id before the game starts: start-up then completes the score goals
    // they reach, as for an older profile.
    std::vector<std::pair<std::string, int>> bests;
    static constexpr int MaxBests = 64;

    bool UsesAchievements() const { return achievements || !challenge.empty() || !bests.empty(); }
    // Played as the daily challenge: the game takes the installed challenge's board, expiry and first attempt
    // when it starts, and hands its score to the challenge when it ends.
    bool daily = false;

    // The script in `text`, or nothing with `error` saying what is wrong (never throws, whatever the text).
    static std::optional<PlayScript> Parse(std::string_view text, std::string& error);
};

class ScriptedGame {
public:
    // What one day line and the summary show.
    struct Snapshot {
        int hour = 0; // game hours since the start
        int day = 0;
        int stations = 0;
        int waiting = 0;
        int delivered = 0;
        int score = 0;
        int lines = 0;
        bool isOver = false;
    };

    // Each printed line (day lines, events, the summary) goes to `sink` without a newline; a null sink prints
    // nothing and the day lines are not even written out (a benchmark's frames stay free of them).
    using Sink = std::function<void(const std::string&)>;

    // Frames are one offline audio buffer long (1024 frames at 24 kHz).
    static constexpr double FrameSeconds = 1024.0 / 24000.0;
    // Frames in a row in which the clock may stand still (an offer that cannot be answered, say) before the run
    // stops as stalled.
    static constexpr int MaxStalledFrames = 20000;

    ScriptedGame(PlayScript script, Sink sink);
    ~ScriptedGame();
    ScriptedGame(const ScriptedGame&) = delete;
    ScriptedGame& operator=(const ScriptedGame&) = delete;

    // Loads the built-in themes, scenarios and train sets as the game does at start-up (once per process, before
    // any run starts on a thread of its own); each run reads its city's built file itself.
    static void LoadContent();
    // The built-in achievements and the edition's id tables, as start-up loads them (once per process, for runs
    // whose script uses achievements: they complete achievements in the process's one profile, so such a run plays
    // alone).
    static void LoadAchievements();

    // ---- City ----
    // Plays `city` (a user-made map, a benchmark's own city) in place of the built-in city the script names; the
    // run owns it from here on. Before Start() only: false, and nothing changed, once started or for no city.
    bool UseCity(std::unique_ptr<CityDefinition> city);

    // Starts the game; false (with the reason printed) when the city or the scenario is unknown, or the scenario
    // is not the city's own.
    bool Start();
    // One frame. False once the run is over: game over, the script's weeks played, or a failure.
    bool Frame();
    // Starts and plays to the end; true when the run ended without a failure (game over counts as an end).
    bool Run();

    // ---- Music ----
    // Before Start() only (false once started): the city plays the music of its loadout on the audio clock (the
    // hub waits for the offline clock to run, so the game's clock starts a buffer later than without music), and
    // the mixed output is measured per game hour and, when `wavPath` is not empty, recorded to that WAV file
    // (written whole, or not at all, once the run ends or the player goes).
    bool EnableMusic(std::string wavPath);
    struct MusicMeter {
        std::vector<double> hourRms; // per game hour since the start, over both channels
        float peak = 0.0f;           // the largest magnitude of any output value
        long long clipped = 0;       // output values of magnitude 1 or more
        long long frames = 0;        // frames mixed
        // FNV-1a over the little-endian 16-bit values of the mix in order, as a recording of it holds them.
        std::uint64_t digest = 14695981039346656037ull;
    };
    const MusicMeter& Music() const { return meter; }
    // Ends the recording and waits for the file; true when it was written whole (and when nothing is recorded).
    bool FinishRecording();
    // Calls `call` with the run's engine context current (to draw the run's game, say, as its frames see it).
    void WithinRun(const std::function<void()>& call);

    // ---- State ----
    Game* GetGame() const { return game.get(); }
    // The engine context the run's game plays on (its frame clock, audio output).
    Engine& EngineContext() const { return *engine; }
    // The run's route search (its questions asked, for the benchmark); null before Start.
    const AStar* RouteSearch() const;
    Snapshot Now() const;
    bool Failed() const { return failed; }
    const std::string& Error() const { return error; }
    long long FrameCount() const { return frames; }
    // The line the run ended with; empty until it ends.
    const std::string& Summary() const { return summary; }
    const PlayScript& Script() const { return script; }

    // ---- Saving ----
    // The game's record written out; empty when the game cannot be saved now.
    std::vector<std::uint8_t> Save() const;
    // Replaces the game by the one `bytes` hold; false, with the reason printed, when it cannot.
    bool Restore(const std::vector<std::uint8_t>& bytes);

    static std::string Format(const Snapshot& snapshot);

private:
    struct Scopes;
    class Active;

    int ElapsedHours() const;
    void Fail(const std::string& message);
    void Finish(const char* why);
    void AnswerOffer();
    // Places what the inventory holds where it helps most (see the source).
    void ApplyUpgrades();
    // The station of `line` with the most passengers waiting (the first such by slot), or null.
    const Station* BusiestStationOn(const Line& line) const;
    void InstallGame(std::unique_ptr<Game> newGame);
    void ReleaseGame();
    void RunScriptSteps(int hour);
    // Why the lines of `step` cannot be drawn now: the first station not open, and whether it never will.
    const PlayScript::StationRef* FirstClosedStation(const PlayScript::LineStep& step, bool& neverOpens) const;
    // One line per script line that was never drawn (at the end of the run).
    void ReportLinesNotDrawn();
    // Whether this frame's update is expected to carry the clock past midnight.
    bool IsLastFrameOfDay() const;
    void SaveAndResume();
    Station* Find(const PlayScript::StationRef& ref) const;
    bool DrawLine(const PlayScript::LineStep& step);

    void MeasureMusic(const float* buffer, int frameCount);
    // A challenge's pause: the breach said once, then the run presses play as a player would; a limit still broken
    // refuses it and ends the run.
    void AnswerChallengePause();
    // An upgrade drop asked of the challenge first; false (said) when it refuses it.
    bool ChallengeAllowsDrop(AssetType type, const Line& line);
    void PrintLog(std::string_view line);

    PlayScript script;
    Sink sink;
    bool isMusical = false;
    std::string wavPath;
    std::vector<float> mixBuffer;
    MusicMeter meter;
    std::vector<double> hourSquares;
    std::vector<long long> hourValues;
    bool isSilent;                  // no sink was given
    std::unique_ptr<Engine> engine; // goes last
    std::unique_ptr<Scopes> scopes;
    std::unique_ptr<AudioSystem> hub;
    std::unique_ptr<CityDefinition> definition;
    std::unique_ptr<Game> game;
    long long frames = 0;
    int stalledFrames = 0;
    int offerFramesOpen = 0; // frames the weekly offer has stood open
    float lastClockTime = 0.0f;
    float lastClockStep = 0.0f; // how far the clock moved in the last frame that moved it
    int lastDayReported = -1;
    // Where each of the script's lines stands: its hour not come, waiting for a station (reported once), or done
    // (drawn, refused or dropped).
    enum class LineProgress : std::uint8_t { Due, Waiting, Done };
    std::vector<LineProgress> lineProgress;
    std::size_t firstOpenLine = 0; // every line before it is done
    int linesToDraw = 0;           // lines neither done nor dropped; each keeps a train from the inventory
    std::size_t nextSpeed = 0;
    bool saved = false;
    // Upgrade kinds the challenge refused on a line (line index, kind): the run does not drop them there again.
    std::set<std::pair<int, int>> refusedDrops;
    bool failed = false;
    bool finished = false;
    std::string error;
    std::string summary;
};
