#pragma once
// A CLASSIC (or other) game on london for the editing tests: stations placed by hand in the dry north of the
// map, touches given at their screen positions as the touch routing hands them over, haptics recorded.

#include "TestSupport.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"
#include "music/AudioSystem.h"
#include "platform/Platform.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineBuilder.h"
#include "simulation/network/LineEditing.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace EditTest {

using Stops = std::vector<std::pair<Station*, Station*>>;

// A framework touch as the touch manager hands it to the game.
inline FTouch Touch(int finger, Vector2 position, FTouchPhase phase) {
    FTouch t;
    t.fingerId = finger;
    t.position = position;
    t.phase = phase;
    return t;
}

class HapticRecorder : public Platform {
public:
    void TriggerHapticEvent(HapticEventType type) override { events.push_back(type); }
    void PrepareHapticEngine() override { ++prepared; }
    void ReleaseHapticEngine() override { ++released; }
    std::vector<HapticEventType> events;
    int prepared = 0;
    int released = 0;
};

class LondonGame : public ::testing::Test {
protected:
    void SetUp() override {
        ThemeDatabase::Instance().Load();
        london = CityDefinition::Load("london", false);
        ASSERT_TRUE(london);
        savedRealtime = Engine::Get().Time().RealtimeSinceStartup();
        SetNow(100.0);
    }
    void TearDown() override {
        game.reset();
        Engine::Get().Time().SetRealtime(savedRealtime);
    }

    void StartGame(GameMode mode = GameMode::CLASSIC) {
        game = std::make_unique<Game>(mode, std::make_unique<City>(*london, &random, 0, false), &random, false, hub);
        LineEditing::Install(&Builder()); // put back by the guard
        // Stock of our own: the city's initial upgrades aside.
        game->Assets().Reset();
        for (int i = 0; i < 4; ++i) {
            game->Assets().AddAsset(AssetType::Line, false);
        }
        game->Assets().AddAsset(AssetType::Locomotive, false);
    }
    LineBuilder& Builder() { return game->GetLineBuilder(); }
    City& GetCity() { return game->GetCity(); }
    static void SetNow(double seconds) { Engine::Get().Time().SetRealtime(seconds); }

    // A station of our own, away from the game's first ones (london's first stations open later).
    Station* At(Vector2 p, StationType type = StationType::CIRCLE) {
        return GetCity().AddStation(type, 0, p, false, -1, false);
    }
    Vector2 Screen(Vector2 cityPoint) {
        const CityView& view = game->View();
        return cityPoint * view.LayerScale() + view.LayerPosition();
    }
    Vector2 Screen(const Station& station) { return Screen(station.Position()); }

    // The finger from its station to each station in turn, entering and leaving each; not lifted.
    void SlideThrough(std::initializer_list<Station*> stations) {
        for (Station* s : stations) {
            Builder().HandleTouchMove(Screen(*s));
            s->HandleTouchOver();
            s->HandleTouchOut();
        }
    }
    // A whole gesture: pressed on the first station, slid through the others, lifted.
    Line* Draw(std::initializer_list<Station*> stations) {
        Station* first = *stations.begin();
        first->HandleTouchBegan(Screen(*first));
        Line* drawn = Builder().GetLine();
        for (auto it = stations.begin() + 1; it != stations.end(); ++it) {
            SlideThrough({*it});
        }
        Builder().HandleTouchEnded();
        return drawn;
    }
    // The ACTIVE links of the line as station pairs in travel order.
    std::vector<std::pair<Station*, Station*>> RouteOf(const Line& line) {
        std::vector<std::pair<Station*, Station*>> route;
        Link* link = line.FirstActiveLink();
        for (int step = 0; link && step < line.Count(); ++step) {
            route.emplace_back(link->Start().GetStation(), link->End().GetStation());
            link = link->NextLink();
            if (link == line.FirstActiveLink()) {
                break;
            }
        }
        return route;
    }
    int CountState(const Line& line, LinkState state) {
        int count = 0;
        for (int i = 0; i < line.Count(); ++i) {
            count += line.GetItem(i)->State() == state ? 1 : 0;
        }
        return count;
    }
    int LineCount() { return GetCity().LineCount(); }

    GlobalStateGuard guard;
    HapticRecorder platform;
    Platform::ScopedInstall installPlatform{platform};
    std::unique_ptr<CityDefinition> london;
    Randomator random{7};
    AudioSystem hub;
    std::unique_ptr<Game> game;
    double savedRealtime = 0.0;
};

} // namespace EditTest
