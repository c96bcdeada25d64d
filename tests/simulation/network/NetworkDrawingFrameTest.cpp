// A running network on a running framework (recording device): once the trains run, a frame of the lines and
// of the framework's redraw takes nothing from the heap, and the strokes and cars share a few draw calls.

#include "../../framework/FrameworkTestSupport.h"
#include "NetworkTestSupport.h"
#include "TrainTestSupport.h"
#include "audio/AllocationCounter.h"
#include "cityview/CityLayer.h"
#include "content/ThemeDatabase.h"
#include "engine/TweenManager.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/Train.h"

#include <gtest/gtest.h>

namespace {

// A city drawn into a scene of the framework test, with two lines in stock. Lines made with
// Through are remembered, and Step moves them all by one sixtieth of a second and then draws a
// frame.
class NetworkDrawingFrame : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ThemeDatabase::Instance().Load();
        scene = std::make_unique<Scene>();
        definition->SetTheme(ThemeDatabase::Instance().Item("tube"));
        city = std::make_unique<City>(*definition, &random, 0, false);
        city->SetGame(&game);
        game.assets.AddAsset(AssetType::Line, 2);
        city->GetCityLayer().SetContainer(&scene->CityStage());
    }
    // Undoes the setup from the inside out: the layers leave the stage while the scene still
    // stands, and the city is released while it still has its game. The mesh and layer pools are
    // emptied before the framework goes down.
    void TearDown() override {
        city->GetCityLayer().SetContainer(nullptr);
        city->Release();
        city->SetGame(nullptr);
        city.reset();
        scene.reset();
        FGeoMeshes::Clear();
        FInstancedGeoSprite::ClearLayerPool();
        FrameworkTest::TearDown();
    }
    Line* Through(std::vector<Vector2> points, int slot) {
        std::vector<Station*> stations;
        for (Vector2 p : points) {
            stations.push_back(city->AddStation(StationType::CIRCLE, 0, p, false, -1, false));
        }
        Line* line = NetTest::LineThrough(*city, stations, slot);
        lines.push_back(line);
        return line;
    }
    void Step() {
        const TimeInterval time = SimTest::Step(1.0f / 60.0f);
        // The train logic of all lines runs before the first line is updated, so no line sees
        // another one half a step ahead.
        for (Line* line : lines) {
            line->UpdateTrainLogic(time);
        }
        for (Line* line : lines) {
            line->Update(time);
            for (int t = 0; t < line->TrainCount(); ++t) {
                // Trains are sent on as soon as they stop, so the cars keep moving through the
                // measured frames.
                if (line->GetTrain(t)->IsAtStop()) {
                    line->GetTrain(t)->LeaveStop();
                }
            }
        }
        Frame();
    }

    std::unique_ptr<Scene> scene;
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    Randomator random{11u};
    NetTest::CountingGame game;
    std::unique_ptr<City> city;
    std::vector<Line*> lines;
};

} // namespace

TEST_F(NetworkDrawingFrame, ARunningNetworkDrawsWithoutTheHeapInAFewDrawCalls) {
    Line* first = Through({{-300, 0}, {-100, 80}, {100, 0}, {300, 80}}, 0);
    Line* second = Through({{-300, -200}, {0, -150}, {300, -200}}, 1);
    for (Line* line : {first, second}) {
        for (int t = 0; t < 2; ++t) {
            Train& train = TrainTest::StartOn(*line, AssetType::Locomotive, 1);
            // The second train starts 90 along the link, clear of the first one at 0.
            train.SetDistance(static_cast<float>(t) * 90.0f);
            train.LeaveStop();
        }
    }
    // Five seconds: every car has its drawing and every layer its room.
    for (int i = 0; i < 300; ++i) {
        Step();
    }
    // Two lines with two trains each, and a locomotive and one car in every train: 2 * 2 * 2 = 8.
    ASSERT_EQ(city->GetCityLayer().TrainLayer().GetChildCount(), 8);
    std::size_t allocations = 0;
    {
        CountAllocations count;
        for (int i = 0; i < 120; ++i) {
            Step();
        }
        // Read inside the block, so that the check below is made after the counting has ended.
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0u);
    // The live lines share the static line layer, the end bars theirs; each car is one object.
    EXPECT_GE(device->DrawCallCount(), 8 + 2);
    // Two shared layers, 8 cars and one call to spare make 11. Drawn one by one, the 5 links, 4
    // end bars and 8 cars would take 17.
    EXPECT_LE(device->DrawCallCount(), 2 + 8 + 1);
}

TEST_F(NetworkDrawingFrame, RemovedDrawingsTweenOutShownByTheSceneThenGo) {
    Line* line = Through({{-300, 0}, {-100, 80}, {100, 0}}, 0);
    Train& train = TrainTest::StartOn(*line, AssetType::Locomotive, 1);
    Step();
    FContainer& cars = city->GetCityLayer().TrainLayer();
    FContainer& links = city->GetCityLayer().LineLayer();
    ASSERT_EQ(cars.GetChildCount(), 2);
    const int drawnLinks = links.GetChildCount();

    // An extension taken back and a train taken off leave with their tweens.
    Link* extension = line->AppendLink(line->LastActiveLink(), LineDirection::FORWARDS, true);
    extension->End().SetStation(city->AddStation(StationType::SQUARE, 0, {300, 80}, false, -1, false));
    ASSERT_EQ(extension->State(), LinkState::PENDING);
    // The pending link gets its drawing here; without it there would be nothing to tween out.
    line->UpdateTrack();
    EXPECT_EQ(links.GetChildCount(), drawnLinks + 1);
    extension->SetState(LinkState::MOTHBALLED);
    line->RemoveTrain(&train, true);
    // The extension and the two cars. The link and the train have left the line, but the line
    // keeps their drawings, and these stay in their layers until the tweens end.
    EXPECT_EQ(line->RetiringDrawingCount(), 3);
    EXPECT_EQ(cars.GetChildCount(), 2);
    EXPECT_EQ(links.GetChildCount(), drawnLinks + 1);

    for (int i = 0; i < 40; ++i) {
        // The tweens move only as far as they are told to here: 40 steps of 1/60 are two thirds of
        // a second, time enough for them to finish.
        TweenManager::Instance().Update(1.0f / 60.0f);
        Step();
    }
    EXPECT_EQ(cars.GetChildCount(), 0);
    EXPECT_EQ(links.GetChildCount(), drawnLinks);
    EXPECT_EQ(line->RetiringDrawingCount(), 0);
}
