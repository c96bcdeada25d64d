/*
 * Exercises the screen effects through recorded blits, material values, sprite state and log lines
 * instead of pixels. A test builds the effects from the fixture's options, configures them, then
 * steps the tweens with Advance or draws with Frame, two clocks it moves separately. The blur
 * support record lives in the fixture and outlasts a single effects object, which lets tests play
 * out several runs on one device. Options, shader support and that record have to be set before
 * Make, because the blur technique is already settled when it returns.
 */
#include "framework/PostFx.h"

#include "FrameworkTestSupport.h"
#include "TestSupport.h"
#include "base/Constants.h"
#include "engine/TweenManager.h"
#include "framework/FGeoSprite.h"
#include "framework/Scene.h"

#include <algorithm>
#include <cmath>

namespace {

// The framework over the recording device with the game's scene, a device-local record the test holds, and the
// tween manager stepped by hand.
class PostFxTest : public FrameworkTest {
protected:
    // The base fixture goes first because the scene is built on the framework it sets up. The two
    // callbacks capture this and keep the support record in a member, with a count of writes so
    // that a repeated write of the same value still shows.
    void SetUp() override {
        FrameworkTest::SetUp();
        scene = std::make_unique<Scene>();
        options.getSupport = [this] { return support; };
        options.setSupport = [this](BlurSupport value) {
            support = value;
            ++supportWrites;
        };
    }
    // Tweens stop first so that none is left running on the effects once they are destroyed. The
    // effects go before the scene because their sprites sit on its overlay stage, and the
    // framework goes last.
    void TearDown() override {
        TweenManager::Instance().StopAll();
        postFx.reset();
        scene->CityStage().RemoveAllChildren();
        scene->OverlayStage().RemoveAllChildren();
        scene.reset();
        FrameworkTest::TearDown();
    }
    // The new object is constructed before the old one is destroyed, so a test that wants only one
    // alive at a time resets postFx first.
    PostFx& Make() {
        postFx = std::make_unique<PostFx>(options);
        return *postFx;
    }
    // Steps of at most 0.05 s let delays, chained tweens and completions happen in order rather
    // than in one jump: 0.71 s becomes fourteen full steps and one of about 0.01. The 1e-6 limit
    // ignores the rounding left by the subtractions, and the cap of 1000 steps bounds the loop at
    // about 50 s.
    static void Advance(float seconds) {
        for (int i = 0; i < 1000 && seconds > 1e-6f; ++i) {
            const float step = std::min(seconds, 0.05f);
            TweenManager::Instance().Update(step);
            seconds -= step;
        }
    }
    float MaterialFloat(GfxHandle material, const char* name) {
        return device->Material(material)->Float(device->PropertyToId(name));
    }

    // Declared first, so it is destroyed after the other members of this fixture.
    GlobalStateGuard guard;
    LogCapture log;
    std::unique_ptr<Scene> scene;
    PostFxOptions options;
    BlurSupport support = BlurSupport::Unknown;
    int supportWrites = 0;
    std::unique_ptr<PostFx> postFx;
};

} // namespace

TEST(BlurEffectSizes, TheLongerScreenSideBlursAt256) {
    struct Case {
        int width, height;
        float x, y;
    };
    // The shorter side keeps the aspect ratio in whole pixels: 1080 * 256 / 1920 is exactly 144,
    // while 721 * 256 / 1280 is 144.2 and also gives 144.
    for (Case c : {Case{1920, 1080, 256, 144}, Case{1080, 1920, 144, 256}, Case{700, 700, 256, 256},
                   Case{1280, 721, 256, 144}}) {
        const Vector2 size = BlurEffect::TargetSize(c.width, c.height);
        EXPECT_EQ(size.x, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(size.y, c.y) << c.width << "x" << c.height;
    }
}

TEST_F(PostFxTest, LevelsFollowTheThemeAndTheLevelsStrength) {
    BlurEffect& blur = *Make().Blur();
    struct Case {
        float levels;
        bool dark;
        float range, offset;
    };
    // At day, doubling the strength halves the range from 0.4 to 0.2 and raises the offset from
    // 0.6 to 0.8, so their sum stays 1 and white stays white. At night the offset is 0 and the
    // range shrinks to 0.375, so white darkens instead.
    for (Case c : {Case{1.0f, false, BlurEffect::DayLevelsRange, BlurEffect::DayLevelsOffset},
                   Case{1.0f, true, BlurEffect::NightLevelsRange, BlurEffect::NightLevelsOffset},
                   Case{2.0f, false, 0.2f, 0.8f}, Case{2.0f, true, 0.375f, 0.0f}}) {
        blur.SetLevelsStrength(c.levels);
        blur.HandleThemeChanged(c.dark, false);
        EXPECT_NEAR(blur.LevelsRange(), c.range, 1e-6f) << c.levels << c.dark;
        EXPECT_NEAR(blur.LevelsOffset(), c.offset, 1e-6f) << c.levels << c.dark;
    }
}

TEST_F(PostFxTest, TheBlurRunsBetweenTheCamerasInTwoRoundsOfSmallPasses) {
    PostFx& fx = Make();
    BlurEffect& blur = *fx.Blur();
    ASSERT_EQ(blur.GetTechnique(), BlurEffect::Technique::BlurAndLevels);
    EXPECT_EQ(blur.TapCount(), 3);
    EXPECT_EQ(corvane->postEffect(), nullptr);

    // The arguments are strength, mask state, levels strength, duration and delay. With the last
    // two at 0 the values apply at once, without stepping the tween manager.
    fx.ConfigureBlur(1.0f, PostFx::MaskState::ENABLE, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(corvane->postEffect(), &blur);
    EXPECT_EQ(corvane->camera(0).target, corvane->sceneTexture());
    EXPECT_FLOAT_EQ(blur.MaskStrength(), 1.0f);
    Frame();
    // 1280 x 720 pixels: a 256 x 144 blur.
    EXPECT_EQ(blur.BlurSize().x, 256.0f);
    EXPECT_EQ(blur.BlurSize().y, 144.0f);
    // The offsets are in texture coordinates of the small target, so the same 1.2857143 pixels are
    // divided by 256 across and by 144 down.
    EXPECT_FLOAT_EQ(MaterialFloat(blur.BlurMaterial(), "_OffsetX"), 1.2857143f / 256.0f);
    EXPECT_FLOAT_EQ(MaterialFloat(blur.BlurMaterial(), "_OffsetY"), 1.2857143f / 144.0f);
    EXPECT_FLOAT_EQ(MaterialFloat(blur.BlurMaterial(), "_LevelsRange"), 0.4f);
    EXPECT_FLOAT_EQ(MaterialFloat(blur.BlurMaterial(), "_MaskWeight"), 1.0f);
    const auto& blits = device->Blits();
    // One copy shrinks the scene into the first small texture, then two rounds of two passes
    // follow.
    ASSERT_EQ(blits.size(), 5u);
    const GfxHandle ping = blits[0].destination;
    const GfxHandle pong = blits[1].destination;
    EXPECT_EQ(blits[0].source, corvane->sceneTexture());
    EXPECT_NE(blits[0].material, blur.BlurMaterial()); // a plain copy
    // Each pass reads what the one before it wrote, so the two textures swap roles. The last pass
    // has its own index, 2, and writes to destination 0, the screen.
    const int passes[4] = {0, 1, 0, 2};
    const GfxHandle from[4] = {ping, pong, ping, pong};
    const GfxHandle to[4] = {pong, ping, pong, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(blits[static_cast<std::size_t>(i + 1)].material, blur.BlurMaterial());
        EXPECT_EQ(blits[static_cast<std::size_t>(i + 1)].pass, passes[i]);
        EXPECT_EQ(blits[static_cast<std::size_t>(i + 1)].source, from[i]);
        EXPECT_EQ(blits[static_cast<std::size_t>(i + 1)].destination, to[i]);
    }
    ASSERT_NE(device->Texture(ping), nullptr);
    EXPECT_EQ(device->Texture(ping)->width, 256);
    EXPECT_EQ(device->Texture(ping)->height, 144);

    // The next frame reuses the textures.
    Frame();
    EXPECT_EQ(device->Blits()[0].destination, ping);

    // Strength 0 at once takes the effect off at once.
    fx.ConfigureBlur(0.0f, PostFx::MaskState::RETAIN, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(corvane->postEffect(), nullptr);
    EXPECT_EQ(corvane->camera(0).target, 0u);
    // RETAIN leaves the mask at the 1 set by ENABLE, even though the blur itself is now off.
    EXPECT_FLOAT_EQ(blur.MaskStrength(), 1.0f);
    Frame();
    EXPECT_TRUE(device->Blits().empty());
}

TEST_F(PostFxTest, ABlurTweenReachesItsMaskInAThirdOfItsTime) {
    PostFx& fx = Make();
    BlurEffect& blur = *fx.Blur();
    fx.ConfigureBlur(1.0f, PostFx::MaskState::ENABLE, 2.0f, 1.0f, 0.5f);
    Advance(0.5f);
    EXPECT_FLOAT_EQ(blur.Strength(), 0.0f); // still in its delay
    // At 0.8 s the mask has arrived while the strength is only 0.3 s into its one-second tween.
    Advance(0.3f);
    EXPECT_NEAR(blur.MaskStrength(), 1.0f, 1e-5f);
    EXPECT_GT(blur.Strength(), 0.0f);
    EXPECT_LT(blur.Strength(), 1.0f);
    // The total is now 1.51 s, just past the 0.5 s delay plus the 1 s duration; the margin absorbs
    // rounding in the steps.
    Advance(0.71f);
    EXPECT_FLOAT_EQ(blur.Strength(), 1.0f);
    EXPECT_FLOAT_EQ(blur.LevelsStrength(), 2.0f);
    EXPECT_EQ(corvane->postEffect(), &blur);

    // A new configuration stops the running tweens; the mask strength alone can be set through its own setter.
    fx.ConfigureBlur(0.5f, PostFx::MaskState::DISABLE, 1.0f, 1.0f, 0.0f);
    // Set after ConfigureBlur, which has just sent the mask towards 0. The value still being 0.25
    // after 1.1 s shows that the setter wins over that tween while the strength goes on to 0.5.
    fx.SetBlurMaskStrength(0.25f);
    Advance(1.1f);
    EXPECT_FLOAT_EQ(blur.MaskStrength(), 0.25f);
    EXPECT_FLOAT_EQ(blur.Strength(), 0.5f);
}

TEST_F(PostFxTest, TheFirstBlurOnAFreshDeviceIsRecordedAsATest) {
    PostFx& fx = Make();
    fx.ConfigureBlur(1.0f, PostFx::MaskState::RETAIN, 1.0f, 0.0f, 0.0f);
    // The record moves from Unknown to Testing as soon as the blur is switched on, before a frame
    // is drawn.
    EXPECT_EQ(support, BlurSupport::Testing);
    EXPECT_EQ(supportWrites, 1);
    EXPECT_TRUE(log->Contains("BlurEffect: Testing support!"));
    // Off and on again in the same run: no second test.
    fx.ConfigureBlur(0.0f, PostFx::MaskState::RETAIN, 1.0f, 0.0f, 0.0f);
    log->Clear();
    fx.ConfigureBlur(1.0f, PostFx::MaskState::RETAIN, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(supportWrites, 1);
    EXPECT_FALSE(log->Contains("BlurEffect: Testing support!"));
    // A device already known to run it is not tested again.
    postFx.reset();
    support = BlurSupport::Supported;
    Make().ConfigureBlur(1.0f, PostFx::MaskState::RETAIN, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(supportWrites, 1);
    EXPECT_EQ(postFx->Blur()->GetTechnique(), BlurEffect::Technique::BlurAndLevels);
}

TEST_F(PostFxTest, WithoutTheBlurTheLevelsAloneAreLaidOverTheScreen) {
    struct Case {
        const char* why;
        bool shaderRuns;
        BlurSupport record;
        bool noBlur;
        const char* logged;
    };
    // Each row has a single reason to fall back, with the other two conditions favourable or
    // undecided, so each reason is shown to be enough alone.
    const Case cases[] = {
        {"no shader support", false, BlurSupport::Unknown, false,
         "BlurEffect: The GPU cannot run the blur shader; drawing the levels only."},
        {"found unsupported", true, BlurSupport::Unsupported, false,
         "BlurEffect: FxSupport is Unsupported; drawing the levels only."},
        {"switched off", true, BlurSupport::Supported, true,
         "BlurEffect: Blur switched off on the command line; drawing the levels only."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        device->SetShaderSupported("Blur3", c.shaderRuns);
        support = c.record;
        options.noBlur = c.noBlur;
        log->Clear();
        PostFx& fx = Make();
        BlurEffect& blur = *fx.Blur();
        EXPECT_EQ(blur.GetTechnique(), BlurEffect::Technique::Levels);
        EXPECT_EQ(blur.TapCount(), 0);
        const auto texts = log->Texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(c.logged)), 1);

        fx.ConfigureBlur(1.0f, PostFx::MaskState::DISABLE, 1.0f, 0.0f, 0.0f);
        EXPECT_EQ(corvane->postEffect(), &blur);
        EXPECT_EQ(corvane->camera(0).target, 0u); // the scene draws straight to the screen
        // Two frames, yet one blit is expected: the record holds the last frame only. The second
        // frame also gives a repeated log message the chance to show up in the count below.
        Frame();
        Frame();
        ASSERT_EQ(device->Blits().size(), 1u);
        const RecordingDevice::BlitRecord& overlay = device->Blits()[0];
        EXPECT_EQ(overlay.material, blur.LevelsMaterial());
        EXPECT_EQ(overlay.destination, 0u);
        EXPECT_EQ(overlay.source, 0u); // the white texture: no mask
        const Color levels =
            device->Material(blur.LevelsMaterial())->ColorValue(device->PropertyToId("_LevelsColor"), {});
        // The colour 0.6 equals the day offset, and the alpha 0.6 equals one minus the day range
        // of 0.4.
        EXPECT_NEAR(levels.r, 0.6f, 1e-6f);
        EXPECT_NEAR(levels.a, 0.6f, 1e-6f);
        // The mask shapes the overlay once it is asked for; the message is not written again.
        fx.SetBlurMaskStrength(0.5f);
        Frame();
        ASSERT_EQ(device->Blits().size(), 1u);
        EXPECT_EQ(device->Blits()[0].source, blur.MaskTexture());
        const auto later = log->Texts();
        EXPECT_EQ(std::count(later.begin(), later.end(), std::string(c.logged)), 1);
        // The effect is taken off and destroyed before the next row changes the conditions, so the
        // next Make starts without an older object alive.
        fx.ConfigureBlur(0.0f, PostFx::MaskState::DISABLE, 1.0f, 0.0f, 0.0f);
        postFx.reset();
    }
}

TEST_F(PostFxTest, VignetteTintFlashAndBlackoutCoverTheScreen) {
    PostFx& fx = Make();
    ASSERT_NE(fx.VignetteSprite(), nullptr);
    EXPECT_EQ(fx.VignetteSprite()->partitionId(), scene->VignettePartitionId());
    EXPECT_EQ(fx.TintSprite()->partitionId(), scene->TintPartitionId());
    // Strength 1 shows nothing, and a clear sprite is kept off the stage (no full-screen draw for nothing); so is
    // the tint until a theme says it is light.
    EXPECT_FLOAT_EQ(fx.VignetteStrength(), 1.0f);
    EXPECT_EQ(fx.VignetteSprite()->alpha(), 0);
    EXPECT_EQ(fx.VignetteSprite()->container(), nullptr);
    EXPECT_EQ(fx.TintSprite()->container(), nullptr);
    // The alpha grows with the strength above 1: (1.5 - 1) * 255 is 127.5, and the strength of 2
    // further down reaches 255.
    fx.SetVignetteStrength(1.5f);
    EXPECT_EQ(fx.VignetteSprite()->alpha(), 128); // the ceiling of 127.5
    EXPECT_EQ(fx.VignetteSprite()->container(), &scene->OverlayStage());
    fx.HandleThemeChanged(false, false);
    EXPECT_EQ(fx.TintSprite()->container(), &scene->OverlayStage());
    fx.ConfigureVignette(2.0f, 1.0f, 0.0f);
    Advance(1.01f);
    EXPECT_EQ(fx.VignetteSprite()->alpha(), 255);

    // 1280 x 720 pixels at display scale 1 (1280 points across).
    fx.HandleResolutionChanged(1920, 1080);
    // The sprites reach one pixel past the screen on each side, 1922 for 1920, and the scale is
    // half of that in points: 961 by 541 at display scale 1.
    const float scale = Corvane::displayScale;
    EXPECT_FLOAT_EQ(fx.FlashSprite()->scaleX(), 1922.0f / (scale * 2.0f));
    EXPECT_FLOAT_EQ(fx.FlashSprite()->scaleY(), 1082.0f / (scale * 2.0f));
    EXPECT_FLOAT_EQ(fx.VignetteSprite()->scaleX(), 1922.0f / (scale * 2.0f));
    EXPECT_EQ(fx.LastWidth(), 1920);

    // Hiding takes the sprites off the stage although their alphas are not 0, so visibility is a
    // condition separate from strength and theme.
    fx.SetIsVisible(false);
    EXPECT_EQ(fx.VignetteSprite()->container(), nullptr);
    EXPECT_EQ(fx.TintSprite()->container(), nullptr);
    fx.SetIsVisible(true);
    EXPECT_EQ(fx.TintSprite()->container(), &scene->OverlayStage());

    // The flash holds for a quarter second, fades over two and leaves the stage.
    fx.DoFlash();
    EXPECT_EQ(fx.FlashSprite()->container(), &scene->OverlayStage());
    EXPECT_EQ(fx.FlashSprite()->alpha(), 255);
    Advance(0.25f);
    EXPECT_EQ(fx.FlashSprite()->alpha(), 255);
    Advance(1.0f);
    EXPECT_GT(fx.FlashSprite()->alpha(), 0);
    EXPECT_LT(fx.FlashSprite()->alpha(), 255);
    // This brings the total to 2.26 s, just past the 0.25 s hold and the 2 s fade.
    Advance(1.01f);
    EXPECT_EQ(fx.FlashSprite()->container(), nullptr);

    EXPECT_FALSE(fx.Blackout());
    fx.SetBlackout(true);
    EXPECT_TRUE(fx.Blackout());
    EXPECT_EQ(fx.BlackoutSprite()->alpha(), 255);
    fx.FadeOutBlackout(0.5f);
    Advance(0.25f);
    // The flag stays true while the fade is still running and drops only once it has finished, so
    // callers see a blackout until the screen is clear.
    EXPECT_TRUE(fx.Blackout());
    EXPECT_LT(fx.BlackoutSprite()->alpha(), 255);
    Advance(0.26f);
    EXPECT_FALSE(fx.Blackout());
}

TEST_F(PostFxTest, ThemeChangesTintLightThemesAndDarkenTheLevels) {
    PostFx& fx = Make();
    BlurEffect& blur = *fx.Blur();
    // The first theme never tweens.
    fx.HandleThemeChanged(true, true);
    EXPECT_EQ(fx.TintSprite()->alpha(), 0);
    EXPECT_FLOAT_EQ(blur.LevelsThemeParameter(), 1.0f);
    fx.HandleThemeChanged(false, true);
    // TintAlpha is the value the tween is heading for, while the sprite's own alpha still shows
    // where it stands now.
    EXPECT_EQ(fx.TintAlpha(), 255);
    EXPECT_EQ(fx.TintSprite()->alpha(), 0);
    Advance(Constants::THEME_TWEEN_DURATION + 0.01f);
    EXPECT_EQ(fx.TintSprite()->alpha(), 255);
    EXPECT_FLOAT_EQ(blur.LevelsThemeParameter(), 0.0f);

    // Without a tint theme changes do not reach the blur either.
    postFx.reset();
    options.noTint = true;
    options.noVignette = true;
    PostFx& plain = Make();
    EXPECT_EQ(plain.TintSprite(), nullptr);
    // Switched off by option, the vignette reports strength 0, not the 1 that an invisible but
    // existing vignette has.
    EXPECT_FLOAT_EQ(plain.VignetteStrength(), 0.0f);
    plain.HandleThemeChanged(true, false);
    EXPECT_FLOAT_EQ(plain.Blur()->LevelsThemeParameter(), 0.0f);
}

// With no framework there are no sprites to show, so the blackout flag and the sizes have to be
// kept apart from them, and the blur and flash calls must simply return.
TEST(PostFxWithoutFramework, KeepsTheBlackoutFlagAndSizes) {
    GlobalStateGuard guard;
    PostFx fx;
    EXPECT_FALSE(fx.Blackout());
    fx.SetBlackout(true);
    EXPECT_TRUE(fx.Blackout());
    fx.HandleResolutionChanged(800, 600);
    EXPECT_EQ(fx.LastHeight(), 600);
    fx.ConfigureBlur(1.0f, PostFx::MaskState::ENABLE, 1.0f, 0.0f, 0.0f);
    fx.DoFlash();
    EXPECT_EQ(fx.FlashSprite(), nullptr);
}
