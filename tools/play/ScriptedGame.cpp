#include "play/ScriptedGame.h"

#include "audio/TWKAsyncWavWriter.h"
#include "audio/TWKException.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/BuildFlags.h"
#include "base/Constants.h"
#include "base/JSONTree.h"
#include "base/SharedReadOnly.h"
#include "china/PellwickTool.h"
#include "content/AchievementDatabase.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/ScenarioDatabase.h"
#include "content/ThemeDatabase.h"
#include "content/TrainDatabase.h"
#include "editing/NewAssetScreen.h"
#include "engine/Engine.h"
#include "engine/EngineRandom.h"
#include "engine/EnumTable.h"
#include "framework/KQRandom.h"
#include "music/AudioEnvironment.h"
#include "music/AudioSystem.h"
#include "music/AudioUtility.h"
#include "online/AchievementAwards.h"
#include "save/GameArchive.h"
#include "save/Profile.h"
#include "save/ProfileData.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Clock.h"
#include "simulation/Game.h"
#include "simulation/GameAudio.h"
#include "simulation/GameScreens.h"
#include "simulation/Randomator.h"
#include "simulation/Scenario.h"
#include "simulation/Station.h"
#include "simulation/TrainTimetable.h"
#include "simulation/common/TimeScale.h"
#include "simulation/network/Asset.h"
#include "simulation/network/AssetDatabase.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineBuilder.h"
#include "simulation/network/Terminator.h"
#include "simulation/network/Track.h"
#include "simulation/network/Train.h"
#include "simulation/routes/AStar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <string_view>

namespace {

using Tree = JSON::Tree;

// Reading the script: each step names what it expected, so that a bad script says where it is wrong.
class ScriptReader {
public:
    explicit ScriptReader(std::string& errorText) : error(errorText) {}

    bool Fail(const std::string& message) {
        if (error.empty()) {
            error = message;
        }
        return false;
    }

    bool Int(const Tree& node, const std::string& what, long long low, long long high, long long& out) {
        const std::string range = " must be between " + std::to_string(low) + " and " + std::to_string(high);
        if (node.is_number_float()) {
            // The JSON layer keeps whole numbers within 64 bits as integers: a whole float ("1e300") lies beyond.
            const double value = node.get<double>();
            return Fail(what +
                        (std::isfinite(value) && value == std::floor(value) ? range : " must be a whole number"));
        }
        if (!node.is_number_integer()) {
            return Fail(what + " must be a whole number");
        }
        long long value = 0;
        if (node.is_number_unsigned()) {
            const auto u = node.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) {
                return Fail(what + range);
            }
            value = static_cast<long long>(u);
        } else {
            value = node.get<std::int64_t>();
        }
        if (value < low || value > high) {
            return Fail(what + range);
        }
        out = value;
        return true;
    }

    bool Hour(const Tree& node, const std::string& what, int& out) {
        long long value = 0;
        if (!Int(node, what, 0, static_cast<long long>(PlayScript::MaxWeeks) * PlayScript::HoursPerWeek, value)) {
            return false;
        }
        out = static_cast<int>(value);
        return true;
    }

    bool Text(const Tree& node, const std::string& what, std::string& out) {
        if (!node.is_string()) {
            return Fail(what + " must be a text");
        }
        out = node.get<std::string>();
        return true;
    }

    // Every key of `object` is one of `known`.
    bool Keys(const Tree& object, const std::string& what, std::initializer_list<std::string_view> known) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
                return Fail(what + " has an unknown key \"" + it.key() + "\"");
            }
        }
        return true;
    }

    bool Station(const Tree& node, const std::string& what, PlayScript::StationRef& out) {
        if (node.is_string()) {
            out.tag = node.get<std::string>();
            if (out.tag.empty()) {
                return Fail(what + " is an empty tag");
            }
            return true;
        }
        long long id = 0;
        if (!Int(node, what, 0, City::MAX_STATION_COUNT - 1, id)) {
            return false;
        }
        out.id = static_cast<int>(id);
        return true;
    }

    bool Line(const Tree& node, const std::string& what, PlayScript::LineStep& out) {
        if (!node.is_object()) {
            return Fail(what + " must be an object");
        }
        if (!Keys(node, what, {"hour", "stations"})) {
            return false;
        }
        if (node.contains("hour") && !Hour(node["hour"], what + ".hour", out.hour)) {
            return false;
        }
        if (!node.contains("stations") || !node["stations"].is_array()) {
            return Fail(what + ".stations must be a list");
        }
        const Tree& stations = node["stations"];
        if (stations.size() < 2 || stations.size() > static_cast<std::size_t>(PlayScript::MaxStationsPerLine)) {
            return Fail(what + ".stations must name 2 to " + std::to_string(PlayScript::MaxStationsPerLine) +
                        " stations");
        }
        for (std::size_t i = 0; i < stations.size(); ++i) {
            PlayScript::StationRef ref;
            if (!Station(stations[i], what + ".stations[" + std::to_string(i) + "]", ref)) {
                return false;
            }
            out.stations.push_back(std::move(ref));
        }
        return true;
    }

    bool Speed(const Tree& node, const std::string& what, PlayScript::SpeedStep& out) {
        if (!node.is_object()) {
            return Fail(what + " must be an object");
        }
        if (!Keys(node, what, {"hour", "speed"})) {
            return false;
        }
        if (node.contains("hour") && !Hour(node["hour"], what + ".hour", out.hour)) {
            return false;
        }
        std::string speed;
        if (!node.contains("speed") || !Text(node["speed"], what + ".speed", speed)) {
            return Fail(what + ".speed must be \"single\" or \"double\"");
        }
        if (speed != "single" && speed != "double") {
            return Fail(what + ".speed must be \"single\" or \"double\"");
        }
        out.isDouble = speed == "double";
        return true;
    }

private:
    std::string& error;
};

} // namespace

std::string PlayScript::StationRef::ToString() const {
    return tag.empty() ? "station " + std::to_string(id) : "station \"" + tag + "\"";
}

std::optional<PlayScript> PlayScript::Parse(std::string_view text, std::string& error) {
    error.clear();
    // The JSON layer bounds the nesting depth and never throws; a script is never logged.
    JSON::ParseFailure failure = JSON::ParseFailure::None;
    JSON::Value root = JSON::LoadFromStringQuietly(text, failure);
    const Tree* tree = root.Raw();
    if (!tree) {
        error = failure == JSON::ParseFailure::Overflow ? "the script holds a number out of range (beyond 64 bits)"
                : failure == JSON::ParseFailure::TooDeep
                    ? "the script nests lists and objects deeper than " + std::to_string(JSON::MaxDepth) + " levels"
                    : "the script is not valid JSON";
        return std::nullopt;
    }
    ScriptReader read(error);
    if (!tree->is_object()) {
        read.Fail("the script must be an object");
        return std::nullopt;
    }
    if (!read.Keys(*tree, "the script",
                   {"city", "mode", "seed", "weeks", "lines", "speed", "offer", "save", "scenario", "daily",
                    "achievements", "challenge", "bests"})) {
        return std::nullopt;
    }
    PlayScript script;
    if (tree->contains("city")) {
        if (!read.Text((*tree)["city"], "city", script.city)) {
            return std::nullopt;
        }
        if (script.city.empty()) {
            read.Fail("city must not be empty");
            return std::nullopt;
        }
    }
    if (tree->contains("scenario")) {
        if (!read.Text((*tree)["scenario"], "scenario", script.scenario)) {
            return std::nullopt;
        }
        if (script.scenario.empty()) {
            read.Fail("scenario must not be empty");
            return std::nullopt;
        }
        // A scenario is played on its own city, the built-in city of its id.
        if (!tree->contains("city")) {
            script.city = script.scenario;
        }
    }
    if (tree->contains("mode")) {
        std::string mode;
        if (!read.Text((*tree)["mode"], "mode", mode)) {
            return std::nullopt;
        }
        std::optional<GameMode> parsed = EnumParse<GameMode>(mode);
        if (!parsed || static_cast<int>(*parsed) >= static_cast<int>(GameMode::PLAYABLE_COUNT)) {
            read.Fail("mode must be CLASSIC, ZEN, EXTREME or SANDBOX");
            return std::nullopt;
        }
        script.mode = *parsed;
    }
    long long number = 0;
    if (tree->contains("seed")) {
        if (!read.Int((*tree)["seed"], "seed", 0, std::numeric_limits<std::uint32_t>::max(), number)) {
            return std::nullopt;
        }
        script.seed = static_cast<std::uint32_t>(number);
    }
    if (tree->contains("weeks")) {
        if (!read.Int((*tree)["weeks"], "weeks", 1, MaxWeeks, number)) {
            return std::nullopt;
        }
        script.weeks = static_cast<int>(number);
    }
    if (tree->contains("lines")) {
        const Tree& lines = (*tree)["lines"];
        if (!lines.is_array() || lines.size() > static_cast<std::size_t>(MaxLines)) {
            read.Fail("lines must be a list of at most " + std::to_string(MaxLines) + " lines");
            return std::nullopt;
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            LineStep step;
            if (!read.Line(lines[i], "lines[" + std::to_string(i) + "]", step)) {
                return std::nullopt;
            }
            script.lines.push_back(std::move(step));
        }
    }
    if (tree->contains("speed")) {
        const Tree& speeds = (*tree)["speed"];
        if (!speeds.is_array() || speeds.size() > static_cast<std::size_t>(MaxSpeedChanges)) {
            read.Fail("speed must be a list of at most " + std::to_string(MaxSpeedChanges) + " changes");
            return std::nullopt;
        }
        for (std::size_t i = 0; i < speeds.size(); ++i) {
            SpeedStep step;
            if (!read.Speed(speeds[i], "speed[" + std::to_string(i) + "]", step)) {
                return std::nullopt;
            }
            script.speeds.push_back(step);
        }
    }
    if (tree->contains("offer")) {
        const Tree& offer = (*tree)["offer"];
        if (!offer.is_array() || offer.size() > static_cast<std::size_t>(AssetTypeCount)) {
            read.Fail("offer must be a list of upgrade kinds");
            return std::nullopt;
        }
        for (std::size_t i = 0; i < offer.size(); ++i) {
            std::string name;
            const std::string what = "offer[" + std::to_string(i) + "]";
            if (!read.Text(offer[i], what, name)) {
                return std::nullopt;
            }
            std::optional<AssetType> type = EnumParse<AssetType>(name);
            if (!type || *type == AssetType::None || *type == AssetType::Count) {
                read.Fail(what + " is not an upgrade kind");
                return std::nullopt;
            }
            script.offerPreference.push_back(*type);
        }
    }
    if (tree->contains("achievements")) {
        if (!(*tree)["achievements"].is_boolean()) {
            read.Fail("achievements must be true or false");
            return std::nullopt;
        }
        script.achievements = (*tree)["achievements"].get<bool>();
    }
    if (tree->contains("challenge")) {
        if (!read.Text((*tree)["challenge"], "challenge", script.challenge)) {
            return std::nullopt;
        }
        if (script.challenge.empty()) {
            read.Fail("challenge must not be empty");
            return std::nullopt;
        }
    }
    if (tree->contains("bests")) {
        const Tree& bests = (*tree)["bests"];
        if (!bests.is_object() || bests.size() > static_cast<std::size_t>(MaxBests)) {
            read.Fail("bests must be an object of at most " + std::to_string(MaxBests) + " cities");
            return std::nullopt;
        }
        for (auto it = bests.begin(); it != bests.end(); ++it) {
            if (it.key().empty()) {
                read.Fail("bests names a city with an empty id");
                return std::nullopt;
            }
            if (!read.Int(it.value(), "bests[\"" + it.key() + "\"]", 0, 1000000000, number)) {
                return std::nullopt;
            }
            script.bests.emplace_back(it.key(), static_cast<int>(number));
        }
    }
    if (tree->contains("save")) {
        int hour = 0;
        if (!read.Hour((*tree)["save"], "save", hour)) {
            return std::nullopt;
        }
        script.saveHour = hour;
    }
    if (tree->contains("daily")) {
        const Tree& daily = (*tree)["daily"];
        if (!daily.is_boolean()) {
            read.Fail("daily must be true or false");
            return std::nullopt;
        }
        script.daily = daily.get<bool>();
        if (script.daily && !script.scenario.empty()) {
            read.Fail("a daily challenge has no scenario");
            return std::nullopt;
        }
    }
    // Steps run in the order of their hours; equal hours keep the script's order.
    std::stable_sort(script.lines.begin(), script.lines.end(),
                     [](const LineStep& a, const LineStep& b) { return a.hour < b.hour; });
    std::stable_sort(script.speeds.begin(), script.speeds.end(),
                     [](const SpeedStep& a, const SpeedStep& b) { return a.hour < b.hour; });
    return script;
}

// ---- The driver ----

namespace {

// The game log's achievement lines, handed to the run (the rest is dropped, as the tool drops the whole log).
class AchievementLog final : public ILogSink {
public:
    explicit AchievementLog(std::function<void(std::string_view)> lineSink) : print(std::move(lineSink)) {}
    void Info(std::string_view line) override { Take(line); }
    void Warning(std::string_view line) override { Take(line); }

private:
    void Take(std::string_view line) {
        for (std::string_view prefix : {"Profile: Completing achievement", "Met goal for achievement", " ... ",
                                        "We've failed an achievement", "Profile: No achievement"}) {
            if (line.substr(0, prefix.size()) == prefix) {
                print(line);
                return;
            }
        }
    }
    std::function<void(std::string_view)> print;
};

constexpr std::size_t NoDifference = static_cast<std::size_t>(-1);

// Where two game records first differ, leaving out the time they were written (the first text after the
// version and the length); NoDifference when they do not.
std::size_t FirstDifferenceAfterTimestamp(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    BinaryReader reader(a.data(), a.size());
    reader.ReadInt32();
    reader.ReadInt64();
    const std::size_t stampStart = 12;
    reader.ReadString();
    const std::size_t stampEnd = reader.Ok() ? reader.Position() : 0;
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i] && (i < stampStart || i >= stampEnd)) {
            return i;
        }
    }
    return a.size() == b.size() ? NoDifference : common;
}

// Fills the offer slot with the real upgrade offer and leaves every other slot empty (no interface is drawn).
class OfferOnlyFactory : public IGameScreenFactory {
public:
    std::unique_ptr<IGameScreen> CreateScreen(GameScreen slot, Game& game) override {
        if (slot != GameScreen::NewAsset) {
            return nullptr;
        }
        auto screen = std::make_unique<NewAssetScreen>(game);
        offer = screen.get();
        return screen;
    }
    NewAssetScreen* offer = nullptr; // owned by the game
};

} // namespace

// What the run gives its game in place of the process's own, so that several runs can be played in one process:
// the random sources (seeded from the script), the route search, the seam to its audio hub, the engine's audio
// output (its engine context's) and the screen factory, which the run installs only for each of its calls
// (Active).
struct ScriptedGame::Scopes {
    explicit Scopes(std::uint32_t seed)
        : engineRandom(seed), sharedRandom(seed), random(seed), routes(TrainTimetable::Trains()) {
        output = std::make_shared<OfflineAudioOutput>(AudioSystem::OutputSampleRate, 1024);
    }
    Scopes(const Scopes&) = delete;
    Scopes& operator=(const Scopes&) = delete;

    // The city's line editor is its game's line builder, given once the game exists (InstallGame).
    CityServices Services() { return {&engineRandom, &sharedRandom, audio.get(), &routes, nullptr}; }

    // The content the game reads may be read by runs on other threads too: nothing reloads it while runs live.
    SharedReadOnly::Hold contentReaders;
    EngineRandom engineRandom;
    // The shared kind picks some passengers' shapes and station openings: it replays from the seed too.
    KQRandomSource sharedRandom;
    Randomator random;
    // Passengers find their routes as in the game.
    AStar routes;
    std::shared_ptr<OfflineAudioOutput> output;
    OfferOnlyFactory screens;
    std::unique_ptr<GameAudio> audio;
    // With music: the hub whose loadouts the city plays, and the recording of the mix.
    AudioSystem* musicHub = nullptr;
    std::unique_ptr<Tonwerk::TWKAsyncWavWriter> recorder;
};

// The run's engine context is the thread's current engine for the span of each of its calls, and so is its
// screen factory (one a thread): the previous ones come back after it, so that runs take turns.
class ScriptedGame::Active {
public:
    explicit Active(ScriptedGame& run) : engineScope(*run.engine), previousFactory(GameScreens::InstalledFactory()) {
        if (run.scopes) {
            GameScreens::InstallFactory(&run.scopes->screens);
            InstallMusic(*run.scopes);
        }
    }
    ~Active() {
        if (musicInstalled) {
            CityAudio::Install(std::move(previousCityAudio));
        }
        GameScreens::InstallFactory(previousFactory);
    }
    // The city's music is made from the run's hub during the run's calls only.
    void InstallMusic(Scopes& runScopes) {
        if (runScopes.musicHub && !musicInstalled) {
            previousCityAudio = AudioEnvironment::InstallCityFactory(runScopes.musicHub);
            musicInstalled = true;
        }
    }
    Active(const Active&) = delete;
    Active& operator=(const Active&) = delete;

private:
    Engine::Scope engineScope;
    IGameScreenFactory* previousFactory;
    CityAudio::Factory previousCityAudio;
    bool musicInstalled = false;
};

ScriptedGame::ScriptedGame(PlayScript playScript, Sink lineSink)
    : script(std::move(playScript)), sink(std::move(lineSink)), isSilent(!sink), engine(Engine::CreateContext()) {
    if (isSilent) {
        sink = [](const std::string&) {};
    }
}

ScriptedGame::~ScriptedGame() {
    {
        Active active(*this);
        ReleaseGame();
    }
    FinishRecording();
    if (scopes) {
        scopes->audio.reset();
    }
    hub.reset();
    scopes.reset();
}

void ScriptedGame::ReleaseGame() {
    if (game) {
        game->Release();
        game.reset();
    }
}

void ScriptedGame::InstallGame(std::unique_ptr<Game> newGame) {
    ReleaseGame();
    game = std::move(newGame);
    // No device to shake; the gesture is the player's as the touch routing hands it over.
    game->GetLineBuilder().SetDoesUseHaptics(false);
    game->GetCity().SetLineEditor(&game->GetLineBuilder());
}

void ScriptedGame::LoadContent() {
    ThemeDatabase::Instance().Load();
    ScenarioDatabase::Instance().Load();
    // Made on first use otherwise: games on threads would race to make it.
    TrainDatabase::Instance();
}

void ScriptedGame::LoadAchievements() {
    if (AchievementDatabase::Instance().Count() > 0) {
        return;
    }
    // As start-up does: the edition's id tables first, then the definitions that pass through them.
    PellwickTool::GetAchievementIdOldToNewTranslate();
    PellwickTool::GetAchievementIdEnToChTranslate();
    AchievementDatabase::SetIdTranslation(&PellwickTool::TranslateDefinitionId);
    ProfileData::Hooks hooks = ProfileData::GetHooks();
    hooks.achievementIdFromStored = &PellwickTool::TranslateRecordId;
    hooks.achievementIdToStored = &PellwickTool::StoredRecordId;
    ProfileData::SetHooks(std::move(hooks));
    AchievementDatabase::Instance().Load();
}

void ScriptedGame::PrintLog(std::string_view line) {
    sink((game ? "hour " + std::to_string(ElapsedHours()) : std::string("start-up")) + " log: " + std::string(line));
}

bool ScriptedGame::UseCity(std::unique_ptr<CityDefinition> city) {
    if (!city || scopes || game) {
        return false;
    }
    definition = std::move(city);
    return true;
}

bool ScriptedGame::Start() {
    Active active(*this);
    // The built-in city's file read as the city database reads it, but owned by the run: the database's
    // definitions refer to train sets that a reload of the train database replaces. A city given through
    // UseCity stands in for it.
    const ScenarioDefinition* scenarioDefinition = nullptr;
    if (!script.scenario.empty()) {
        scenarioDefinition = ScenarioDatabase::Instance().Item(script.scenario);
        if (!scenarioDefinition) {
            Fail("no scenario \"" + script.scenario + "\"");
            return false;
        }
    }
    if (!definition) {
        // Only the cities the game itself loads: the name becomes part of a resource path.
        std::vector<std::string> cities = CityDatabase::BuiltInFileNames(BuildFlags::IsMobile);
        std::sort(cities.begin(), cities.end());
        if (std::find(cities.begin(), cities.end(), script.city) != cities.end()) {
            definition = CityDefinition::Load(script.city, false);
        }
        if (!definition) {
            std::string known;
            for (const std::string& id : cities) {
                known += (known.empty() ? "" : ", ") + id;
            }
            Fail("no city \"" + script.city + "\" (the cities are " + known + ")");
            return false;
        }
    }
    // The scenario's events place their stations by id and position on its own map.
    if (!script.scenario.empty() && definition->Id() != script.scenario) {
        Fail("the scenario \"" + script.scenario + "\" plays only on its own city \"" + script.scenario +
             "\", not on \"" + definition->Id() + "\"");
        return false;
    }
    lineProgress.assign(script.lines.size(), LineProgress::Due);
    firstOpenLine = 0;
    linesToDraw = static_cast<int>(script.lines.size());
    scopes = std::make_unique<Scopes>(script.seed);
    engine->SetAudio(scopes->output);
    GameScreens::InstallFactory(&scopes->screens);
    hub = std::make_unique<AudioSystem>();
    if (isMusical) {
        // The music's choices replay from the script's seed, so that a render of one script is the same file.
        Audio::SeedMusicRandom(script.seed);
        // The music needs the audio clock running, and the sample bank and loadouts the hub then reads.
        scopes->output->Pump();
        hub->Start(true);
        if (!hub->IsPulsed()) {
            Fail("the music cannot play: the sample bank did not load");
            return false;
        }
        scopes->musicHub = hub.get();
        active.InstallMusic(*scopes);
        if (!wavPath.empty()) {
            try {
                scopes->recorder = std::make_unique<Tonwerk::TWKAsyncWavWriter>(wavPath, 2, true);
                scopes->recorder->PrepareToWrite();
            } catch (const Tonwerk::TWKException& e) {
                Fail("cannot record to " + wavPath + ": " + e.what());
                return false;
            }
        }
    } else {
        // The offline clock has not run yet, so the hub runs its own clock from frame time, as the game does then.
        hub->Start(Engine::Get().Audio().DspTime() > 0.0);
    }
    scopes->audio = std::make_unique<GameAudio>(*hub);
    std::unique_ptr<Scenario> scenario;
    if (scenarioDefinition) {
        scenario = Scenario::Create(*scenarioDefinition);
        if (!scenario) {
            Fail("the scenario \"" + script.scenario + "\" cannot be played");
            return false;
        }
    }
    const AchievementDefinition* challenge = nullptr;
    if (script.UsesAchievements()) {
        Engine::Get().SetLog(std::make_shared<AchievementLog>([this](std::string_view line) { PrintLog(line); }));
        if (!script.challenge.empty()) {
            challenge = AchievementDatabase::Instance().Item(PellwickTool::TranslateDefinitionId(script.challenge));
            if (!challenge) {
                Fail("no achievement \"" + script.challenge + "\"");
                return false;
            }
        }
        if (!script.bests.empty()) {
            // An older profile's bests, then start-up's award of the score goals they reach.
            for (const auto& [cityId, best] : script.bests) {
                Profile::Instance().GetCityProfile(cityId).GetStatistics(GameMode::CLASSIC).SetMaxTrips(best);
            }
            const int awarded = AchievementAwards::RetroactivelyAwardScoreAchievements();
            sink("start-up awarded " + std::to_string(awarded) + " score achievements");
        }
    }
    auto city = std::make_unique<City>(*definition, &scopes->random, 0, false, scopes->Services());
    InstallGame(
        std::make_unique<Game>(script.mode, std::move(scenario), std::move(city), &scopes->random, script.daily, *hub));
    lastClockTime = game->GetCity().Clock().Time();
    sink("start " + script.city + " " + EnumName(script.mode) + " seed " + std::to_string(script.seed) + " weeks " +
         std::to_string(script.weeks) + (script.daily ? " daily" : ""));
    if (challenge) {
        sink("challenge " + challenge->Id());
        game->SetActiveAchievementModeDefinition(challenge);
        game->BeginAchievementChallenge();
    }
    return true;
}

int ScriptedGame::ElapsedHours() const {
    const float elapsed = game->GetCity().Clock().Time() - Clock::CityStartTime;
    return std::max(0, static_cast<int>(std::floor(elapsed / Constants::HOUR_LENGTH)));
}

void ScriptedGame::WithinRun(const std::function<void()>& call) {
    Active active(*this);
    call();
}

const AStar* ScriptedGame::RouteSearch() const {
    return scopes ? &scopes->routes : nullptr;
}

ScriptedGame::Snapshot ScriptedGame::Now() const {
    Snapshot s;
    if (!game) {
        return s;
    }
    const City& city = game->GetCity();
    s.hour = ElapsedHours();
    s.day = s.hour / 24;
    s.stations = city.StationCount();
    s.waiting = city.PeepCount();
    s.delivered = city.TripCount();
    s.score = game->Score();
    s.lines = city.LineCount();
    s.isOver = game->IsOver() || game->Screen() == GameScreen::GameOver;
    return s;
}

std::string ScriptedGame::Format(const Snapshot& s) {
    return "day " + std::to_string(s.day) + " hour " + std::to_string(s.hour) + " stations " +
           std::to_string(s.stations) + " waiting " + std::to_string(s.waiting) + " delivered " +
           std::to_string(s.delivered) + " score " + std::to_string(s.score);
}

void ScriptedGame::Fail(const std::string& message) {
    if (failed) {
        return;
    }
    failed = true;
    finished = true;
    error = message;
    sink("error: " + message);
}

bool ScriptedGame::EnableMusic(std::string recordingPath) {
    if (scopes) {
        return false;
    }
    isMusical = true;
    wavPath = std::move(recordingPath);
    mixBuffer.assign(2048, 0.0f); // one offline buffer, two channels
    return true;
}

void ScriptedGame::MeasureMusic(const float* buffer, int frameCount) {
    const std::size_t hour = static_cast<std::size_t>(std::max(0, ElapsedHours()));
    if (hour >= hourSquares.size()) {
        hourSquares.resize(hour + 1, 0.0);
        hourValues.resize(hour + 1, 0);
        meter.hourRms.resize(hour + 1, 0.0);
    }
    const int values = frameCount * 2;
    double squares = 0.0;
    for (int i = 0; i < values; ++i) {
        const float x = buffer[i];
        squares += static_cast<double>(x) * x;
        meter.peak = std::max(meter.peak, std::fabs(x));
        meter.clipped += std::fabs(x) >= 1.0f ? 1 : 0;
        const auto bits = static_cast<std::uint16_t>(Tonwerk::TWKAsyncWavWriter::ToInt16(x));
        for (std::uint8_t byte : {static_cast<std::uint8_t>(bits & 0xffu), static_cast<std::uint8_t>(bits >> 8)}) {
            meter.digest = (meter.digest ^ byte) * 1099511628211ull;
        }
    }
    hourSquares[hour] += squares;
    hourValues[hour] += values;
    meter.hourRms[hour] = std::sqrt(hourSquares[hour] / static_cast<double>(hourValues[hour]));
    meter.frames += frameCount;
    if (scopes->recorder) {
        scopes->recorder->WriteStreamAsync(std::span<const float>(buffer, static_cast<std::size_t>(values)), 0,
                                           frameCount);
    }
}

bool ScriptedGame::FinishRecording() {
    if (!scopes || !scopes->recorder) {
        return true;
    }
    scopes->recorder->StopAndFinalize();
    const bool whole = scopes->recorder->WaitUntilFinished();
    scopes->recorder.reset();
    return whole;
}

void ScriptedGame::Finish(const char* why) {
    finished = true;
    ReportLinesNotDrawn();
    const Snapshot s = Now();
    summary = std::string("summary: ") + why + " weeks " + std::to_string(s.hour / PlayScript::HoursPerWeek) + " " +
              Format(s) + " lines " + std::to_string(s.lines) + " frames " + std::to_string(frames);
    sink(summary);
}

void ScriptedGame::AnswerOffer() {
    NewAssetScreen* offer = scopes->screens.offer;
    if (!offer || game->Screen() != GameScreen::NewAsset) {
        offerFramesOpen = 0;
        return;
    }
    // As a player reads it first, the game plays a frame with the offer open (a scenario may wait for it).
    if (offerFramesOpen++ < 1) {
        return;
    }
    // Every row now shown is answered at once; a row that comes out empty closes on the screen's next update.
    for (int rows = 0; rows < 64 && game->Screen() == GameScreen::NewAsset; ++rows) {
        const auto& buttons = offer->GetView().buttons;
        if (buttons.empty()) {
            return;
        }
        int pick = 0;
        std::size_t best = script.offerPreference.size();
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            auto it = std::find(script.offerPreference.begin(), script.offerPreference.end(), buttons[i].type);
            const auto rank = static_cast<std::size_t>(it - script.offerPreference.begin());
            if (rank < best) {
                best = rank;
                pick = static_cast<int>(i);
            }
        }
        if (!isSilent) { // a line nobody reads is not built
            sink("hour " + std::to_string(ElapsedHours()) + " offer: took " +
                 std::to_string(buttons[static_cast<std::size_t>(pick)].count) + " " +
                 EnumName(buttons[static_cast<std::size_t>(pick)].type));
        }
        offer->Choose(pick);
    }
}

Station* ScriptedGame::Find(const PlayScript::StationRef& ref) const {
    City& city = game->GetCity();
    Station* station = ref.tag.empty() ? city.GetStationById(ref.id) : city.GetStationByTag(ref.tag);
    // Stations placed ahead of their hour wait inactive; only an open station can be part of a line.
    return station && station->IsActive() ? station : nullptr;
}

namespace {

// The stations of a line as the script names them: " 1 2 north".
std::string NamesOf(const PlayScript::LineStep& step) {
    std::string names;
    for (const PlayScript::StationRef& ref : step.stations) {
        names += " " + (ref.tag.empty() ? std::to_string(ref.id) : ref.tag);
    }
    return names;
}

} // namespace

bool ScriptedGame::DrawLine(const PlayScript::LineStep& step) {
    // The finger as the touch routing hands it over: pressed on the first station, slid through each of the
    // others (entering and leaving it), then lifted.
    std::vector<Station*> stations;
    for (const PlayScript::StationRef& ref : step.stations) {
        stations.push_back(Find(ref));
    }
    const CityView& view = game->View();
    auto screen = [&view](const Station& station) {
        return station.Position() * view.LayerScale() + view.LayerPosition();
    };
    const int hour = ElapsedHours();
    const City& city = game->GetCity();
    const int linesBefore = city.LineCount();
    stations.front()->HandleTouchBegan(screen(*stations.front()));
    // The press makes a line (appended to the city's lines) or, on an end bar with no line free, extends the
    // bar's line. Where it stands in the city's list is what identifies it after the finger is lifted: a line
    // left without live links or trains is removed then, and freed with it.
    const Line* edited = game->GetLineBuilder().GetLine();
    const int linesDuring = city.LineCount();
    const bool isNew = linesDuring > linesBefore;
    int position = -1;
    for (int i = 0; edited && i < linesDuring; ++i) {
        if (city.GetLine(i) == edited) {
            position = i;
        }
    }
    const bool hadFreeLine = edited && edited->Index() != -1;
    for (std::size_t i = 1; i < stations.size(); ++i) {
        game->HandleLineTouchMoved(screen(*stations[i]));
        stations[i]->HandleTouchOver();
        stations[i]->HandleTouchOut();
    }
    game->HandleLineTouchEnded();
    // Nothing but the edited line leaves the list while the gesture runs.
    const Line* line = position >= 0 && city.LineCount() == linesDuring ? city.GetLine(position) : nullptr;
    const std::string names = NamesOf(step);
    if (!line || line->LiveLinkCount() == 0) {
        const bool isOneStation = std::all_of(stations.begin(), stations.end(),
                                              [&stations](const Station* s) { return s == stations.front(); });
        const char* why = !edited        ? "the first station takes no new line now"
                          : !hadFreeLine ? "no line is free (a Line upgrade gives one)"
                          : isOneStation ? "a line needs two different stations"
                                         : "the stations cannot be joined";
        sink("hour " + std::to_string(hour) + " no line drawn through" + names + ": " + why);
        return false;
    }
    sink("hour " + std::to_string(hour) + " line " + std::to_string(line->Index()) + (isNew ? "" : " extended") +
         " through" + names + ": " + std::to_string(line->LiveLinkCount()) + " links, " +
         std::to_string(line->TrainCount()) + " trains");
    return true;
}

void ScriptedGame::ApplyUpgrades() {
    // Trains go to the open line with the fewest trains that takes them, carriages to the one whose trains have
    // the fewest cars; interchanges to the open station with the most passengers waiting. What nothing takes stays in
    // the inventory.
    City& city = game->GetCity();
    Veldra::AssetDatabase& assets = game->Assets();
    for (int t = 1; t < AssetTypeCount; ++t) {
        const auto type = static_cast<AssetType>(t);
        if (Asset::IsPassive(type)) {
            continue;
        }
        // A train is kept for each line the script has still to draw, which takes one when it opens.
        const int kept = IsLocomotiveKind(type) ? linesToDraw : 0;
        for (int guard = 0; guard < 64 && assets.GetAvailableAssets(type) > kept; ++guard) {
            bool applied = false;
            if (type == AssetType::Interchange) {
                Station* best = nullptr;
                for (int slot = 0; slot < City::MAX_STATION_COUNT; ++slot) {
                    Station* station = city.GetSlot(slot);
                    if (station && Asset(type, station).CanBeAppliedToStation(*station) &&
                        (!best || station->PeepCount() > best->PeepCount())) {
                        best = station;
                    }
                }
                if (best) {
                    applied = Asset(type, best).Apply(std::nullopt, LineDirection::FORWARDS, nullptr);
                    if (applied && !isSilent) {
                        sink("hour " + std::to_string(ElapsedHours()) + " interchange at station " +
                             std::to_string(best->Id()));
                    }
                }
            } else {
                // A carriage goes where trains have the fewest cars each (compared as cars x trains, no division).
                auto fewer = [type](const Line& a, const Line& b) {
                    if (type == AssetType::Carriage) {
                        return a.CarriageCount() * std::max(1, b.TrainCount()) <
                               b.CarriageCount() * std::max(1, a.TrainCount());
                    }
                    return a.TrainCount() < b.TrainCount();
                };
                Line* best = nullptr;
                for (int i = 0; i < city.LineCount(); ++i) {
                    Line* line = city.GetLine(i);
                    if (line && line->LiveLinkCount() > 0 && Asset(type, line).CanBeAppliedToLine(*line) &&
                        refusedDrops.count({line->Index(), t}) == 0 && (!best || fewer(*line, *best))) {
                        best = line;
                    }
                }
                if (best) {
                    // A train is dropped where most passengers wait along the line, each next one the other
                    // way round; a carriage goes to the line's train as the game picks it.
                    std::optional<TrackPosition> at;
                    LineDirection direction = LineDirection::FORWARDS;
                    std::string where;
                    if (IsLocomotiveKind(type)) {
                        if (const Station* busiest = BusiestStationOn(*best)) {
                            TrackPosition position = best->GetPositionAtPoint(busiest->Position());
                            if (!position.IsNull()) {
                                at = position;
                                where = " at station " + std::to_string(busiest->Id());
                            }
                        }
                        direction = best->TrainCount() % 2 == 0 ? LineDirection::FORWARDS : LineDirection::BACKWARDS;
                    }
                    if (!ChallengeAllowsDrop(type, *best)) {
                        break;
                    }
                    applied = Asset(type, best).Apply(at, direction, nullptr);
                    if (applied && !isSilent) {
                        sink("hour " + std::to_string(ElapsedHours()) + " " + EnumName(type) + " on line " +
                             std::to_string(best->Index()) + where);
                    }
                }
            }
            if (!applied) {
                break;
            }
        }
    }
}

bool ScriptedGame::ChallengeAllowsDrop(AssetType type, const Line& line) {
    if (!game->ActiveAchievementModeDefinition() || line.LiveLinkCount() == 0) {
        return true;
    }
    // As the upgrade drag asks before a drop: a train onto the line, a carriage onto the train it would join (the
    // one with the fewest carriages, the first of equals).
    const bool isCarriage = type == AssetType::Carriage;
    int parent = line.Index();
    if (isCarriage) {
        parent = -1;
        int fewest = 0;
        for (int t = 0; t < line.TrainCount(); ++t) {
            const Train& train = *line.GetTrain(t);
            if (parent == -1 || train.RailcarCount() < fewest) {
                parent = train.Id();
                fewest = train.RailcarCount();
            }
        }
    }
    const Vector2 drop = line.GetTerminator(0) ? line.GetTerminator(0)->HandleCentre() : Vector2{};
    const AssetType asked = isCarriage ? AssetType::Carriage : AssetType::Locomotive;
    if (game->CurrentAchievementPassesIfAssetAdded(asked, parent, drop)) {
        return true;
    }
    refusedDrops.insert({line.Index(), static_cast<int>(type)});
    game->OnAssetApplied(asked);
    sink("hour " + std::to_string(ElapsedHours()) + " " + EnumName(type) + " on line " +
         std::to_string(line.Index()) + " refused: " + EnumName(game->AchievementHelper().MessageText()));
    return false;
}

void ScriptedGame::AnswerChallengePause() {
    AchievementHelperSystem& helper = game->AchievementHelper();
    if (!game->ActiveAchievementModeDefinition() || !game->IsPaused() ||
        helper.CurrentBreachState() != BreachState::PausedInBreach) {
        return;
    }
    // The player presses play: refused while a limit stays broken.
    if (game->HasBreachedTrackedAchievementRestriction(nullptr, false)) {
        sink("hour " + std::to_string(ElapsedHours()) + " play refused: " + EnumName(helper.MessageText()) +
             " still broken");
        Finish("challenge breached");
        return;
    }
    helper.HideAchievement(false);
    game->SetIsPaused(false);
    sink("hour " + std::to_string(ElapsedHours()) + " play pressed: the challenge's limits hold");
}

const Station* ScriptedGame::BusiestStationOn(const Line& line) const {
    const City& city = game->GetCity();
    const Station* busiest = nullptr;
    for (int slot = 0; slot < City::MAX_STATION_COUNT; ++slot) {
        const Station* station = city.GetSlot(slot);
        if (station && station->IsOnLine(line) && (!busiest || station->PeepCount() > busiest->PeepCount())) {
            busiest = station;
        }
    }
    return busiest;
}

const PlayScript::StationRef* ScriptedGame::FirstClosedStation(const PlayScript::LineStep& step,
                                                               bool& neverOpens) const {
    neverOpens = false;
    for (const PlayScript::StationRef& ref : step.stations) {
        if (Find(ref)) {
            continue;
        }
        // Tags come from the city's own stations, all placed when the city starts: a tag no station carries
        // never turns up. A station by id may still be placed (by the planner, or a scenario's event).
        neverOpens = !ref.tag.empty() && !game->GetCity().GetStationByTag(ref.tag);
        return &ref;
    }
    return nullptr;
}

void ScriptedGame::RunScriptSteps(int hour) {
    while (nextSpeed < script.speeds.size() && script.speeds[nextSpeed].hour <= hour) {
        const bool isDouble = script.speeds[nextSpeed].isDouble;
        game->SetScheduledTimeScale(isDouble ? TimeScale::Double : TimeScale::Single);
        sink("hour " + std::to_string(hour) + " speed " + (isDouble ? "double" : "single"));
        ++nextSpeed;
    }
    // Lines come in the order of their hours; one that waits for a station holds up none of the others.
    for (std::size_t i = firstOpenLine; !failed && i < script.lines.size() && script.lines[i].hour <= hour; ++i) {
        if (lineProgress[i] == LineProgress::Done) {
            continue;
        }
        const PlayScript::LineStep& step = script.lines[i];
        bool neverOpens = false;
        if (const PlayScript::StationRef* closed = FirstClosedStation(step, neverOpens)) {
            if (neverOpens) {
                sink("hour " + std::to_string(hour) + " no line drawn through" + NamesOf(step) + ": the city has no " +
                     closed->ToString());
                lineProgress[i] = LineProgress::Done;
                --linesToDraw;
            } else if (lineProgress[i] == LineProgress::Due) {
                sink("hour " + std::to_string(hour) + " line through" + NamesOf(step) + " waits for " +
                     closed->ToString() + " to open");
                lineProgress[i] = LineProgress::Waiting;
            }
            continue;
        }
        lineProgress[i] = LineProgress::Done;
        --linesToDraw;
        DrawLine(step);
    }
    while (firstOpenLine < lineProgress.size() && lineProgress[firstOpenLine] == LineProgress::Done) {
        ++firstOpenLine;
    }
}

void ScriptedGame::ReportLinesNotDrawn() {
    for (std::size_t i = firstOpenLine; i < script.lines.size(); ++i) {
        if (lineProgress[i] != LineProgress::Waiting) {
            continue;
        }
        const PlayScript::LineStep& step = script.lines[i];
        bool neverOpens = false;
        const PlayScript::StationRef* closed = FirstClosedStation(step, neverOpens);
        sink("line through" + NamesOf(step) +
             " not drawn: " + (closed ? closed->ToString() + " never opened" : "the run ended as its stations opened"));
    }
}

bool ScriptedGame::Frame() {
    if (finished || !game) {
        return false;
    }
    const float dt = static_cast<float>(FrameSeconds);
    Active active(*this);
    if (script.saveHour && !saved && ElapsedHours() >= *script.saveHour && IsLastFrameOfDay()) {
        saved = true;
        SaveAndResume();
        if (failed) {
            return false;
        }
    }
    // The engine's frame clock moves on as the host moves it: what the game works out at most once a frame
    // (the trains' timetable for route finding, say) is worked out afresh each frame.
    Engine::Get().Time().BeginFrame(dt);
    if (isMusical) {
        scopes->output->Pump(mixBuffer.data());
        MeasureMusic(mixBuffer.data(), scopes->output->BufferFrames());
    } else {
        scopes->output->Pump();
    }
    hub->Update(dt);
    game->Update(dt);
    game->LateUpdate();
    ++frames;
    AnswerChallengePause();
    if (finished) {
        return false;
    }
    AnswerOffer();
    if (game->Screen() == GameScreen::None && !game->IsPaused()) {
        ApplyUpgrades();
    }

    // The day line's counts (a walk over every station) are taken only when a day line is written.
    const int hour = ElapsedHours();
    if (hour / 24 != lastDayReported) {
        lastDayReported = hour / 24;
        if (!isSilent) {
            sink(Format(Now()));
        }
    }
    // The game-over screen is where a played game sets itself over; without an interface the screen change is
    // the end.
    if (game->IsOver() || game->Screen() == GameScreen::GameOver) {
        Finish("game over");
        return false;
    }
    if (game->HasScenario() && !game->GetScenario()->AnyEventsRemaining()) {
        Finish("scenario complete");
        return false;
    }
    if (hour >= script.weeks * PlayScript::HoursPerWeek) {
        Finish("played");
        return false;
    }
    RunScriptSteps(hour);
    const float clockTime = game ? game->GetCity().Clock().Time() : lastClockTime;
    if (clockTime != lastClockTime) {
        lastClockStep = clockTime - lastClockTime;
        lastClockTime = clockTime;
        stalledFrames = 0;
    } else if (++stalledFrames >= MaxStalledFrames) {
        Fail("the game clock stood still for " + std::to_string(MaxStalledFrames) + " frames");
    }
    return !finished;
}

bool ScriptedGame::IsLastFrameOfDay() const {
    // The clock moves about as far each frame as it did the frame before; midnight falls within that step.
    const Clock& clock = game->GetCity().Clock();
    const float midnight = static_cast<float>(clock.Day() + 1) * Clock::DAY_LENGTH;
    return lastClockStep > 0.0f && clock.Time() < midnight && clock.Time() + lastClockStep * 0.9f >= midnight;
}

void ScriptedGame::SaveAndResume() {
    const int hour = ElapsedHours();
    std::vector<std::uint8_t> bytes = Save();
    if (bytes.empty()) {
        Fail("the game cannot be saved at hour " + std::to_string(hour));
        return;
    }
    sink("hour " + std::to_string(hour) + " saved " + std::to_string(bytes.size()) + " bytes");
    if (!Restore(bytes)) {
        return;
    }
    // The resumed game must hold all that the record held: written again, it gives the same record, but for the
    // moment of writing.
    const std::vector<std::uint8_t> again = Save();
    const std::size_t at = FirstDifferenceAfterTimestamp(bytes, again);
    if (at != NoDifference) {
        Fail("the resumed game's record differs from the saved one from byte " + std::to_string(at));
    }
}

bool ScriptedGame::Run() {
    if (!game && !Start()) {
        return false;
    }
    while (Frame()) {
    }
    return !failed;
}

std::vector<std::uint8_t> ScriptedGame::Save() const {
    if (!game) {
        return {};
    }
    Engine::Scope engineScope(*engine);
    std::unique_ptr<GameArchive> archive = game->CreateArchive(GameArchiveMotive::Autosave);
    if (!archive) {
        return {};
    }
    BinaryWriter writer(1 << 16);
    if (!archive->ToStream(writer)) {
        return {};
    }
    return writer.Bytes();
}

bool ScriptedGame::Restore(const std::vector<std::uint8_t>& bytes) {
    if (!scopes) {
        Fail("the run has not started");
        return false;
    }
    BinaryReader reader(bytes.data(), bytes.size());
    // The record names its city; the run's own definition stands for it.
    std::unique_ptr<GameArchive> archive =
        GameArchive::FromStream(reader, [this](std::string_view id) -> const CityDefinition* {
            return id == definition->Id() ? definition.get() : nullptr;
        });
    if (!archive || !reader.Ok()) {
        Fail("the saved game does not read back");
        return false;
    }
    std::unique_ptr<Game> resumed;
    Active active(*this);
    // Restoring draws from the shared source for what the record holds anyway (each passenger's patience) and
    // for looks only; the uninterrupted game never drew those numbers, so the source is put back after.
    const std::mt19937_64 shared = scopes->sharedRandom.State();
    try {
        // The random sequences are not in the record: the run's generators carry them over, so that the resumed
        // game goes on as the uninterrupted one would.
        resumed = std::make_unique<Game>(*archive, false, *hub, &scopes->random, scopes->Services());
    } catch (const std::runtime_error& refusal) {
        Fail(std::string("the saved game cannot be resumed: ") + refusal.what());
        return false;
    }
    // The session's hub goes on under the resumed game: it takes over the pulses where they stood.
    if (game) {
        resumed->ContinuePulsesOf(*game);
    }
    InstallGame(std::move(resumed));
    scopes->sharedRandom.SetState(shared);
    return true;
}
