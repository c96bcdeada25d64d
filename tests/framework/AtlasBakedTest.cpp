// The atlases baked at build time hold what start-up and the game ask of them.
#include "framework/FAtlasManager.h"

#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "geometry/GeoFactory.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace {

// One resolution level's resource scale and suffix, put back however the test ends.
struct Level {
    float savedInverse = Corvane::resourceScaleInverse;
    std::string savedSuffix = Corvane::resourceSuffix;
    Level(float resourceScale, const char* suffix) {
        Corvane::resourceScaleInverse = 1.0f / resourceScale;
        Corvane::resourceSuffix = suffix;
    }
    ~Level() {
        Corvane::resourceScaleInverse = savedInverse;
        Corvane::resourceSuffix = savedSuffix;
    }
};

} // namespace

TEST(AtlasBaked, StartUpAtlasesLoadWithTheElementsTheGameNamesAtEveryLevel) {
    // The game's two levels: its sprites measure the same in points at both.
    for (auto [scale, suffix] : {std::pair{1.0f, "sd"}, std::pair{2.0f, "hd"}}) {
        SCOPED_TRACE(suffix);
        Level level(scale, suffix);
        FAtlasManager manager(&Engine::Get().GetResources());
        ASSERT_TRUE(manager.LoadAtlas("Atlases/sprites")) << Engine::Get().GetResources().Root();
        for (const char* image : {"Atlases/tint", "Atlases/vignette", "Atlases/loading"}) {
            EXPECT_TRUE(manager.LoadImage(image)) << image;
            EXPECT_TRUE(manager.GetElementWithName(image)) << image;
        }
        for (int frame = 0; frame < 8; ++frame) {
            FAtlasElement* shout = manager.GetElementWithName(GeoFactory::ShoutElementName(frame));
            ASSERT_TRUE(shout) << frame;
            // The trimmed image lies inside its frame; the burst is drawn round the frame's centre.
            EXPECT_GE(shout->sourceRect.x, 0.0f);
            EXPECT_LE(shout->sourceRect.x + shout->sourceRect.width, shout->sourceSize.x);
            EXPECT_LE(shout->sourceRect.y + shout->sourceRect.height, shout->sourceSize.y);
            EXPECT_NEAR(shout->sourceRect.x + shout->sourceRect.width * 0.5f, shout->sourceSize.x * 0.5f, 3.0f);
            // At scale 0.012 x size the frame spans the burst's 2.4 units of size, with the level's pixels.
            EXPECT_NEAR(shout->sourceSize.x * GeoFactory::ShoutSpriteScale, 2.4f, 0.05f);
            EXPECT_NEAR(shout->sourcePixelSize.x, shout->sourceSize.x * scale, 0.01f);
        }
        FAtlasElement* shadow = manager.GetElementWithName("dropShadow");
        ASSERT_TRUE(shadow);
        EXPECT_NEAR(shadow->sourceSize.x, 64.0f, 0.01f);
    }
}
