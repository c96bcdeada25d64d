// The sandbox grid's obstacle mask: the city's obstacles drawn alone through camera 0, the islands taken out of
// the water, blurred into the mask texture the grid shows, once, and only where the device has fast memory.

#include "simulation/CityObstacleMask.h"

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "SimulationTestSupport.h"
#include "TestSupport.h"
#include "cityview/AppServices.h"
#include "cityview/CityGrid.h"
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "content/ObstacleDefinition.h"
#include "content/Theme.h"
#include "content/ThemeDatabase.h"
#include "engine/GlDevice.h"
#include "engine/OffscreenGlContext.h"
#include "engine/RecordingDevice.h"
#include "framework/Corvane.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FPath.h"
#include "framework/FSprite.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Obstacle.h"
#include "simulation/Station.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

constexpr int Width = 480;
constexpr int Height = 270;

// The services the game code asks its application for. Only the fast memory answer varies between
// tests, as it decides whether a mask is made at all; the aspect matches the test's screen.
class FakeApp final : public IAppServices {
public:
    explicit FakeApp(bool fast) : fastMemory(fast) {}
    float AspectRatio() const override { return static_cast<float>(Width) / Height; }
    float AspectScale() const override { return 1.0f; }
    void StartMenu(Game*) override {}
    bool HasFastMemoryAccess() const override { return fastMemory; }

private:
    bool fastMemory;
};

// Builds a visible obstacle from a list of outline points. The island differs from the river only
// by the inverted flag, which makes its body take the background colour.
std::unique_ptr<ObstacleDefinition> Water(CityDefinition& definition, std::initializer_list<Vector2> points,
                                          bool isIsland) {
    auto obstacle = std::make_unique<ObstacleDefinition>(&definition);
    auto path = std::make_shared<FPath>(true);
    path->AddPoints(points);
    obstacle->SetPath(path);
    obstacle->SetIsVisual(true);
    obstacle->SetIsInverted(isIsland);
    obstacle->SetAlpha(255);
    return obstacle;
}

// A running framework and scene on the given device, a city with a river across it and an island in the
// river, two stations, and the sandbox's editing grid over it.
class RiverCity {
public:
    explicit RiverCity(std::shared_ptr<IGraphicsDevice> graphics, bool fastMemory)
        : device(std::move(graphics)), app(fastMemory) {
        ThemeDatabase::Instance().Load();
        theme = ThemeDatabase::Instance().Item("tube");
        Engine& engine = Engine::Get();
        // The device, the screen and the application services are in place before the framework is
        // initialised and the scene and city are built on them.
        engine.SetGraphics(device);
        engine.SetScreen(std::make_shared<NullScreen>(Width, Height));
        AppServices::Install(&app);
        CorvaneParams params(true, true, false, false, true);
        params.AddResolutionLevel(static_cast<float>(Width), 1.0f, 1.0f, "sd");
        // The camera clears to the theme's background, the colour an island is filled with.
        // Without a theme it is white. The bytes are divided by 255 because Color counts from 0 to
        // 1.
        const Color32 background = theme ? theme->BackgroundColor().GetColor(theme) : Color32(255, 255, 255, 255);
        params.backgroundColor = Color(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1.0f);
        corvane = std::make_unique<Corvane>();
        corvane->Init(params);
        scene = std::make_unique<Scene>();
        definition->SetTheme(theme);
        definition->SetEndZoom(0.6f);
        // The river runs from x = -900 to 900. At the mask's zoom of 0.55 the 480 wide screen
        // shows about 873 units, so the water passes both its edges.
        definition->Obstacles().push_back(Water(
            *definition,
            {{-900, -160}, {-900, -40}, {-300, 10}, {200, -30}, {900, 20}, {900, -120}, {200, -170}, {-300, -130}},
            false));
        // The island lies wholly inside the river's outline. It is added second, so it is drawn
        // over the water, and the tests find the river at index 0 and the island at index 1.
        definition->Obstacles().push_back(
            Water(*definition, {{-90, -110}, {-80, -50}, {60, -40}, {110, -80}, {40, -120}}, true));
        city = std::make_unique<City>(*definition, &random, 0, false);
        city->SetGame(&game);
        city->GetCityLayer().SetContainer(&scene->CityStage());
        city->SetOrigin(Vector2(0.0f, 0.0f)); // the view centred on the city's middle
        CityViewScreen screen;
        screen.width = Width;
        screen.height = Height;
        screen.aspectRatio = static_cast<float>(Width) / Height;
        screen.aspectScale = 1.0f;
        view = std::make_unique<CityView>(*city, nullptr, screen);
        view->SetZoom(1.0f);
        stations[0] = city->AddStation(StationType::CIRCLE, 0, {-150.0f, 80.0f}, false, -1, false);
        stations[1] = city->AddStation(StationType::SQUARE, 0, {180.0f, 70.0f}, false, -1, false);
        grid = std::make_unique<CityGrid>(50.0f, 0.1f, theme ? theme->SandboxGridColor() : CircadianColor(), 255,
                                          Rect(-400.0f, -250.0f, 800.0f, 500.0f), 0, true, true);
        // The same two points as the stations above; keep them equal, so that the grid's circles
        // lie around the stations.
        const Vector2 centres[2] = {{-150.0f, 80.0f}, {180.0f, 70.0f}};
        grid->GenerateStationCircles(centres, false);
        city->GetCityLayer().ObstacleLayer().AddChild(grid.get());
        mask = std::make_unique<CityObstacleMask>(*city, *view);
    }
    // Takes things down against the order of construction. The grid leaves first, as it hangs in
    // the city's obstacle layer but is owned here; the mask and the view go before the city they
    // work on, and the stages are emptied before the scene goes.
    ~RiverCity() {
        grid->Release();
        grid.reset();
        mask.reset();
        view.reset();
        city.reset();
        scene->CityStage().RemoveAllChildren();
        scene->OverlayStage().RemoveAllChildren();
        scene.reset();
        corvane.reset();
        // These pools are static and outlive the world. They are emptied while the graphics device
        // is still installed, so nothing made on it is left for the next test's device.
        FQuadRenderLayer::ClearMeshPool();
        FTriangleRenderLayer::ClearMeshPool();
        FInstancedGeoSprite::ClearLayerPool();
        AppServices::Uninstall(&app);
        Engine::Get().SetGraphics(nullptr);
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
        // The engine is shared by the tests, so its clock is set back as well as its device and
        // screen.
        Engine::Get().Time() = EngineTime();
    }
    // The city itself is not updated here, so the stations are advanced by hand, by a quarter of a
    // second, while the engine's clock moves by a sixtieth.
    void Frame() {
        for (Station* station : stations) {
            station->Update(SimTest::Step(0.25f));
        }
        Engine::Get().Time().BeginFrame(1.0f / 60.0f);
        corvane->Update();
        corvane->LateUpdate();
    }

    std::shared_ptr<IGraphicsDevice> device;
    FakeApp app;
    const Theme* theme = nullptr;
    std::unique_ptr<Corvane> corvane;
    std::unique_ptr<Scene> scene;
    // Declared before the city, like the random source and the game, because the city is built
    // from them and they must still exist when it is destroyed.
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    Randomator random{1u};
    SimTest::FakeGame game;
    std::unique_ptr<City> city;
    Station* stations[2] = {nullptr, nullptr};
    std::unique_ptr<CityView> view;
    std::unique_ptr<CityGrid> grid;
    std::unique_ptr<CityObstacleMask> mask;
};

} // namespace

TEST(CityObstacleMask, APictureShowsTheObstaclesAloneAndEverythingComesBack) {
    GlobalStateGuard guard;
    auto device = std::make_shared<RecordingDevice>();
    RiverCity world(device, true);
    CityLayer& layers = world.city->GetCityLayer();
    const Obstacle& river = *world.city->Obstacles()[0];
    const Obstacle& island = *world.city->Obstacles()[1];
    ASSERT_TRUE(river.IsVisible());
    // An offset other than zero, so that putting it back can be told from merely leaving it at the
    // zero used for the picture. It is read back from the view for the comparison.
    world.view->SetOffset(Vector2(12.0f, -7.0f));
    const Vector2 offset = world.view->Offset();

    // True asks for the islands' picture, which hides the river; false, further down, asks for the
    // water's picture, in which the river shows.
    world.mask->BeginObstacleImage(true);
    EXPECT_FALSE(layers.StationLayer().isVisible());
    EXPECT_FALSE(layers.BackgroundLayer().isVisible());
    EXPECT_TRUE(layers.ObstacleLayer().isVisible());
    EXPECT_FALSE(river.IsVisible()) << "the islands' picture leaves the water out";
    EXPECT_TRUE(island.IsVisible());
    EXPECT_FLOAT_EQ(world.view->Zoom(), 0.55f);
    EXPECT_EQ(world.view->Offset(), Vector2(0.0f, 0.0f));
    world.mask->EndObstacleImage();
    EXPECT_TRUE(layers.StationLayer().isVisible());
    EXPECT_TRUE(river.IsVisible());
    // The island still lies over its river.
    FContainer& obstacleLayer = layers.ObstacleLayer();
    // The index of a node among the layer's children, or -1 if it is not there. Later children are
    // drawn over earlier ones.
    auto place = [&obstacleLayer](const FNode* node) {
        for (int i = 0; i < obstacleLayer.GetChildCount(); ++i) {
            if (obstacleLayer.GetChildAt(i) == node) {
                return i;
            }
        }
        return -1;
    };
    // Hiding an obstacle takes its sprite out of the layer, so adding the river back at the end
    // would cover the island. The first check is needed because a missing river, at -1, would pass
    // the second.
    EXPECT_GE(place(river.BodySprite()), 0);
    EXPECT_LT(place(river.BodySprite()), place(island.BodySprite()));
    EXPECT_FLOAT_EQ(world.view->Zoom(), 1.0f);
    EXPECT_EQ(world.view->Offset(), offset);

    // A layer that was hidden before stays hidden.
    layers.TrainLayer().SetIsVisible(false);
    world.mask->BeginObstacleImage(false);
    EXPECT_TRUE(river.IsVisible());
    world.mask->EndObstacleImage();
    EXPECT_FALSE(layers.TrainLayer().isVisible());
}

TEST(CityObstacleMask, TheMaskIsMadeOnceAndOnlyWithFastMemoryAccess) {
    GlobalStateGuard guard;
    {
        auto device = std::make_shared<RecordingDevice>();
        // The inner block destroys this world before the next one is built, since both install
        // themselves in the same engine.
        RiverCity slow(device, false);
        slow.grid->GenerateObstacleMask(*slow.mask);
        EXPECT_EQ(slow.grid->ObstacleMaskSprite(), nullptr);
        EXPECT_TRUE(device->CameraRenders().empty());
        EXPECT_TRUE(device->Blits().empty());
    }
    auto device = std::make_shared<RecordingDevice>();
    RiverCity world(device, true);
    world.Frame();
    // A copy taken after an ordinary frame, so it holds the camera's normal state to compare with
    // once the pictures are made.
    const CameraDesc before = device->Camera(0);
    world.grid->GenerateObstacleMask(*world.mask);
    ASSERT_NE(world.grid->ObstacleMaskSprite(), nullptr);
    // Two pictures through camera 0 into textures of their own, then camera 0 as it was.
    ASSERT_EQ(device->CameraRenders().size(), 2u);
    for (const auto& render : device->CameraRenders()) {
        EXPECT_EQ(render.camera, 0);
        EXPECT_NE(render.target, 0u);
        EXPECT_NE(render.target, before.target);
        // At least one object was drawn, so neither picture is empty.
        EXPECT_GT(render.objects, 0);
    }
    EXPECT_EQ(device->Camera(0).target, before.target);
    EXPECT_EQ(device->Camera(0).clearColor.a, before.clearColor.a);
    // The water copied into the mask, then blurred across and down twice.
    const auto& blits = device->Blits();
    // One copy and two rounds of two blur passes make five.
    ASSERT_EQ(blits.size(), 5u);
    const GfxHandle maskTexture = world.grid->ObstacleMaskTexture();
    EXPECT_EQ(blits[0].source, device->CameraRenders()[0].target);
    EXPECT_EQ(blits[0].destination, maskTexture);
    const int passes[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(blits[static_cast<std::size_t>(i + 1)].pass, passes[i]);
        // Pass 0 writes to another texture and pass 1 writes back, so blits 2 and 4 end in the
        // mask texture, and the finished blur is where the grid reads it.
        EXPECT_EQ(blits[static_cast<std::size_t>(i + 1)].destination == maskTexture, i % 2 == 1);
    }
    EXPECT_EQ(device->Texture(maskTexture)->width, CityGrid::ObstacleMaskSize);
    EXPECT_EQ(device->Texture(device->CameraRenders()[0].target), nullptr) << "the pictures are gone";
    // Laid over what the view shows at the mask's zoom; shown with the circles.
    const Rect area = world.view->GetSafeVisibleArea(0.55f);
    // The view is back at zoom 1 by now, but the pictures were taken at 0.55. The sprite has to
    // cover the area of that zoom for the mask to lie on the obstacles it was drawn from.
    EXPECT_NEAR(world.grid->ObstacleMaskSprite()->width(), area.width, 1e-2f);
    EXPECT_EQ(world.grid->ObstacleMaskSprite()->container(), nullptr);
    world.grid->Show(false);
    EXPECT_EQ(world.grid->ObstacleMaskSprite()->container(), world.grid.get());

    // Once: a second call draws nothing.
    world.grid->GenerateObstacleMask(*world.mask);
    EXPECT_EQ(device->CameraRenders().size(), 2u);
    // The same handle shows that the texture was kept, not merely made again without a new
    // picture.
    EXPECT_EQ(world.grid->ObstacleMaskTexture(), maskTexture);
}

TEST(CityObstacleMask, TheGridWithItsMaskOverARiverAsTheExpectedImage) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    OffscreenGlContext gl(Width, Height);
    // The expected image needs real drawing, so a machine without a suitable context skips the
    // test rather than failing it.
    if (!gl.Ok()) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    auto device = std::make_shared<GlDevice>();
    ASSERT_TRUE(device->ShaderCompiled("AlphaBlur"));
    ASSERT_TRUE(device->ShaderCompiled("SubtractShader"));
    // Declared outside the block: the pixels are read while the world is alive, and compared after
    // it has been taken down.
    PngImage image;
    {
        RiverCity world(device, true);
        ASSERT_NE(world.theme, nullptr);
        // Eight frames bring the stations forward by 8 x 0.25 = 2 seconds before the mask is made.
        for (int f = 0; f < 8; ++f) {
            world.Frame();
        }
        world.grid->GenerateObstacleMask(*world.mask);
        ASSERT_NE(world.grid->ObstacleMaskSprite(), nullptr);
        world.grid->Show(false);
        // Showing the grid attaches its sprites, the mask among them; this frame runs before the
        // drawing so that they are part of it.
        world.Frame();
        device->Render(Width, Height);
        image.width = Width;
        image.height = Height;
        ASSERT_TRUE(device->ReadPixels(0, 0, Width, Height, image.rgba));
    }
    EXPECT_MATCHES_STORED_IMAGE(image, "grid_obstacle_mask");
}
