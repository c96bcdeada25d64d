// The help's arrow: the bands it is drawn of, its grow and fade, and a picture drawn on an offscreen OpenGL ES 3
// context compared with tests/data/anchored_arrow.png (QUELMIR_UPDATE_IMAGES=1 rewrites it).

#include "ingame/AnchoredArrow.h"

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "base/Constants.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "engine/GlDevice.h"
#include "engine/OffscreenGlContext.h"
#include "engine/PngImage.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FStage.h"
#include "framework/FrameCapture.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "math/Spline.h"
#include "music/AudioEvent.h"
#include "music/AudioEventFilter.h"
#include "music/AudioSystem.h"

#include <SDL.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Frames of 1/60 s on the tween manager.
void Advance(float seconds) {
    // Runs whole frames, so the time run can pass the one asked for by part of a frame: 0.33 s
    // takes 20 updates, which is 0.333 s.
    for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) {
        TweenManager::Instance().Update(1.0f / 60.0f);
    }
}

// The built band along a straight spline from (0, 0) to (100, 0), so that t is x / 100.
std::shared_ptr<FGeo> StraightBand(float stopDistance) {
    Spline line(Spline::Type::Casteljau, false);
    line.AddControlPoint({0.0f, 0.0f});
    line.AddControlPoint({100.0f, 0.0f});
    // The half-thickness is 2 and the 20 samples lie 0.05 apart in t, so on this line they fall at
    // every 5 units of x.
    std::shared_ptr<FGeo> geo = AnchoredArrow::CreateGeoForSpline(line, 2.0f, 20, stopDistance);
    geo->Build();
    return geo;
}

TEST(AnchoredArrowGeometry, ABandEndsAtItsStopDistanceWithATaperedEnd) {
    // A stop is a fraction of the curve, and endX is the x where the band must then end. 0.33 lies
    // between the samples at 0.30 and 0.35, 0.35 lies on one, and 0.01 comes before the second
    // sample, so that band is shorter than one step.
    struct Case {
        float stop;
        float endX;
    };
    // Full length ends at the last sample (t = 0.95); a stop between samples or on one ends exactly there.
    const Case cases[] = {{1.0f, 95.0f}, {0.33f, 33.0f}, {0.35f, 35.0f}, {0.01f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop);
        std::shared_ptr<FGeo> geo = StraightBand(c.stop);
        // An empty band would leave maxX at -1 and say nothing about the taper, so the case stops
        // here.
        ASSERT_GT(geo->IndexCount(), 0);
        float maxX = -1.0f;
        float halfWidthAtEnd = 0.0f;
        for (Vector2 v : geo->vertices()) {
            maxX = std::max(maxX, v.x);
        }
        // A second pass, because the end must be known before its vertices can be picked out. The
        // spline runs along y = 0, so |y| is the distance from the centre line.
        for (Vector2 v : geo->vertices()) {
            if (std::fabs(v.x - maxX) < 1e-3f) {
                halfWidthAtEnd = std::max(halfWidthAtEnd, std::fabs(v.y));
            }
        }
        EXPECT_NEAR(maxX, c.endX, 1e-3f);
        EXPECT_NEAR(halfWidthAtEnd, 1.0f, 1e-3f); // half of the full half-thickness 2
    }
}

// Whether the log holds a complaint about a path too short to fill (a part not grown yet must not ask for one).
bool LogsAnEmptyFill(RecordingLog& log) {
    for (const std::string& line : log.Texts()) {
        if (line.find("fill of a path") != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(AnchoredArrowGeometry, AStopDistanceOfZeroDrawsNothingOfThatPart) {
    // Made before any geometry, so that complaints from all the builds below are in the log
    // checked at the end.
    LogCapture log;
    EXPECT_EQ(StraightBand(0.0f)->IndexCount(), 0);
    // A negative stop counts as nothing to draw, the same as zero.
    EXPECT_EQ(StraightBand(-0.5f)->IndexCount(), 0);
    std::shared_ptr<FGeo> all =
        AnchoredArrow::CreateArrowGeometry(20, {0.0f, 0.0f}, {200.0f, 0.0f}, 2.5f, 2.0f, 0.5f, 0.85f, 1.0f, 1.0f);
    // The last three arguments are the stops of the stroke, the loop and the head, in that order;
    // here only the loop has a length.
    std::shared_ptr<FGeo> loopOnly =
        AnchoredArrow::CreateArrowGeometry(20, {0.0f, 0.0f}, {200.0f, 0.0f}, 2.5f, 2.0f, 0.5f, 0.0f, 1.0f, 0.0f);
    std::shared_ptr<FGeo> none =
        AnchoredArrow::CreateArrowGeometry(20, {0.0f, 0.0f}, {200.0f, 0.0f}, 2.5f, 2.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(none->IndexCount(), 0);
    EXPECT_GT(loopOnly->IndexCount(), 0);
    EXPECT_GT(all->IndexCount(), loopOnly->IndexCount());
    // The loop stays within its outline (about ten radii) of the start; the stroke bends to the right of travel.
    for (Vector2 v : loopOnly->vertices()) {
        // Ten times the radius 2 plus half the thickness 2.5 gives a limit of 21.25.
        EXPECT_LT(v.Magnitude(), 2.0f * 10.0f + 1.25f);
    }
    float minY = 0.0f;
    for (Vector2 v : all->vertices()) {
        minY = std::min(minY, v.y);
    }
    // Both end points have y = 0 and the loop stays within 21.25 of the start, so a vertex below
    // -40 can only come from the bend of the stroke.
    EXPECT_LT(minY, -40.0f);
    EXPECT_FALSE(LogsAnEmptyFill(*log));
}

// Gives each test a started audio hub and a container that outlive the arrows, which are locals of
// the test bodies. TearDown stops the tweens so that none runs on into the next test. The guard is
// declared first and is therefore destroyed last, after the hub and the layer.
class AnchoredArrowTest : public ::testing::Test {
protected:
    AnchoredArrowTest() { hub.Start(false); }
    void TearDown() override { TweenManager::Instance().StopAll(); }

    GlobalStateGuard guard;
    AudioSystem hub;
    FContainer layer;
};

TEST_F(AnchoredArrowTest, ShowGrowsTheLoopThenTheStrokeThenTheHeadAndSoundsOnce) {
    LogCapture log;
    std::vector<std::shared_ptr<AudioEvent>> heard;
    // The filter lets through the arrow's own sound events only, so the count below is not
    // disturbed by others.
    const int listener = hub.AddAudioEventListener([&](const std::shared_ptr<AudioEvent>& e) { heard.push_back(e); },
                                                   AudioEventFilter(AudioEventType::AnchoredArrow));
    AnchoredArrow arrow(nullptr, 1);
    layer.AddChild(&arrow);
    for (int round = 0; round < 2; ++round) { // a second show starts again from nothing
        SCOPED_TRACE(round);
        arrow.Show({10.0f, 20.0f}, {200.0f, 120.0f});
        EXPECT_EQ(arrow.alpha(), 255);
        // Read before any frame has run, so it is Show itself that sets the lengths back; in the
        // second round they start from nearly full.
        EXPECT_FLOAT_EQ(arrow.CircleLengthPercentage(), 0.0f);
        EXPECT_FLOAT_EQ(arrow.LineLengthPercentage(), 0.0f);
        EXPECT_FLOAT_EQ(arrow.ArrowheadLengthPercentage(), 0.0f);
        ASSERT_NE(arrow.Sprite(), nullptr);
        Advance(0.33f);
        // The length may rest a little short of 1, because a last step smaller than 0.05 is
        // dropped.
        EXPECT_GT(arrow.CircleLengthPercentage(), 0.94f);
        EXPECT_FLOAT_EQ(arrow.LineLengthPercentage(), 0.0f);
        Advance(0.33f);
        EXPECT_NEAR(arrow.LineLengthPercentage(), AnchoredArrow::LINE_END_PERCENTAGE, 0.05f);
        EXPECT_FLOAT_EQ(arrow.ArrowheadLengthPercentage(), 0.0f);
        Advance(0.4f);
        EXPECT_GT(arrow.ArrowheadLengthPercentage(), 0.94f);
    }
    // The parts still at zero while the loop grows are left out quietly.
    EXPECT_FALSE(LogsAnEmptyFill(*log));
    // One event for each of the two shows, not one for each part that grows.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_FLOAT_EQ(heard[0]->Pan(), 0.5f);
    EXPECT_FLOAT_EQ(heard[0]->Gain(), 1.0f);
    EXPECT_FLOAT_EQ(heard[0]->Duration(), 1.3f);
    // The listener writes to a local vector while the hub belongs to the fixture, so it has to go
    // before the test body ends.
    hub.RemoveAudioEventListener(listener);
    arrow.Release();
    EXPECT_EQ(arrow.container(), nullptr);
}

TEST_F(AnchoredArrowTest, SmallPercentageStepsAreIgnoredSoTheMeshIsNotRebuiltEveryFrame) {
    AnchoredArrow arrow(nullptr, 1);
    arrow.Show({0.0f, 0.0f}, {100.0f, 0.0f});
    const FGeoSprite* sprite = arrow.Sprite();
    arrow.SetCircleLengthPercentage(0.04f);
    EXPECT_FLOAT_EQ(arrow.CircleLengthPercentage(), 0.0f);
    // The same sprite pointer shows that the ignored step did not replace the sprite.
    EXPECT_EQ(arrow.Sprite(), sprite);
    // The step is measured from the length in force, still 0, and not from the refused 0.04;
    // otherwise this would be a step of 0.01 and be dropped too.
    arrow.SetCircleLengthPercentage(0.05f);
    EXPECT_FLOAT_EQ(arrow.CircleLengthPercentage(), 0.05f);
}

TEST_F(AnchoredArrowTest, HideFadesOrHidesAtOnceAndADisabledArrowIgnoresShowUntilEnabled) {
    AnchoredArrow arrow(nullptr, 1);
    arrow.Show({0.0f, 0.0f}, {100.0f, 50.0f});
    // With a duration of zero the alpha is 0 at once, without a frame being run.
    arrow.Hide(0.0f, false);
    EXPECT_EQ(arrow.alpha(), 0);
    EXPECT_TRUE(arrow.IsEnabled());

    arrow.Show({0.0f, 0.0f}, {100.0f, 50.0f});
    arrow.Hide(0.45f, false);
    Advance(0.2f);
    EXPECT_GT(arrow.alpha(), 0);
    EXPECT_LT(arrow.alpha(), 255);
    // Now 0.5 s in all, past the 0.45 s of the fade.
    Advance(0.3f);
    EXPECT_EQ(arrow.alpha(), 0);
    EXPECT_TRUE(arrow.IsEnabled());
    // The fade stopped the grow: the head is not drawn behind the player's back.
    EXPECT_LT(arrow.ArrowheadLengthPercentage(), 0.5f);

    arrow.Hide(0.1f, true);
    arrow.Show({5.0f, 5.0f}, {60.0f, 60.0f});
    // The start is still that of the last accepted Show, and the alpha below stays at 0, so the
    // refused call changed neither.
    EXPECT_EQ(arrow.Start(), Vector2(0.0f, 0.0f));
    Advance(0.2f);
    EXPECT_EQ(arrow.alpha(), 0);
    arrow.Enable();
    arrow.Show({5.0f, 5.0f}, {60.0f, 60.0f});
    EXPECT_EQ(arrow.alpha(), 255);
    EXPECT_EQ(arrow.End(), Vector2(60.0f, 60.0f));
}

TEST(AnchoredArrowImage, DrawsAsTheStoredImage) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    constexpr int Width = 480;
    constexpr int Height = 270;
    // Declared before the device and the framework objects, so the context is destroyed after
    // them.
    OffscreenGlContext gl(Width, Height);
    if (!gl.Ok()) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    Engine& engine = Engine::Get();
    auto device = std::make_shared<GlDevice>();
    engine.SetGraphics(device);
    engine.SetScreen(std::make_shared<NullScreen>(Width, Height));
    PngImage actual;
    std::string error;
    bool ok = false;
    {
        Corvane corvane;
        CorvaneParams params(true, true, false, false, true);
        params.AddResolutionLevel(static_cast<float>(Width), 1.0f, 1.0f, "sd");
        params.backgroundColor = Color::White();
        corvane.Init(params);
        Scene scene;
        {
            AudioSystem hub;
            auto page = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitSquare(),
                                                              scene.MenuBackgroundPartitionId(), 0);
            page->SetColor(UI::Constants::LIGHT_BEIGE.Resolve());
            page->SetScaleX(Width * 0.5f);
            page->SetScaleY(Height * 0.5f);
            scene.OverlayStage().AddChild(page.get());
            // A grown arrow (as a passenger points at its station), one half grown, one pointing back left.
            AnchoredArrow grown(nullptr, 1);
            AnchoredArrow growing(nullptr, 1);
            AnchoredArrow back(nullptr, 1);
            // The stage is given plain pointers; the arrows and the page remain owned by this
            // block.
            for (AnchoredArrow* a : {&grown, &growing, &back}) {
                scene.OverlayStage().AddChild(a);
            }
            grown.Show({-200.0f, 60.0f}, {-20.0f, 100.0f});
            back.Show({200.0f, -20.0f}, {40.0f, -100.0f});
            Advance(1.2f);
            growing.Show({-150.0f, -90.0f}, {20.0f, -20.0f});
            // The third arrow is 0.5 s into its growth: the loop is done, the stroke is under way
            // and the head has not begun. The other two have had 1.7 s and are complete.
            Advance(0.5f);
            ok = CaptureFrame(corvane, *device, Width, Height, actual, error);
            // Tweens are stopped and the stage emptied while the arrows and the page still exist,
            // so neither is left holding something destroyed at the end of the block.
            TweenManager::Instance().StopAll();
            scene.OverlayStage().RemoveAllChildren();
        }
    }
    // The pools are static and outlast Corvane, so their meshes are dropped here, while the device
    // and its context still exist.
    FQuadRenderLayer::ClearMeshPool();
    FTriangleRenderLayer::ClearMeshPool();
    engine.SetGraphics(nullptr);
    engine.SetScreen(std::make_shared<NullScreen>());
    // Checked only after the engine has been put back, since a failed ASSERT leaves the function
    // at once and would skip that.
    ASSERT_TRUE(ok) << error;
    EXPECT_MATCHES_STORED_IMAGE(actual, "anchored_arrow");
}

} // namespace
