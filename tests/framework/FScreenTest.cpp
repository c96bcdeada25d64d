/*
 * Builds FScreen and Corvane directly on fake screens and checks how a pixel size turns into a
 * resolution level, a display scale and a size in points. Each test holds a GlobalStateGuard,
 * because constructing an FScreen also sets the static Corvane::resourceSuffix and displayScale
 * that are read back here. The screen has to be handed to the Engine before the FScreen is
 * constructed. Resizes, delayed callbacks and collection requests take effect through Update, so
 * those tests act first, update, and then compare.
 */
#include "TestSupport.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"

#include <gtest/gtest.h>

namespace {

CorvaneParams GameParams() {
    CorvaneParams p(true, true, false, false, true);
    p.AddResolutionLevel(2048.0f, 2.0f, 2.0f, "hd");
    p.AddResolutionLevel(1024.0f, 1.0f, 1.0f, "sd");
    return p;
}

} // namespace

TEST(FScreen, ChoosesTheLevelAndScaleFromThePixelSize) {
    GlobalStateGuard globals;
    struct Case {
        int w, h;
        const char* suffix;
        float scale, pointsWide, pointsHigh;
    };
    // With lerp on, these sizes give 1024 points across. For 2400 x 1080 the scale is 2400 / 1024
    // = 2.34375, and the height is 1080 / 2.34375 = 460.8 points, although the level's own scale
    // is 2.
    const Case cases[] = {
        {2400, 1080, "hd", 2.34375f, 1024.0f, 460.8f},
        {1280, 720, "sd", 1.25f, 1024.0f, 576.0f},
        {2048, 1536, "hd", 2.0f, 1024.0f, 768.0f}, // exactly 4:3 uses the width itself
        {4096, 3072, "hd", 4.0f, 1024.0f, 768.0f}, // above every level: the last one
    };
    for (const auto& c : cases) {
        Engine::Get().SetScreen(std::make_shared<NullScreen>(c.w, c.h));
        FScreen screen(GameParams(), -1, -1);
        EXPECT_EQ(Corvane::resourceSuffix, c.suffix) << c.w;
        EXPECT_FLOAT_EQ(Corvane::displayScale, c.scale) << c.w;
        EXPECT_FLOAT_EQ(screen.width, c.pointsWide) << c.w;
        EXPECT_NEAR(screen.height, c.pointsHigh, 1e-3) << c.w;
    }
    // The Engine outlives the test, so a default screen replaces the last case's.
    Engine::Get().SetScreen(std::make_shared<NullScreen>());
}

TEST(FScreen, EqualLevelsKeepInsertionOrderAndNoLevelFails) {
    GlobalStateGuard globals;
    CorvaneParams p(true, true, false, false, true);
    p.AddResolutionLevel(1024.0f, 1.0f, 1.0f, "first");
    p.AddResolutionLevel(1024.0f, 1.0f, 1.0f, "second");
    Engine::Get().SetScreen(std::make_shared<NullScreen>(800, 600));
    FScreen screen(p, -1, -1);
    EXPECT_EQ(screen.resLevel().resourceSuffix, "first");
    // With no level to choose from, construction itself throws.
    CorvaneParams empty(true, true, false, false, true);
    EXPECT_THROW(FScreen(empty, -1, -1), CorvaneException);
    Engine::Get().SetScreen(std::make_shared<NullScreen>());
}

TEST(FScreen, ResizeIsSignalledOnceAndNotRightAfterConstruction) {
    GlobalStateGuard globals;
    auto engineScreen = std::make_shared<NullScreen>(1280, 720);
    Engine::Get().SetScreen(engineScreen);
    FScreen screen(GameParams(), -1, -1);
    int resizes = 0;
    screen.SignalResize.Connect([&](bool byOrientation) {
        EXPECT_FALSE(byOrientation);
        ++resizes;
    });
    engineScreen->width = 1300; // changed before the first update: only recorded
    screen.Update();
    EXPECT_EQ(resizes, 0);
    // This change comes after the first update, so it counts as a resize. The second Update sees
    // the same width and must stay silent.
    engineScreen->width = 1400;
    screen.Update();
    screen.Update();
    EXPECT_EQ(resizes, 1);
    Engine::Get().SetScreen(std::make_shared<NullScreen>());
}

TEST(Corvane, DelayedCallbacksRunInStartOrderOnALaterFrame) {
    GlobalStateGuard globals;
    Corvane corvane;
    corvane.Init(GameParams());
    std::vector<int> order;
    corvane.StartDelayedCallback([&] { order.push_back(1); }, 0.0f);
    corvane.StartDelayedCallback([&] { order.push_back(2); }, 0.01f);
    // Even a delay of zero does not run inside StartDelayedCallback.
    EXPECT_TRUE(order.empty());
    // One step of 0.02 s passes both delays, 0 and 0.01, so a single Update runs both and their
    // order can be compared.
    Engine::Get().Time().SetDeltaTime(0.02f);
    corvane.Update();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // Two requests before one update merge into a single collection.
    corvane.ForceGarbageCollectionNextUpdate();
    corvane.ForceGarbageCollectionNextUpdate();
    corvane.Update();
    EXPECT_EQ(corvane.GarbageCollections(), 1);
}

TEST(FScreen, WithoutLerpTheDisplayScaleIsTheLevelsOwn) {
    GlobalStateGuard globals;
    CorvaneParams p = GameParams();
    p.shouldLerpToNearestResolutionLevel = false;
    Engine::Get().SetScreen(std::make_shared<NullScreen>(2400, 1080));
    FScreen screen(p, -1, -1);
    EXPECT_EQ(Corvane::resourceSuffix, "hd");
    EXPECT_FLOAT_EQ(Corvane::displayScale, 2.0f);
    EXPECT_FLOAT_EQ(screen.width, 1200.0f); // the point size now follows the device
    Engine::Get().SetScreen(std::make_shared<NullScreen>());
}
