// The splash scene's logos: their fade in, hold and fade out, the skips a later run allows and the first run does
// not, and the first-run flag written only once the last logo has faded.

#include "app/SplashScreen.h"
#include "TestSupport.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SplashScreenTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Get().Prefs().DeleteKey(SplashScreen::IsFirstRunKey); }
    void TearDown() override { Engine::Get().Prefs().DeleteKey(SplashScreen::IsFirstRunKey); }

    // A splash of `count` logos, recording each logo's alpha.
    std::unique_ptr<SplashScreen> Make(int count) {
        alphas.assign(static_cast<std::size_t>(count), -1.0f);
        std::vector<SplashScreen::LogoAlpha> logos;
        for (int i = 0; i < count; ++i) {
            logos.push_back([this, i](float a) { alphas[static_cast<std::size_t>(i)] = a; });
        }
        auto splash = std::make_unique<SplashScreen>(std::move(logos), [this](float a) { fade = a; });
        splash->Start(false, [this] { ++activations; });
        return splash;
    }
    // Seconds of frames at 60 a second until the main scene is activated (or `limit` seconds).
    float RunToActivation(SplashScreen& splash, bool keyHeld, float limit = 10.0f) {
        float t = 0.0f;
        while (activations == 0 && t < limit) {
            splash.Update(1.0f / 60.0f, keyHeld);
            t += 1.0f / 60.0f;
        }
        return t;
    }

    GlobalStateGuard globals;
    std::vector<float> alphas;
    float fade = -1.0f;
    int activations = 0;
};

} // namespace

TEST_F(SplashScreenTest, WithoutAClipEachLogoTakesAboutASecond) {
    for (int count : {1, 2}) {
        SCOPED_TRACE(count);
        activations = 0;
        Engine::Get().Prefs().SetInt(SplashScreen::IsFirstRunKey, SplashScreen::NotOpenedBefore);
        auto splash = Make(count);
        EXPECT_EQ(splash->Stage(), SplashScreen::SplashStage::ShowingDeveloperLogo);
        EXPECT_EQ(fade, 1.0f) << "black behind the logos";
        const float t = RunToActivation(*splash, false);
        EXPECT_NEAR(t, 1.05f * static_cast<float>(count), 0.05f);
        EXPECT_EQ(activations, 1);
        EXPECT_EQ(splash->Stage(), SplashScreen::SplashStage::HoldingOnBlackScreen);
        EXPECT_FALSE(SplashScreen::IsFirstRun()) << "written once the last logo faded";
        splash->Update(1.0f / 60.0f, false);
        EXPECT_EQ(activations, 1) << "the main scene is activated once";
    }
}

TEST_F(SplashScreenTest, OnlyALaterRunSkipsTheLogo) {
    auto first = Make(1);
    EXPECT_NEAR(RunToActivation(*first, true), 1.05f, 0.05f) << "the first run plays everything";

    activations = 0;
    ASSERT_FALSE(SplashScreen::IsFirstRun());
    auto later = Make(1);
    // A touch during the fade-in jumps to the same brightness in the fade-out.
    for (int i = 0; i < 6; ++i) {
        later->Update(1.0f / 60.0f, false);
    }
    const float before = alphas[0];
    later->Update(1.0f / 60.0f, true);
    EXPECT_GT(later->StageTimer(), 0.7f);
    EXPECT_NEAR(alphas[0], before, 0.08f);
    EXPECT_LT(RunToActivation(*later, false), 0.3f);
}

TEST_F(SplashScreenTest, FadesFollowTheSharedEase) {
    EXPECT_NEAR(SplashScreen::FadeAnimationFunction(0.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(SplashScreen::FadeAnimationFunction(1.0f), 1.0f, 1e-3f);
    // Eased out: ahead of the straight line in the middle.
    EXPECT_GT(SplashScreen::FadeAnimationFunction(0.5f), 0.55f);
}

TEST_F(SplashScreenTest, WithNoLogoTheMainSceneStillComes) {
    auto splash = Make(0);
    EXPECT_LT(RunToActivation(*splash, false), 0.1f);
    EXPECT_EQ(activations, 1);
}
