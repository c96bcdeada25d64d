/*
 * Runs games without a screen and checks two rules of play: which modes sound the station warning,
 * and how the stock counts the assets of a permanent line. Each test puts its audio recorder or
 * city definition in place before Start(), then reads the city, the recorded sounds or the asset
 * database.
 */
#include "HeadlessGameSupport.h"
#include "base/JSON.h"
#include "save/GameArchive.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/Train.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using SimTest::HeadlessGameFixture;

struct GameRulesTest : HeadlessGameFixture {};

} // namespace

TEST_F(GameRulesTest, StationWarningsSoundOnlyInModesThatWantThem) {
    // The help pages' games overcrowd (the warning discs show) but schedule no warning sound.
    struct Case {
        GameMode mode;
        int warningSounds;
    };
    const Case cases[] = {{GameMode::CLASSIC, 1}, {GameMode::EXTREME, 1}, {GameMode::FAQ, 0}};
    for (const Case& c : cases) {
        // One recorder per case, made before the game starts, keeps a mode's sounds out of the
        // next mode's count.
        SimTest::RecordingAudio audio;
        Game& g = Start(c.mode);
        City& city = g.GetCity();
        Station* full = city.AddStation(StationType::SQUARE, 0, {900, 900}, false, -1, false);
        ASSERT_NE(full, nullptr);
        full->ForceActive(true);
        // Two more than the station holds, and circles at a square station, to put it over its
        // limit.
        for (int i = 0; i < full->PeepCapacity() + 2; ++i) {
            full->AddPeep(std::make_unique<Peep>(nullptr, StationType::CIRCLE, city.NextPeepId()));
        }
        full->Update(SimTest::Step(0.01f));
        // Checked for FAQ too, so that its count of 0 means a silent warning and not a missing
        // one.
        ASSERT_TRUE(full->IsWarningActive()) << EnumName(c.mode);
        city.Clock().SetTime(city.Clock().Time() + 2.0f); // a game hour the station has not scheduled yet
        city.ScheduleAudioEvents(0.0f);
        EXPECT_EQ(audio.Count(AudioEventType::StationWarning), c.warningSounds) << EnumName(c.mode);
    }
}

TEST_F(GameRulesTest, APermanentLineRunsItsOwnTrainsAndTheStockCountsThemOnce) {
    LocaleDatabase::Instance().Load(); // the user-made city's reader logs through the locales
    const std::string text = R"({"lineCount": 3, "theme": "tube", "trainDefinition": "default",
        "upgrades": {"initial": ["Line", "Locomotive"], "unlocks": [[{"type": "Carriage"}]]},
        "stationSpawns": {"schedule": [{"types": ["circle"]}]},
        "stations": [{"tag": "a", "position": [0, 0], "type": "circle"},
                     {"tag": "b", "position": [160, 0], "type": "square"}],
        "lines": [{"startAssets": ["Locomotive", "Carriage"],
                   "links": [{"station": "a", "stops": [{"direction": "EAST"}]},
                             {"station": "b", "stops": [{"direction": "WEST"}]}]}]})";
    std::optional<JSON::Dictionary> json = JSON::ToDictionary(JSON::LoadFromString(text));
    ASSERT_TRUE(json);
    definition = CityDefinition::FromUGC(*json, "folder", false, "/nowhere", "HASH");
    ASSERT_TRUE(definition);
    // The map's Line and Locomotive, and the permanent line's Line, Locomotive and Carriage: one train of two
    // cars runs on the permanent line, one Line and one Locomotive wait for the player.
    auto check = [](Game& g, const char* when) {
        SCOPED_TRACE(when);
        // A failed ASSERT leaves only this lambda, so the later phases still run.
        ASSERT_EQ(g.GetCity().LineCount(), 1);
        const Line* line = g.GetCity().GetLine(0);
        ASSERT_EQ(line->TrainCount(), 1);
        EXPECT_EQ(line->GetTrain(0)->RailcarCount(), 2);
        const Veldra::AssetDatabase& stock = g.Assets();
        EXPECT_EQ(stock.GetTotalAssets(AssetType::Line), 2);
        EXPECT_EQ(stock.GetAvailableAssets(AssetType::Line), 1);
        EXPECT_EQ(stock.GetTotalAssets(AssetType::Locomotive), 2);
        EXPECT_EQ(stock.GetAvailableAssets(AssetType::Locomotive), 1);
        // The Carriage among the unlocks is not in stock yet: the total is the line's own 1, and
        // its train uses it, 1 - 1 = 0.
        EXPECT_EQ(stock.GetTotalAssets(AssetType::Carriage), 1);
        EXPECT_EQ(stock.GetAvailableAssets(AssetType::Carriage), 0);
    };
    Game& fresh = Start();
    check(fresh, "started");
    // Saved with the permanent line already running: granting its assets again on loading would
    // raise the Line total from 2 to 3.
    std::unique_ptr<GameArchive> saved = fresh.CreateArchive(GameArchiveMotive::PlayerQuit);
    ASSERT_TRUE(saved);
    {
        Game resumed(*saved, false, hub, &random);
        check(resumed, "resumed");
    }
    // The same object starts over, so the counts must return to the starting figures and not add
    // to the first run's.
    fresh.Restart();
    check(fresh, "restarted");
}
