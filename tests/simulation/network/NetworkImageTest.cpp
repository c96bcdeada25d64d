// A small network drawn for real on an offscreen OpenGL ES 3 context through its city's layers and compared with
// the committed image tests/data/network_lines.png (QUELMIR_UPDATE_IMAGES=1 rewrites it): a line from a
// station across a strip of water to a station up and to the right (a bend, a dashed tunnel, end bars at both
// ends) with a train of two cars on it, and a three-station loop with the bar beside its closing stop. Only the
// network's layers are shown (the stations' own drawings are hidden), so the picture is the lines' alone. The
// frame is also saved as network_lines_actual.png in the temporary folder for inspection.

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "NetworkTestSupport.h"
#include "TestSupport.h"
#include "TrainTestSupport.h"
#include "cityview/CityLayer.h"
#include "content/Theme.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"
#include "engine/GlDevice.h"
#include "engine/OffscreenGlContext.h"
#include "engine/PngImage.h"
#include "framework/Corvane.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FPath.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/Train.h"

#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

constexpr int Width = 512;
constexpr int Height = 256;

// The river of the network fixture (x 100 .. 120), as far as the picture shows it.
std::shared_ptr<FGeo> WaterStrip() {
    FPath path(true);
    path.AddPoint({100.0f, -200.0f});
    path.AddPoint({100.0f, 200.0f});
    path.AddPoint({120.0f, 200.0f});
    path.AddPoint({120.0f, -200.0f});
    auto geo = path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, false);
    geo->Build();
    return geo;
}

struct NetworkPicture {
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    Randomator random{3u};
    NetTest::CountingGame game;
    std::unique_ptr<City> city;
    std::unique_ptr<FGeoSprite> water;

    NetworkPicture(Scene& scene, const Theme& theme) {
        definition->SetTheme(&theme);
        definition->SetObstacleHull(NetTest::River());
        city = std::make_unique<City>(*definition, &random, 0, false);
        city->SetGame(&game);
        game.assets.AddAsset(AssetType::Line, 2);
        game.assets.AddAsset(AssetType::Crossing, 1);
        CityLayer& layers = city->GetCityLayer();
        layers.SetContainer(&scene.CityStage());
        layers.SetScale(0.62f);
        const float scale = layers.scaleX();
        layers.SetPosition(-20.0f * scale, -5.0f * scale); // the middle of what is drawn
        for (int i : {8, 9, 10, 11, 12}) {                 // timers, warnings, highlights and the stations themselves
            layers.Layer(i).SetIsVisible(false);
        }
        water = std::make_unique<FGeoSprite>(WaterStrip(), scene.ObstaclePartitionId(), 0);
        water->SetColor(theme.WaterColor().InternalColor().GetColor(&theme));
        layers.ObstacleLayer().AddChild(water.get());

        // Across the water and up to the right: a bend, and a tunnel under the strip.
        auto at = [&](Vector2 p, StationType type) { return city->AddStation(type, 0, p, false, -1, false); };
        Station* a = at({-20, -40}, StationType::CIRCLE);
        Station* b = at({230, 40}, StationType::SQUARE);
        Line* line = city->AddLine(a, -1, false, nullptr);
        line->FirstLink()->End().SetStation(b);
        line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
        Train& train = TrainTest::StartOn(*line, AssetType::Locomotive, 1);
        train.LeaveStop();

        // A loop of three stations on the left.
        Station* c = at({-230, -50}, StationType::TRIANGLE);
        Station* d = at({-70, -50}, StationType::CIRCLE);
        Station* e = at({-150, 80}, StationType::SQUARE);
        Line* loop = city->AddLine(c, -1, false, nullptr);
        Link* first = loop->FirstLink();
        first->End().SetStation(d);
        Link* second = loop->AppendLink(first, LineDirection::FORWARDS, true);
        second->End().SetStation(e);
        Link* closing = loop->AppendLink(second, LineDirection::FORWARDS, true);
        closing->End().SetStation(c);
        loop->Start(LineDirection::FORWARDS, closing, false, false, false);
        for (int frame = 0; frame < 75; ++frame) {
            TimeInterval time = SimTest::Step(1.0f / 60.0f);
            for (Line* l : {line, loop}) {
                l->UpdateTrainLogic(time);
            }
            for (Line* l : {line, loop}) {
                l->Update(time);
            }
        }
    }
    ~NetworkPicture() {
        water.reset();
        city->GetCityLayer().SetContainer(nullptr);
        city->Release();
        city->SetGame(nullptr);
    }
};

} // namespace

TEST(NetworkImage, LinesTunnelsEndBarsALoopAndATrainAsTheExpectedImage) {
    [[maybe_unused]] LeakCheckPause pause;
    ThemeDatabase::Instance().Load();
    const Theme* theme = ThemeDatabase::Instance().Item("tube");
    ASSERT_NE(theme, nullptr);
    OffscreenGlContext gl(Width, Height);
    if (!gl.Ok()) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    auto device = std::make_shared<GlDevice>();
    Engine::Get().SetGraphics(device);
    Engine::Get().SetScreen(std::make_shared<NullScreen>(Width, Height));
    PngImage actual;
    int drawCalls = 0;
    int carsDrawn = 0;
    {
        Corvane corvane;
        CorvaneParams params(true, true, false, false, true);
        params.AddResolutionLevel(static_cast<float>(Width), 1.0f, 1.0f, "sd"); // a point a pixel
        const Color32 background = theme->BackgroundColor().GetColor(theme);
        params.backgroundColor = background.ToColor();
        corvane.Init(params);
        Scene scene;
        {
            NetworkPicture picture(scene, *theme);
            Engine::Get().Time().BeginFrame(1.0f / 60.0f);
            corvane.Update();
            corvane.LateUpdate();
            device->Render(Width, Height);
            drawCalls = device->DrawCallCount();
            carsDrawn = picture.city->GetCityLayer().TrainLayer().GetChildCount();
            actual.width = Width;
            actual.height = Height;
            ASSERT_TRUE(device->ReadPixels(0, 0, Width, Height, actual.rgba));
        }
        scene.CityStage().RemoveAllChildren();
    }
    FQuadRenderLayer::ClearMeshPool();
    FTriangleRenderLayer::ClearMeshPool();
    FGeoMeshes::Clear();
    FInstancedGeoSprite::ClearLayerPool();
    Engine::Get().SetGraphics(nullptr);
    Engine::Get().SetScreen(std::make_shared<NullScreen>());

    EXPECT_EQ(carsDrawn, 2);
    // Shared layers: the background, the water, the live lines, the end bars and one object per car.
    EXPECT_LE(drawCalls, 8);

    EXPECT_MATCHES_STORED_IMAGE(actual, "network_lines");
}
