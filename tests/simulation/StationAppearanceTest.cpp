// Stations drawn from their plain state: a small city of every shape with queued passengers, one overcrowding
// with its countdown, one highlighted for a line and one with its warning, drawn for real on an offscreen
// OpenGL ES 3 context and compared with tests/data/station_drawing.png (QUELMIR_UPDATE_IMAGES=1 rewrites it; the
// frame is also saved as station_drawing_actual.png in the temporary folder). The same city over the recording
// device shows the draw calls and that steady frames allocate nothing.
#include "simulation/StationAppearance.h"

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "SimulationTestSupport.h"
#include "TestSupport.h"
#include "audio/AllocationCounter.h"
#include "cityview/CityLayer.h"
#include "cityview/PulseWidget.h"
#include "cityview/StationHighlight.h"
#include "cityview/StationPulse.h"
#include "cityview/StationWarning.h"
#include "cityview/TimerSpriteBatched.h"
#include "content/ThemeDatabase.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "engine/GlDevice.h"
#include "engine/OffscreenGlContext.h"
#include "engine/PngImage.h"
#include "engine/RecordingDevice.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FAtlasElement.h"
#include "framework/FAtlasManager.h"
#include "framework/FBatchedGeo.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FSprite.h"
#include "framework/FStage.h"
#include "framework/FStationSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkError.h"
#include "simulation/network/LinkErrorSystem.h"
#include "simulation/network/LinkSprite.h"
#include "simulation/network/RailcarSprite.h"
#include "simulation/network/TrainTestSupport.h"

#include <SDL.h>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The screen, the resolution level, the rendering and the pixel read-back all take this size, so
// changing it changes the stored pictures too.
constexpr int Width = 800;
constexpr int Height = 480;

// The station at index i of StationCity has the shape at index i here, which is what the tests
// rely on when they pick one by number.
constexpr const std::array<StationType, 10>& Shapes = StationTypes::allStationTypes;

// A running framework and scene on the given device, and a city of ten stations on its stage.
class StationCity {
public:
    // The order matters: the engine gets its device and screen before Corvane is initialised, the
    // scene comes after Corvane, and the city after the scene, because a station makes its drawing
    // only when there is a scene. The city also has its game and its stage before the first
    // station is added.
    explicit StationCity(std::shared_ptr<IGraphicsDevice> graphics) : device(std::move(graphics)) {
        ThemeDatabase::Instance().Load();
        theme = ThemeDatabase::Instance().Item("tube");
        Engine& engine = Engine::Get();
        engine.SetGraphics(device);
        engine.SetScreen(std::make_shared<NullScreen>(Width, Height));
        CorvaneParams params(true, true, false, false, true);
        params.AddResolutionLevel(static_cast<float>(Width), 1.0f, 1.0f, "sd");
        // White stands in when the theme was not found, so that the constructor gets through and
        // the test's own assertion on `theme` reports it. The channels are then scaled from 0..255
        // to 0..1.
        const Color32 background = theme ? theme->BackgroundColor().GetColor(theme) : Color32(255, 255, 255, 255);
        params.backgroundColor = Color(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1.0f);
        corvane = std::make_unique<Corvane>();
        corvane->Init(params);
        scene = std::make_unique<Scene>();
        definition->SetTheme(theme);
        city = std::make_unique<City>(*definition, &random, 0, false);
        city->SetGame(&game);
        city->GetCityLayer().SetContainer(&scene->CityStage());
        for (int i = 0; i < static_cast<int>(Shapes.size()); ++i) {
            // Four columns 200 apart and rows 150 apart, filled from the top left. Station 6 is in
            // column 2 of row 1, at (-330 + 400, 150 - 150) = (70, 0), and station 9 in column 1
            // of row 2, at (-130, -150).
            const Vector2 at(-330.0f + 200.0f * static_cast<float>(i % 4), 150.0f - 150.0f * static_cast<float>(i / 4));
            stations[static_cast<std::size_t>(i)] =
                city->AddStation(Shapes[static_cast<std::size_t>(i)], 0, at, false, -1, false);
        }
    }
    // Takes things down against the order of building: the city while its stage still stands, then
    // what is left on the stages, the scene and the framework. The pools are static and would
    // outlast the fixture, so they are emptied while the device is still set. The engine's time
    // goes back to its start so that the next test does not inherit this one's.
    ~StationCity() {
        city.reset();
        scene->CityStage().RemoveAllChildren();
        scene->OverlayStage().RemoveAllChildren();
        scene.reset();
        corvane.reset();
        FQuadRenderLayer::ClearMeshPool();
        FTriangleRenderLayer::ClearMeshPool();
        FInstancedGeoSprite::ClearLayerPool();
        Engine::Get().SetGraphics(nullptr);
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
        Engine::Get().Time() = EngineTime();
    }
    Station& At(int i) { return *stations[static_cast<std::size_t>(i)]; }
    // Adds `count` passengers to those already waiting, so calling it again lengthens the queue.
    // The index into the shapes wraps at ten: TypeIndex 8 with i = 3 reads entry 1. A shape equal
    // to the station's own is exchanged for a star.
    void Fill(Station& station, int count) {
        for (int i = 0; i < count; ++i) {
            // Passengers for the shapes of the stations after it, so that each queue mixes shapes.
            const StationType want = Shapes[static_cast<std::size_t>((static_cast<int>(station.TypeIndex()) + i) % 10)];
            station.AddPeep(
                std::make_unique<Peep>(theme, want == station.Type() ? StationType::STAR : want, city->NextPeepId()));
        }
    }
    // One frame of `seconds`: the clock, every station, the tweens, the framework.
    void Frame(float seconds) {
        // The clock moves first, so that the stations update against the new time, and the
        // framework comes last, after the tweens have set their values. Only the ten stations of
        // the fixture are updated here; a test that adds another has to update it itself.
        city->Clock().Update(SimTest::Step(seconds));
        for (Station* station : stations) {
            station->Update(SimTest::Step(seconds));
        }
        TweenManager::Instance().Update(seconds);
        Engine::Get().Time().BeginFrame(seconds);
        corvane->Update();
        corvane->LateUpdate();
    }
    // The stations as the test shows them: passengers everywhere, the third overcrowded for 20 s, the fourth
    // highlighted for line 2, the ninth warning that it has no line.
    void Stage() {
        for (int i = 0; i < 10; ++i) {
            // The third station gets nine, above the capacity of 6 that MakeDefinition sets. The
            // others get one to five and stay below it.
            Fill(At(i), i == 2 ? 9 : 1 + i % 5);
        }
        game.assets.AddAsset(AssetType::Line, 3);
        line = city->AddLine(&At(0), 2, false, nullptr);
        At(3).ShowHighlight(*line, false);
        // 80 frames of a quarter second are the 20 seconds of overcrowding.
        for (int f = 0; f < 80; ++f) {
            Frame(0.25f);
        }
        // The warnings' next pulse on the music, and a second of it.
        for (Station* station : stations) {
            station->ScheduleAudioEvents(0.1f, false, true);
        }
        for (int f = 0; f < 4; ++f) {
            Frame(0.25f);
        }
    }

    std::shared_ptr<IGraphicsDevice> device;
    const Theme* theme = nullptr;
    std::unique_ptr<Corvane> corvane;
    std::unique_ptr<Scene> scene;
    // The definition, the random source and the game are declared before `city`, which is built on
    // them, so they are there first and are destroyed after it.
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    // A fixed seed, so that each run sets up the same city and the pictures can be compared.
    Randomator random{1u};
    SimTest::FakeGame game;
    std::unique_ptr<City> city;
    // Borrowed from the city and valid only as long as it lives.
    std::array<Station*, 10> stations{};
    Line* line = nullptr;
};

} // namespace

TEST(StationAppearance, AStationOwnsItsDrawingOnlyWhenItsCityHasAScene) {
    auto definition = SimTest::MakeDefinition();
    Randomator random{1u};
    City city(*definition, &random, 0, false);
    // Holds only if the tests before it have taken their scene down, which is what the destructor
    // of StationCity does.
    ASSERT_EQ(Scene::Current(), nullptr);
    EXPECT_EQ(city.AddStation(StationType::CIRCLE, 0, {0, 0}, false, -1, false)->Appearance(), nullptr);
}

TEST(StationAppearance, FollowsTheStationsStateOnItsLayers) {
    StationCity world(std::make_shared<RecordingDevice>());
    ASSERT_NE(world.theme, nullptr);
    world.Stage();
    CityLayer& layers = world.city->GetCityLayer();
    for (int i = 0; i < 10; ++i) {
        const StationAppearance* drawing = world.At(i).Appearance();
        ASSERT_NE(drawing, nullptr) << i;
        EXPECT_EQ(drawing->GeoContainer().container(), &layers.StationLayer()) << i;
        EXPECT_EQ(drawing->PeepNode().container(), &layers.DynamicStationLayer()) << i;
        int shown = 0;
        for (int p = 0; p < world.At(i).PeepCount(); ++p) {
            // A passenger with alpha 0 is in the queue but not drawn, so the drawn count is
            // compared with the visible ones and not with PeepCount.
            shown += world.At(i).GetPeep(p)->Alpha() > 0 ? 1 : 0;
        }
        EXPECT_EQ(drawing->DrawnPeepCount(), shown) << i;
    }
    const StationAppearance& crowded = *world.At(2).Appearance();
    ASSERT_NE(crowded.Timer(), nullptr);
    EXPECT_FLOAT_EQ(crowded.Timer()->Completion(), world.At(2).ExpiryTimer()->RingCompletion());
    EXPECT_EQ(crowded.Timer()->container(), &layers.TimerLayer());
    EXPECT_EQ(world.At(0).Appearance()->Timer(), nullptr);
    ASSERT_NE(world.At(3).Appearance()->Highlight(), nullptr);
    EXPECT_EQ(world.At(3).Appearance()->Highlight()->LineIndex(), 2);
    EXPECT_EQ(world.At(3).Appearance()->Highlight()->container(), &layers.StationHighlightLayer());
    ASSERT_NE(world.At(2).Appearance()->Warning(), nullptr);
    EXPECT_TRUE(world.At(2).Appearance()->Warning()->IsActive());

    // One draw call a queue, whatever its length; the station shapes one each.
    world.Frame(0.25f);
    auto& recording = static_cast<RecordingDevice&>(*world.device);
    recording.Render(Width, Height);
    int peepDraws = 0;
    for (const auto& record : recording.LastFrame()) {
        for (int i = 0; i < 10; ++i) {
            const FBatchedGeoLayer* batch = world.At(i).Appearance()->PeepNode().Batch();
            // A recorded draw names the object it drew, and a queue's draw is found by comparing
            // that with the object of its batch. Ten queues of different length must give exactly
            // ten matches; one draw per passenger would give more.
            peepDraws += batch && record.object == batch->Object() ? 1 : 0;
        }
    }
    EXPECT_EQ(peepDraws, 10);

    // The countdown goes once the station is no longer crowded and the ring has refilled.
    while (world.At(2).PeepCount() > 6) {
        // Takes the first passenger each time, from nine down to the capacity of 6. The returned
        // passenger is not kept and ends here.
        world.At(2).RemovePeep(*world.At(2).GetPeep(0));
    }
    // At most 100 frames, or 25 seconds: if the countdown stayed, the loop would still end and the
    // check below would fail, where an open loop would hang. The extra frame afterwards lets the
    // drawing follow the station, which has just lost its timer.
    for (int f = 0; f < 100 && world.At(2).ExpiryTimer(); ++f) {
        world.Frame(0.25f);
    }
    world.Frame(0.25f);
    EXPECT_EQ(world.At(2).Appearance()->Timer(), nullptr);
    // The highlight scales out and goes.
    world.At(3).HideHighlight(nullptr, false);
    world.Frame(0.25f);
    EXPECT_EQ(world.At(3).Appearance()->Highlight(), nullptr);
    // A station released leaves every layer.
    world.At(5).Release();
    EXPECT_EQ(world.At(5).Appearance()->GeoContainer().container(), nullptr);
    EXPECT_EQ(world.At(5).Appearance()->PeepNode().container(), nullptr);
}

TEST(StationAppearance, AlertRingsPlayAtTheStationAndAStationNotOpenRingsWhenItOpens) {
    StationCity world(std::make_shared<RecordingDevice>());
    ASSERT_NE(world.theme, nullptr);
    CityLayer& layers = world.city->GetCityLayer();
    Station& open = world.At(1);
    open.ScheduleAlert();
    // Together with the scheduled alert this makes two rings, the second delayed by 0.36 s. That
    // is longer than the quarter-second frame below, so after this frame the first ring has a size
    // and the second still has scale 0.
    open.DoAlert(0.36f);
    const StationAppearance& drawing = *open.Appearance();
    ASSERT_EQ(drawing.AlertRingCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const PulseWidget& ring = *drawing.AlertRing(i);
        EXPECT_EQ(ring.container(), &layers.StationWarningLayer()) << i;
        EXPECT_EQ(ring.GetPosition(), open.Position()) << i;
        const auto& sprite = static_cast<const FInstancedGeoSprite&>(ring.Sprite());
        EXPECT_EQ(sprite.Geo(), GeoFactory::Instance().GetStationPreviewGeo(StationType::CIRCLE)) << i;
        EXPECT_EQ(sprite.partitionId(), world.scene->StationWarningPartitionId()) << i;
        const Color32 selection = world.theme->SelectionColor();
        EXPECT_EQ(sprite.color(), selection) << i;
    }
    // The delayed one is still hidden when the first has begun to swell.
    world.Frame(0.25f);
    EXPECT_GT(drawing.AlertRing(0)->Sprite().scaleX(), 0.0f);
    EXPECT_FLOAT_EQ(drawing.AlertRing(1)->Sprite().scaleX(), 0.0f);
    // Two more seconds, enough for both rings to finish. The layer must then be empty too, so a
    // finished ring is removed and not merely hidden.
    for (int f = 0; f < 8; ++f) {
        world.Frame(0.25f);
    }
    EXPECT_EQ(drawing.AlertRingCount(), 0);
    EXPECT_EQ(layers.StationWarningLayer().GetChildCount(), 0);

    // A station opening later keeps its alert for its opening.
    Station* later = world.city->AddStation(StationType::STAR, 8, {0.0f, 0.0f}, false, -1, false);
    ASSERT_FALSE(later->IsActive());
    later->ScheduleAlert();
    EXPECT_EQ(later->Appearance()->AlertRingCount(), 0);
    // Frame does not know this station, so the clock and the station are moved on by hand. The
    // loop stops at the step in which the station opens, while its rings are still playing, and
    // gives up after 4 seconds.
    for (int f = 0; f < 40 && !later->IsActive(); ++f) {
        world.city->Clock().Update(SimTest::Step(0.1f));
        later->Update(SimTest::Step(0.1f));
    }
    ASSERT_TRUE(later->IsActive());
    // The opening rings once by itself and once more for the alert asked.
    EXPECT_EQ(later->Appearance()->AlertRingCount(), 2);

    // A line's pulse ring plays at a station in the line's colour; a ghost station rings no alert.
    world.game.assets.AddAsset(AssetType::Line, 1);
    Line* line = world.city->AddLine(&world.At(3), 1, false, nullptr);
    world.At(3).PulseIn(*line);
    world.Frame(0.1f);
    ASSERT_NE(world.At(3).Appearance()->Pulse(), nullptr);
    EXPECT_TRUE(world.At(3).Appearance()->Pulse()->IsPlaying());
    Station* ghost = world.city->AddStation(StationType::CIRCLE, 0, {300.0f, -200.0f}, false, -1, true);
    ghost->DoAlert(0.0f);
    EXPECT_EQ(ghost->Appearance()->AlertRingCount(), 0);
}

TEST(StationAppearance, TheGameOverBurstSwellsFourfoldAndFadesOverTwoSeconds) {
    StationCity world(std::make_shared<RecordingDevice>());
    ASSERT_NE(world.theme, nullptr);
    CityLayer& layers = world.city->GetCityLayer();
    layers.SetScale(0.5f, 1.0f);
    Station& station = world.At(4);
    station.DoExplosion();
    const FInstancedGeoSprite* burst = station.Appearance()->Explosion();
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->container(), &layers.StationLayer());
    EXPECT_EQ(burst->partitionId(), world.scene->StationWarningPartitionId());
    EXPECT_EQ(burst->Geo(), GeoFactory::Instance().UnitCircleLarge());
    EXPECT_EQ(burst->GetPosition(), station.Position());
    // 45 / zoom 0.5, four times that at the end, exponentially out; black at 200 fading to nothing.
    const Color32 black = UI::Constants::BLACK.GetColor(world.theme);
    EXPECT_EQ(burst->color(), Color32(black.r, black.g, black.b, 200));
    // The size follows 90 + 270 * (1 - 2^(-10 * t / 2)) and the alpha 200 * 2^(-10 * t / 2). At
    // 0.5 s the power is 2^-2.5 = 0.1768, which gives 90 + 270 * 0.8232 = 312.27 and 35.4; at 1 s
    // it is 2^-5 = 0.03125, which gives 351.56 and 6.25.
    const struct {
        float at;
        float scale;
        int alpha;
    } steps[] = {{0.0f, 90.0f, 200}, {0.5f, 312.27f, 35}, {1.0f, 351.56f, 6}, {1.75f, 359.37f, 0}};
    float now = 0.0f;
    for (const auto& step : steps) {
        // The times in the table are counted from the start, so each frame lasts only the
        // difference. The first entry runs no frame and checks the state right after DoExplosion.
        if (step.at > now) {
            world.Frame(step.at - now);
            now = step.at;
        }
        EXPECT_NEAR(burst->scaleX(), step.scale, 0.1f) << step.at;
        EXPECT_NEAR(burst->color().a, step.alpha, 1) << step.at;
    }
    // Brings the time to 1.75 + 0.25 = 2 seconds, the end of the burst, and the sprite must be
    // gone from the station and from its layer.
    world.Frame(0.25f);
    EXPECT_EQ(station.Appearance()->Explosion(), nullptr);
    EXPECT_EQ(burst->container(), nullptr);
    EXPECT_EQ(station.ExplosionCount(), 1);
}

TEST(StationAppearance, AShoutingPassengerShowsItsBurstFrameByFrameBehindItsShape) {
    StationCity world(std::make_shared<RecordingDevice>());
    ASSERT_NE(world.theme, nullptr);
    // The burst sprites are looked up by name in this atlas, so it has to be loaded before the
    // first one is made.
    ASSERT_TRUE(Corvane::atlasManager->LoadAtlas("Atlases/sprites"));
    // The factory's burst: the frame's atlas element at 0.012 x the size, half transparent.
    auto burst = GeoFactory::GetShoutSprite(3, 50.0f);
    ASSERT_NE(burst->element(), nullptr);
    EXPECT_EQ(burst->element()->name, "peepShout3");
    EXPECT_FLOAT_EQ(burst->scaleX(), 0.6f);
    EXPECT_EQ(burst->alpha(), 128);
    EXPECT_EQ(burst->partitionId(), world.scene->PeepShoutPartitionId());

    Station& station = world.At(0);
    world.Fill(station, 3);
    Peep& shouter = *station.GetPeep(1);
    // Only the passenger in place 1 is made to shout. Place 0 stays silent, and the loop below
    // checks that its sprite remains null throughout.
    shouter.SetIsComplaintForced(true);
    shouter.Complain();
    // A step of 0 seconds starts the shout without using up any of it, so the frames below count
    // from its beginning.
    station.UpdatePeepComplaintAnims(SimTest::Step(0.0f), PeepComplaintAnimPhase::Shout);
    const PeepBatchSprite& queue = station.Appearance()->PeepNode();
    int shouts = 0;
    int last = -1;
    for (int f = 0; f < 30; ++f) { // half a second at 60 frames a second
        world.Frame(1.0f / 60.0f);
        const FSprite* shown = queue.ShoutSprite(1);
        EXPECT_EQ(queue.ShoutSprite(0), nullptr);
        // ShownShoutSprite is negative while no burst is visible, and the queue must then have no
        // sprite for this passenger. Comparing the two as booleans catches both a missing and a
        // left-over sprite.
        EXPECT_EQ(shown != nullptr, shouter.ShownShoutSprite() >= 0) << f;
        if (!shown) {
            last = -1;
            continue;
        }
        // Counts the beginnings of bursts: picture 0 after anything else. A picture stays for
        // several frames, so the run -1, 0, 0, 1 counts once, and the reset of `last` to -1 in the
        // pause lets the next burst count again.
        shouts += shouter.ShownShoutSprite() == 0 && last != 0 ? 1 : 0;
        last = shouter.ShownShoutSprite();
        ASSERT_NE(shown->element(), nullptr);
        EXPECT_EQ(shown->element()->name, GeoFactory::ShoutElementName(shouter.ShownShoutSprite())) << f;
        EXPECT_EQ(shown->GetPosition(), shouter.NodePosition());
        EXPECT_FLOAT_EQ(shown->scaleX(), 0.012f * 49.5f);
        EXPECT_EQ(shown->alpha(), 128);
        const Color32 colour = shouter.Color().GetColor(world.theme);
        // The colour is the passenger's own and opaque; the half transparency is carried by the
        // sprite's separate alpha, checked just above.
        EXPECT_EQ(shown->color(), Color32(colour.r, colour.g, colour.b, 255));
    }
    EXPECT_EQ(shouts, 2); // at 0.033 s and at 0.333 s into the shout
    // Another half second, after which the shout is over and no burst may be left in the queue.
    for (int f = 0; f < 30; ++f) {
        world.Frame(1.0f / 60.0f);
    }
    EXPECT_EQ(queue.ShoutingCount(), 0);
}

TEST(StationAppearance, AThemeChangeOfTheCityReachesItsStationsAndLines) {
    StationCity world(std::make_shared<RecordingDevice>());
    ASSERT_NE(world.theme, nullptr);
    const Theme* other = ThemeDatabase::Instance().Item("bvg");
    ASSERT_NE(other, nullptr);
    world.Stage();
    const Color32 before = world.line->Color();
    world.definition->SetTheme(other);
    // The line already answers with the new theme's colour here, although its drawing has not been
    // told. If both themes gave this line the same colour, the checks below would pass without
    // proving anything, so the test stops.
    ASSERT_NE(world.line->Color(), before);
    world.city->HandleThemeChanged();
    // Stations at once, without waiting for their next frame.
    const Theme::OutlinedColor& colours = other->StationColor();
    const Color32 inner = colours.InternalColor().GetColor(other);
    // The outline colour is optional in a theme; without one the expected colour is that of the
    // inside.
    const Color32 outline = colours.OutlineColor() ? colours.OutlineColor()->GetColor(other) : inner;
    for (int i = 0; i < 10; ++i) {
        const FInstancedGeoSprite* sprite = world.At(i).Appearance()->StationSprite()->Sprite();
        ASSERT_NE(sprite, nullptr) << i;
        EXPECT_EQ(sprite->color(), outline) << i;
    }
    // Lines over the theme's tween.
    TweenManager::Instance().Update(0.25f);
    const Link* link = world.line->FirstLink();
    ASSERT_NE(link->Sprite(), nullptr);
    EXPECT_EQ(link->Sprite()->Color(), world.line->Color());
    world.definition->SetTheme(world.theme);
}

TEST(StationAppearance, ATweenedChangeOfShapeScalesTheOldOneOutAndTheStationBackIn) {
    StationCity world(std::make_shared<RecordingDevice>());
    ASSERT_NE(world.theme, nullptr);
    Station& station = world.At(6);
    // Kept to recognise the old sprite after the change: it must be the one that leaves, and the
    // station must have got a different one.
    const FStationSprite* old = station.Appearance()->StationSprite();
    station.SetType(StationType::STAR, true);
    // A frame of 0 seconds lets the drawing notice the new type while the tweens stay at their
    // start, where the container has scale 0.
    world.Frame(0.0f);
    const StationAppearance& drawing = *station.Appearance();
    EXPECT_EQ(drawing.LeavingSprite(), old);
    ASSERT_NE(drawing.StationSprite(), nullptr);
    EXPECT_NE(drawing.StationSprite(), old);
    EXPECT_EQ(old->container(), &drawing.GeoContainer());
    EXPECT_FLOAT_EQ(drawing.GeoContainer().scaleX(), 0.0f);
    // The station springs back elastically past its size; the old shape swells a little, then goes.
    world.Frame(0.1f);
    EXPECT_NEAR(drawing.LeavingSprite()->scaleX(), 1.054f, 1e-3f);
    EXPECT_NEAR(drawing.GeoContainer().scaleX(), station.Scale() * 1.343f, 1e-3f);
    world.Frame(0.25f);
    EXPECT_NEAR(drawing.GeoContainer().scaleX(), station.Scale() * 0.993f, 1e-3f);
    EXPECT_NEAR(drawing.LeavingSprite()->scaleX(), 0.758f, 1e-3f);
    world.Frame(0.15f);
    EXPECT_EQ(drawing.LeavingSprite(), nullptr);
    world.Frame(0.2f);
    EXPECT_FLOAT_EQ(drawing.GeoContainer().scaleX(), station.Scale());
    // Without the tween the shape is simply exchanged.
    station.SetType(StationType::CROSS, false);
    world.Frame(0.0f);
    EXPECT_EQ(drawing.LeavingSprite(), nullptr);
    EXPECT_FLOAT_EQ(drawing.GeoContainer().scaleX(), station.Scale());
}

TEST(StationAppearance, SteadyFramesAllocateNothing) {
    StationCity world(std::make_shared<RecordingDevice>());
    world.Stage();
    // Passengers queued and popping in, warnings pulsing, a highlight, and a countdown running down and back up
    // (its centre fading out and in again).
    Station& crowded = world.At(2);
    // Keeps the removed passengers alive, so that they can be returned while allocations are
    // counted; building new ones there would itself use the heap.
    std::vector<std::unique_ptr<Peep>> out;
    out.reserve(64);
    // A queue that has shouted once shouts again without the heap.
    Station& loud = world.At(5);
    auto shout = [&] {
        for (int p = 0; p < loud.PeepCount(); ++p) {
            loud.GetPeep(p)->SetIsComplaintForced(true);
            loud.GetPeep(p)->Complain();
        }
        loud.UpdatePeepComplaintAnims(SimTest::Step(0.0f), PeepComplaintAnimPhase::Shout);
        for (int f = 0; f < 40; ++f) {
            world.Frame(1.0f / 60.0f);
        }
    };
    // The first shout comes before the count and may allocate what it needs. The second, inside
    // the count, has to manage with what is there already.
    shout();
    for (int f = 0; f < 8; ++f) {
        world.Frame(0.25f);
    }
    while (crowded.PeepCount() > 6) {
        out.push_back(crowded.RemovePeep(*crowded.GetPeep(0)));
    }
    ASSERT_NE(crowded.ExpiryTimer(), nullptr);
    // Counts from here on; the setting up above is free to allocate.
    CountAllocations count;
    for (int f = 0; f < 8; ++f) {
        world.Frame(0.25f);
    }
    // The countdown must still be there after two seconds of refilling. If it had gone already,
    // the count would not cover a countdown that turns round when the crowd returns.
    ASSERT_NE(crowded.ExpiryTimer(), nullptr);
    // Puts the three passengers back, which makes nine again, above capacity, so that the
    // countdown runs down once more.
    for (auto& peep : out) {
        crowded.AddPeep(std::move(peep));
    }
    for (int f = 0; f < 8; ++f) {
        world.Frame(0.25f);
    }
    shout();
    EXPECT_EQ(count.Count(), 0u);
}

namespace {

// The picture of a city that `stage` sets up, drawn for real on an offscreen OpenGL ES 3 context; width 0
// without one.
PngImage DrawOffscreen(const std::function<void(StationCity&)>& stage) {
    // Starts with width 0 and is returned like that when there is no context, which the callers
    // take as the sign to skip the test.
    PngImage picture;
    OffscreenGlContext gl(Width, Height);
    if (!gl.Ok()) {
        return picture;
    }
    auto device = std::make_shared<GlDevice>();
    {
        // The inner block ends the city before the device, and the device ends before `gl`, which
        // was declared first. What they drew with is thus released while the context still exists.
        StationCity world(device);
        // A failed ASSERT inside `stage` leaves only that function. The frame is still rendered
        // and read back, and the failure stays recorded.
        stage(world);
        device->Render(Width, Height);
        picture.width = Width;
        picture.height = Height;
        if (!device->ReadPixels(0, 0, Width, Height, picture.rgba)) {
            ADD_FAILURE() << "the frame could not be read back";
        }
    }
    return picture;
}

} // namespace

TEST(StationAppearance, DrawsTheCityAsTheExpectedImage) {
    [[maybe_unused]] LeakCheckPause pause;
    PngImage actual = DrawOffscreen([](StationCity& world) {
        ASSERT_NE(world.theme, nullptr);
        world.Stage();
        world.Frame(1.0f / 60.0f);
    });
    // A machine without a context skips the comparison and does not fail it. DrawOffscreen sets
    // the width only after it has rendered, so 0 cannot come from a finished picture.
    if (actual.width == 0) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    EXPECT_MATCHES_STORED_IMAGE(actual, "station_drawing");
}

TEST(StationAppearance, TakesTheThemesNightColoursWhenNightComesOn) {
    // Night mode lives in the global profile, and a failed ASSERT returns early, so a destructor
    // switches it off on every way out. Declared before `world`, it runs after the city is gone.
    struct NightModeOff {
        ~NightModeOff() { Profile::Instance().SetIsNightModeOn(false); }
    } restore;
    StationCity world(std::make_shared<RecordingDevice>());
    world.Frame(0.25f);
    ASSERT_NE(world.theme, nullptr);
    const Theme& theme = *world.theme;
    // The outline is optional in a theme and is dereferenced on the next line.
    ASSERT_TRUE(theme.StationColor().OutlineColor());
    const CircadianColor outline = *theme.StationColor().OutlineColor();
    // One sprite is held through all three checks, so the colours have to change on the existing
    // sprite; it is not fetched again after the switch.
    const FInstancedGeoSprite* sprite = world.At(0).Appearance()->StationSprite()->Sprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->color(), outline.DayColor());
    Profile::Instance().SetIsNightModeOn(true);
    world.Frame(0.25f);
    EXPECT_EQ(sprite->color(), outline.NightColor());
    EXPECT_EQ(sprite->secondaryColor(), theme.StationColor().InternalColor().NightColor());
    Profile::Instance().SetIsNightModeOn(false);
    world.Frame(0.25f);
    EXPECT_EQ(sprite->color(), outline.DayColor());
}

TEST(StationAppearance, APreviewCitysStationsDrawInThePreviewPartitionInsideAndOutlineApart) {
    StationCity world(std::make_shared<RecordingDevice>());
    // A second city in the same scene, built as a preview by the last argument. It is declared
    // after `world` and so ends before the scene and the definition it uses.
    City preview(*world.definition, &world.random, 0, true);
    Station* station = preview.AddStation(StationType::GEM, 0, {0, 0}, false, -1, false);
    ASSERT_NE(station->Appearance(), nullptr);
    const FStationSprite* sprite = station->Appearance()->StationSprite();
    ASSERT_NE(sprite, nullptr);
    // A preview station has no combined sprite. Its inside and its outline are two sprites, which
    // is why the colours and partitions are checked on each by itself.
    EXPECT_EQ(sprite->Sprite(), nullptr);
    ASSERT_NE(sprite->InternalSprite(), nullptr);
    ASSERT_NE(sprite->OutlineSprite(), nullptr);
    EXPECT_EQ(sprite->InternalSprite()->partitionId(), world.scene->PreviewStationPartitionId());
    EXPECT_EQ(sprite->OutlineSprite()->partitionId(), world.scene->PreviewStationPartitionId());
    const Theme& theme = *world.theme;
    EXPECT_EQ(sprite->InternalSprite()->color(), theme.StationColor().InternalColor().GetColor(&theme));
}

namespace {

// The city's moments drawn for real: an alert ring swelling out of a station, a crowd of passengers shouting, a
// train whose two cars carry riders, a station bursting at game over, and the red marker of a link that needs a
// crossing.
void StageEffects(StationCity& world, Line*& line) {
    // Two passengers at each of the ten stations; the third gets four more further down, so that
    // the shouting crowd has six.
    for (int i = 0; i < 10; ++i) {
        world.Fill(world.At(i), 2);
    }
    world.game.assets.AddAsset(AssetType::Line, 1);
    Station* from = world.city->AddStation(StationType::CIRCLE, 0, {20.0f, -150.0f}, false, -1, false);
    Station* to = world.city->AddStation(StationType::SQUARE, 0, {340.0f, -150.0f}, false, -1, false);
    line = world.city->AddLine(from, 0, false, nullptr);
    // The new line has only its starting station. Setting the end of its first link joins it to
    // `to`, 320 units to the right, and it must be complete before the line is started and the
    // train put on it.
    line->FirstLink()->End().SetStation(to);
    line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
    Train& train = TrainTest::StartOn(*line, AssetType::Locomotive, 1);
    const std::array<StationType, 5> riders = {StationType::SQUARE, StationType::TRIANGLE, StationType::STAR,
                                               StationType::CROSS, StationType::DIAMOND};
    for (int car = 0; car < train.RailcarCount(); ++car) {
        Railcar& railcar = *train.GetRailcar(car);
        // Fills the cars unevenly, so that the picture shows free seats too: the first leaves one
        // seat empty and the second two. With a capacity of 6 that would be 5 and 4 riders. The
        // shapes repeat after five seats.
        for (int seat = 0; seat < railcar.Capacity() - 1 - car; ++seat) {
            railcar.AddPeep(std::make_unique<Peep>(world.theme, riders[static_cast<std::size_t>(seat % 5)],
                                                   world.city->NextPeepId()),
                            seat);
        }
    }
    train.LeaveStop();
    // The middle of the link, which runs from x = 20 to x = 340 at y = -150.
    line->FirstLink()->AddError(std::make_unique<NoCrossing>(Vector2(180.0f, -150.0f)));
    Station& loud = world.At(2);
    world.Fill(loud, 4);
    // Moves on what Frame leaves out: the line with its train, the link errors and the two
    // stations added here. They go before Frame, whose framework update comes last and thus sees
    // their new state.
    auto frames = [&](int count) {
        for (int f = 0; f < count; ++f) {
            const TimeInterval time = SimTest::Step(1.0f / 60.0f);
            line->UpdateTrainLogic(time);
            line->Update(time);
            world.city->LinkErrors().Update(time);
            from->Update(time);
            to->Update(time);
            world.Frame(1.0f / 60.0f);
        }
    };
    // The effects start at different times, so that the final frame catches each in the middle. At
    // 60 frames a second the train has 2.5 s alone; at the end the alert is 28 frames or 0.47 s
    // old, the burst 16 frames or 0.27 s, and the shout 10 frames or 0.17 s. Changing any of these
    // counts changes the stored picture.
    frames(150);
    world.At(0).DoAlert(0.0f);
    frames(12);
    world.At(7).DoExplosion();
    frames(6);
    for (int p = 0; p < loud.PeepCount(); ++p) {
        loud.GetPeep(p)->SetIsComplaintForced(true);
        loud.GetPeep(p)->Complain();
    }
    loud.UpdatePeepComplaintAnims(SimTest::Step(0.0f), PeepComplaintAnimPhase::Shout);
    frames(10);
}

} // namespace

TEST(StationAppearance, DrawsAlertsShoutsRidersAndABurstAsTheExpectedImage) {
    [[maybe_unused]] LeakCheckPause pause;
    PngImage actual = DrawOffscreen([](StationCity& world) {
        ASSERT_NE(world.theme, nullptr);
        // Loaded before the stage is set, because the shouting passengers take their bursts from
        // this atlas.
        ASSERT_TRUE(Corvane::atlasManager->LoadAtlas("Atlases/sprites"));
        Line* line = nullptr;
        StageEffects(world, line);
        // These checks run before the frame is drawn and make sure that each effect is still
        // playing. If one had ended, the test would say which, where the picture alone would only
        // show a difference.
        ASSERT_EQ(world.At(0).Appearance()->AlertRingCount(), 1);
        ASSERT_NE(world.At(7).Appearance()->Explosion(), nullptr);
        EXPECT_GT(world.At(2).Appearance()->PeepNode().ShoutingCount(), 0);
        const Train& train = *line->GetTrain(0);
        for (int car = 0; car < train.RailcarCount(); ++car) {
            const RailcarSprite* drawing = train.GetRailcar(car)->Drawing();
            ASSERT_NE(drawing, nullptr);
            ASSERT_NE(drawing->Riders(), nullptr);
            // Compares the riders drawn in each car with those aboard, so a rider left undrawn is
            // reported with the number of its car.
            EXPECT_EQ(drawing->Riders()->DrawnCount(), train.GetRailcar(car)->PeepCount()) << car;
        }
    });
    if (actual.width == 0) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    EXPECT_MATCHES_STORED_IMAGE(actual, "city_effects");
}
