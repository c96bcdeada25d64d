// The drawing rules of the city's station pieces: the passenger atlas cells, the countdown ring's darkening and
// fades, the warning's jump and discs and its pulse credit, the line pulse, the highlight ring's scale, the alert
// ring's swell and fade.
#include "cityview/PeepAtlasMapping.h"
#include "cityview/PulseWidget.h"
#include "cityview/StationHighlight.h"
#include "cityview/StationPulse.h"
#include "cityview/StationWarning.h"
#include "cityview/TimerSprite.h"
#include "cityview/TimerSpriteBatched.h"

#include "engine/Engine.h"
#include "engine/PngImage.h"
#include "engine/Resources.h"
#include "engine/TweenManager.h"
#include "framework/FContainer.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "geometry/GeoFactory.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

TEST(PeepAtlasMapping, CellsFollowTheTableAndEveryShapeHasOne) {
    const struct {
        int index;
        StationType type;
    } cases[] = {{0, StationType::CIRCLE}, {1, StationType::SQUARE},   {2, StationType::TRIANGLE},
                 {3, StationType::CROSS},  {4, StationType::DIAMOND},  {5, StationType::EGG},
                 {6, StationType::GEM},    {7, StationType::PENTAGON}, {8, StationType::WEDGE},
                 {9, StationType::STAR}};
    for (const auto& c : cases) {
        EXPECT_EQ(PeepAtlasMapping::GetTypeFromIndex(c.index), c.type) << c.index;
        EXPECT_EQ(PeepAtlasMapping::GetIndexFromType(c.type), c.index) << c.index;
    }
    EXPECT_EQ(PeepAtlasMapping::GetTypeFromIndex(10), StationType::NONE);
    EXPECT_EQ(PeepAtlasMapping::GetTypeFromIndex(-1), StationType::NONE);
    EXPECT_EQ(PeepAtlasMapping::GetIndexFromType(StationType::NONE), -1);
    // Shapes 0 to 3 fill the bottom row, 4 to 7 the next.
    const Vector2 diamond = PeepAtlasMapping::CellCentre(4, 1024.0f);
    EXPECT_FLOAT_EQ(diamond.x, 128.0f);
    EXPECT_FLOAT_EQ(diamond.y, 384.0f);
    const Vector2 star = PeepAtlasMapping::CellOrigin(9);
    EXPECT_FLOAT_EQ(star.x, 0.25f);
    EXPECT_FLOAT_EQ(star.y, 0.5f);
}

TEST(TimerSpriteBatched, DarkensFromThirtyToNinetyPercentAsItRuns) {
    const struct {
        float completion;
        int alpha;
    } cases[] = {{0.0f, 76}, {0.25f, 102}, {0.5f, 127}, {0.6f, 147}, {0.75f, 178}, {0.9f, 209}, {1.0f, 229}};
    for (const auto& c : cases) {
        EXPECT_EQ(TimerSpriteBatched::GetAlpha(c.completion), c.alpha) << c.completion;
    }
}

TEST(TimerSpriteBatched, RunningBackFadesThePieOutAndRunningUpFadesItIn) {
    TimerSpriteBatched timer({10.0f, 20.0f}, 45.0f, -1, 0);
    timer.ForceCompletion(0.6f);
    EXPECT_FLOAT_EQ(timer.CentreSpriteAlpha(), 1.0f);
    timer.SetCompletion(0.5f);
    EXPECT_EQ(timer.Direction(), TimerSpriteBatched::TimerDirection::DECREASING);
    EXPECT_TRUE(timer.IsFading());
    timer.Advance(1.33f * 0.5f);
    EXPECT_NEAR(timer.CentreSpriteAlpha(), 0.5f, 1e-4f);
    timer.Advance(1.33f * 0.5f);
    EXPECT_NEAR(timer.CentreSpriteAlpha(), 0.0f, 1e-4f);
    EXPECT_FALSE(timer.IsFading());
    EXPECT_FLOAT_EQ(timer.OuterRadius(), 0.75f);
    // Up again: back in over the time matching the alpha reached.
    timer.SetCompletion(0.55f);
    EXPECT_EQ(timer.Direction(), TimerSpriteBatched::TimerDirection::INCREASING);
    timer.Advance(1.0f);
    EXPECT_TRUE(timer.IsFading());
    timer.Advance(0.34f);
    EXPECT_FLOAT_EQ(timer.CentreSpriteAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(timer.OuterRadius(), 0.8f);
    // The disc is the timer's size, turned to start at 12 o'clock.
    EXPECT_FLOAT_EQ(timer.Sprite().scaleX(), 45.0f);
    EXPECT_FLOAT_EQ(timer.Sprite().rotation(), 90.0f);
    // From empty the pie starts solid again.
    timer.SetCompletion(0.0f);
    timer.SetCompletion(0.1f);
    EXPECT_FLOAT_EQ(timer.CentreSpriteAlpha(), 1.0f);
    EXPECT_FALSE(timer.IsFading());
}

// The interface's timer draws the same countdown from vector meshes: a full disc when complete, the pie alone
// while running up, and ring and fringe beside a fading pie while running back; nothing when empty. Its centre
// fades through the tween manager.
TEST(TimerSprite, DrawsPieRingAndFringeAndFadesThroughTweens) {
    TimerSprite timer({0.0f, 0.0f}, 30.0f, -1, 1);
    EXPECT_EQ(timer.Completion(), 1.0f);
    ASSERT_NE(timer.CentreSprite(), nullptr);
    EXPECT_EQ(timer.CentreSprite()->geo(), GeoFactory::Instance().UnitCircle());
    EXPECT_EQ(timer.CentreSprite()->alpha(), TimerSprite::GetAlpha(1.0f));
    EXPECT_EQ(timer.RingSprite(), nullptr);

    timer.ForceCompletion(0.6f);
    ASSERT_NE(timer.CentreSprite(), nullptr);
    EXPECT_EQ(timer.RingSprite(), nullptr) << "a solid pie has no ring";
    timer.SetCompletion(0.5f);
    EXPECT_EQ(timer.Direction(), TimerSprite::TimerDirection::DECREASING);
    TweenManager::Instance().Update(1.33f * 0.5f);
    EXPECT_NEAR(timer.CentreSpriteAlpha(), 0.5f, 1e-3f);
    timer.UpdateGeo();
    EXPECT_NE(timer.RingSprite(), nullptr);
    EXPECT_NE(timer.FringeSprite(), nullptr);
    ASSERT_NE(timer.CentreSprite(), nullptr);
    EXPECT_EQ(timer.CentreSprite()->alpha(), static_cast<int>(0.5f * TimerSprite::GetAlpha(0.5f)) );
    TweenManager::Instance().Update(1.0f);
    EXPECT_FLOAT_EQ(timer.CentreSpriteAlpha(), 0.0f);
    timer.UpdateGeo();
    EXPECT_EQ(timer.CentreSprite(), nullptr) << "a faded pie is not drawn";

    timer.SetCompletion(0.0f);
    EXPECT_EQ(timer.GetChildCount(), 0);
    TweenManager::Instance().StopAll();
}

TEST(TimerSpriteBatched, StepsRoundUpAndAreKept) {
    GeoFactory& factory = GeoFactory::Instance();
    const int steps = factory.TimerSteps();
    EXPECT_EQ(factory.TimerStep(0.0f), 0);
    EXPECT_EQ(factory.TimerStep(1e-6f), 1);
    EXPECT_EQ(factory.TimerStep(0.5f), steps / 2);
    EXPECT_EQ(factory.TimerStep(1.0f), steps);
    EXPECT_EQ(factory.TimerPieGeo(3), factory.TimerPieGeo(3));
    EXPECT_NE(factory.TimerPieGeo(3), factory.TimerPieGeo(4));
    EXPECT_EQ(factory.TimerPieGeo(steps), factory.UnitCircle());
}

TEST(StationWarning, JumpsAndBouncesWhileTheDiscBurstsOut) {
    const struct {
        float t;
        float scale;
    } cases[] = {{0.0f, 1.0f},  {0.25f, 1.1875f}, {0.5f, 1.25f},  {0.55f, 1.125f}, {0.6f, 1.0f},
                 {0.67f, 1.1f}, {0.74f, 1.0f},    {0.77f, 1.05f}, {0.8f, 1.0f},    {1.5f, 1.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(StationWarning::JumpScaleAt(c.t), c.scale, 1e-4f) << c.t;
    }
    EXPECT_FLOAT_EQ(StationWarning::DiscRadiusAt(0.6f, 0.6f, 216.0f), 0.0f);
    EXPECT_FLOAT_EQ(StationWarning::DiscRadiusAt(1.3f, 0.6f, 216.0f), 216.0f * 0.75f);
    EXPECT_FLOAT_EQ(StationWarning::DiscRadiusAt(2.0f, 0.6f, 216.0f), 216.0f);
    EXPECT_EQ(StationWarning::DiscAlphaAt(0.6f, 0.6f), 25);
    EXPECT_EQ(StationWarning::DiscAlphaAt(2.0f, 0.6f), 0);
}

TEST(StationWarning, PulsesOnTheFirstReservationThenEverySecond) {
    FContainer layer;
    StationWarning warning(layer, {0.0f, 0.0f}, nullptr);
    EXPECT_FALSE(warning.ReservePulse());
    // Inactive: a pulse hides the discs and starts nothing.
    warning.DoPulse(0.0f);
    EXPECT_FALSE(warning.IsPulsing());
    EXPECT_FALSE(warning.IsDiscShown(0));

    warning.SetIsActive(true);
    EXPECT_TRUE(warning.ReservePulse());
    warning.Pulse();
    EXPECT_TRUE(warning.IsPulsing());
    EXPECT_TRUE(warning.IsDiscShown(0));
    warning.Advance(0.5f);
    EXPECT_NEAR(warning.StationScale(), 1.25f, 1e-4f);
    warning.Advance(0.8f);
    EXPECT_GT(warning.DiscRadius(0), 100.0f);
    warning.Advance(0.8f);
    EXPECT_FALSE(warning.IsPulsing());
    EXPECT_FALSE(warning.IsDiscShown(0));
    EXPECT_FLOAT_EQ(warning.StationScale(), 1.0f);
    EXPECT_EQ(warning.PulseCount(), 2);
    EXPECT_FALSE(warning.ReservePulse());
    EXPECT_TRUE(warning.ReservePulse());
    // Switching off takes the credit away.
    warning.SetIsActive(false);
    EXPECT_FALSE(warning.ReservePulse());
}

TEST(StationWarning, AnOffScreenStationSendsTwoRingsToTheViewsCentre) {
    FContainer layer;
    StationWarning warning(layer, {900.0f, 0.0f}, nullptr);
    warning.SetIsActive(true);
    warning.SetIsOffScreen(true);
    warning.SetDistanceScale(0.75f * 800.0f);
    ASSERT_TRUE(warning.ReservePulse());
    warning.Pulse();
    warning.Advance(0.9f);
    EXPECT_GT(warning.DiscRadius(1), 0.0f);
    EXPECT_FLOAT_EQ(warning.DiscRadius(2), 0.0f);
    warning.Advance(1.1f);
    EXPECT_FLOAT_EQ(warning.DiscRadius(1), 600.0f);
    EXPECT_LT(warning.DiscRadius(2), 600.0f);
    EXPECT_FLOAT_EQ(warning.StationScale(), 1.0f); // an off-screen station does not jump
    warning.Advance(0.31f);
    EXPECT_FALSE(warning.IsPulsing());
}

TEST(StationPulse, BurstsOutAndCollapsesInAtHalfTheStationSize) {
    FContainer layer;
    StationPulse pulse;
    EXPECT_FLOAT_EQ(StationPulse::GetDefaultScale(2.0f), 9.0f);
    pulse.PulseIn(layer, {5.0f, 5.0f}, Color32(200, 30, 30, 255), 2.0f);
    EXPECT_FLOAT_EQ(pulse.Scale(), 1.0f);
    EXPECT_EQ(pulse.Alpha(), 155);
    pulse.Advance(0.8f);
    EXPECT_FALSE(pulse.IsPlaying());
    EXPECT_FLOAT_EQ(pulse.Scale(), 72.0f);
    EXPECT_EQ(pulse.Alpha(), 0);
    EXPECT_EQ(layer.GetChildCount(), 0);

    pulse.PulseOut(layer, {5.0f, 5.0f}, Color32(200, 30, 30, 255), 2.0f);
    EXPECT_FLOAT_EQ(pulse.Scale(), 90.0f);
    EXPECT_EQ(pulse.Alpha(), 1);
    EXPECT_EQ(layer.GetChildCount(), 1);
    pulse.Advance(0.4f);
    EXPECT_LT(pulse.Scale(), 90.0f);
    pulse.Advance(0.4f);
    EXPECT_FLOAT_EQ(pulse.Scale(), 1.0f);
    EXPECT_EQ(pulse.Alpha(), 155);
}

TEST(StationHighlight, TheRingFollowsTheStationAndTheContainerScalesInAndOut) {
    // An interchange (1.5) at zoom 1: the ring grows by 0.71 of the interchange's growth.
    EXPECT_FLOAT_EQ(StationHighlight::HighlightScale(1.0f, 1.0f, 1.5f, 1.0f), 1.355f);
    EXPECT_FLOAT_EQ(StationHighlight::HighlightScale(1.0f, 1.25f, 1.0f, 2.0f), 2.5f);
    FContainer layer;
    auto highlight = std::make_unique<StationHighlight>(layer, StationType::SQUARE, Vector2(3.0f, 4.0f), 2,
                                                        Color32(10, 20, 30, 255));
    EXPECT_EQ(highlight->LineIndex(), 2);
    EXPECT_EQ(highlight->container(), &layer);
    EXPECT_FLOAT_EQ(highlight->scaleX(), 0.0f); // scaling in
    TweenManager::Instance().Update(0.3f);
    const float during = highlight->scaleX();
    EXPECT_GT(during, 0.0f);
    highlight->UpdateScale(1.35f);
    EXPECT_FLOAT_EQ(highlight->RingScale(), 1.35f);
    EXPECT_FLOAT_EQ(highlight->scaleX(), during);
    // Released with a tween during the scale-in: it scales out from where it is and leaves its parent.
    highlight->Release(true);
    TweenManager::Instance().Update(0.01f);
    EXPECT_NEAR(highlight->scaleX(), during, 0.01f);
    TweenManager::Instance().Update(0.45f);
    EXPECT_EQ(highlight->container(), nullptr);
    highlight.reset();
}

// The texture baked at build time holds each passenger shape at its cell's centre and nothing in the cells left
// over, with soft edges.
TEST(PeepAtlasMapping, TheBakedTextureHoldsEachShapeInItsCell) {
    PngImage image;
    const std::string path = (std::filesystem::path(Engine::Get().GetResources().Root()) / "passengers.png").string();
    ASSERT_TRUE(image.Read(path)) << path;
    ASSERT_EQ(image.width, image.height);
    const int w = image.width;
    const int cell = w / PeepAtlasMapping::GridSize;
    // (x, y) with y up from the bottom, as the texture's coordinates run (the image's rows are bottom first).
    auto alpha = [&](int x, int y) {
        return static_cast<int>(image.rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3]);
    };
    int soft = 0;
    for (int i = 0; i < PeepAtlasMapping::GridSize * PeepAtlasMapping::GridSize; ++i) {
        const Vector2 centre = PeepAtlasMapping::CellCentre(i, static_cast<float>(w));
        const int x0 = (i % PeepAtlasMapping::GridSize) * cell;
        const int y0 = (i / PeepAtlasMapping::GridSize) * cell;
        EXPECT_EQ(alpha(x0 + 1, y0 + 1), 0) << i;
        if (i < PeepAtlasMapping::PeepMappingsCount) {
            EXPECT_GE(alpha(static_cast<int>(centre.x), static_cast<int>(centre.y)), 250) << i;
        } else {
            int most = 0;
            for (int y = y0; y < y0 + cell; y += 4) {
                for (int x = x0; x < x0 + cell; x += 4) {
                    most = std::max(most, alpha(x, y));
                }
            }
            EXPECT_EQ(most, 0) << i;
        }
        // Along the row through the centre the edge ramps rather than steps.
        for (int x = x0; x < x0 + cell; ++x) {
            const int a = alpha(x, static_cast<int>(centre.y));
            soft += a > 40 && a < 215 ? 1 : 0;
        }
    }
    EXPECT_GE(soft, 20 * 2);
    // A square fills its cell's corner region where a circle does not.
    const Vector2 circle = PeepAtlasMapping::CellCentre(0, static_cast<float>(w));
    const Vector2 square = PeepAtlasMapping::CellCentre(1, static_cast<float>(w));
    const int d = cell / 4;
    EXPECT_GT(alpha(static_cast<int>(square.x) + d, static_cast<int>(square.y) + d), 200);
    EXPECT_LT(alpha(static_cast<int>(circle.x) + d, static_cast<int>(circle.y) + d), 60);
}

TEST(PulseWidget, AOneShotRingWaitsItsDelaySwellsToSixFadesAndLeaves) {
    FContainer layer;
    auto owned = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircle(), -1, 0);
    const FInstancedGeoSprite* sprite = owned.get();
    auto widget = std::make_unique<PulseWidget>(std::move(owned), false, 0.5f);
    layer.AddChild(widget.get());
    EXPECT_FALSE(widget->IsPulsing()); // one shot: the pulse under way is the last
    // Seconds since the widget was made, and the sprite's scale and alpha then.
    const struct {
        float at;
        float scale;
        int alpha;
    } steps[] = {{0.25f, 0.0f, 255},
                 {0.5f, 0.0f, 255},
                 {0.5f + 0.1667f, 3.0f, 121},
                 {1.3335f, 5.8125f, 6},
                 {2.067f, 5.9911f, 0}};
    float now = 0.0f;
    for (const auto& step : steps) {
        widget->Advance(step.at - now);
        now = step.at;
        EXPECT_NEAR(sprite->scaleX(), step.scale, 2e-3f) << step.at;
        EXPECT_NEAR(sprite->alpha(), step.alpha, 1) << step.at;
        EXPECT_EQ(widget->container(), &layer) << step.at;
    }
    widget->Advance(0.2f); // past 0.5 + 1.667
    EXPECT_TRUE(widget->IsFinished());
    EXPECT_EQ(widget->container(), nullptr);
    EXPECT_EQ(layer.GetChildCount(), 0);
}

TEST(PulseWidget, ARepeatingRingPulsesAgainUntilReleased) {
    FContainer layer;
    PulseWidget widget(std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircle(), -1, 0), true, 0.0f);
    layer.AddChild(&widget);
    for (int pulse = 0; pulse < 3; ++pulse) {
        widget.Advance(PulseWidget::ScaleDuration);
        EXPECT_FALSE(widget.IsFinished()) << pulse;
        EXPECT_FLOAT_EQ(widget.Sprite().scaleX(), 0.0f) << pulse; // each pulse starts from nothing
        EXPECT_EQ(widget.Sprite().alpha(), 255) << pulse;
    }
    widget.Advance(0.5f);
    widget.Release();
    EXPECT_EQ(widget.container(), &layer); // the running pulse ends first
    widget.Advance(PulseWidget::ScaleDuration);
    EXPECT_TRUE(widget.IsFinished());
    EXPECT_EQ(widget.container(), nullptr);
}
