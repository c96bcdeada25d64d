/*
 * Builds the full-screen sprites and the blur, and drives both from strengths, themes and screen
 * sizes. PostFx hands the framework's device to its post-effect renderer, which calls the
 * installed effect just before camera 1 draws. BlurEffect installs itself there when its strength
 * rises above 0 and withdraws when it returns to 0, so tweening the strength also switches the
 * effect. The sprites join the overlay stage while they have something to show. The callbacks and
 * tweens hold raw pointers, so the order of teardown matters.
 */
#include "framework/PostFx.h"

#include "base/Constants.h"
#include "base/Debug.h"
#include "engine/Engine.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FGeoSprite.h"
#include "framework/FShader.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "framework/ScreenShapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Sizes both the texel array and the texture made from it, so the two cannot disagree.
constexpr int MaskSide = 64;

// The blur's mask: opaque over the middle of the screen, thinning towards the corners, so that a mask strength
// above 0 leaves the edges a little sharper.
std::vector<std::uint8_t> MaskTexels() {
    // Samples at texel centres, with u and v running from -1 to 1. The alpha is clamped to 1 out
    // to a radius of about 0.745 (0.25 / 0.45 squared distance). The middle of an edge gets about
    // 0.8, and a corner texel, with u = v = 0.984, gets 0.378, stored as 96.
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(MaskSide * MaskSide));
    for (int y = 0; y < MaskSide; ++y) {
        for (int x = 0; x < MaskSide; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / MaskSide * 2.0f - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f) / MaskSide * 2.0f - 1.0f;
            const float a = std::clamp(1.25f - 0.45f * (u * u + v * v), 0.0f, 1.0f);
            texels[static_cast<std::size_t>(y * MaskSide + x)] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
        }
    }
    return texels;
}

// Does not clamp t, so a value outside 0 to 1 extrapolates.
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Takes over the geometry and returns a sprite that belongs to the caller and is not yet on a
// stage. Joining the overlay is a separate step, made by Place, DoFlash or SetBlackout.
std::unique_ptr<FGeoSprite> ScreenSprite(std::shared_ptr<FGeo> geo, int partition, int layer, FShader* shader,
                                         Color32 color) {
    auto sprite = std::make_unique<FGeoSprite>(std::move(geo), partition, layer, shader);
    sprite->SetColor(color);
    return sprite;
}

} // namespace

// --- The post-effect renderer -----------------------------------------------------------------------------------

FPostEffectRenderer::~FPostEffectRenderer() {
    // The callback captured this renderer by raw pointer, and the device is shared and may outlive
    // it, so the hook is cleared here.
    if (device) {
        device->SetCameraPreRender(1, nullptr);
    }
}

// Unhooks the former device before taking the new one, or the old device would go on calling into
// this renderer. A null device just detaches. The installed effect is kept across the change.
void FPostEffectRenderer::Attach(std::shared_ptr<IGraphicsDevice> value) {
    if (device) {
        device->SetCameraPreRender(1, nullptr);
    }
    device = std::move(value);
    if (device) {
        device->SetCameraPreRender(1, [this] {
            // The effect is looked up at each call, so SetEffect takes hold without attaching
            // again, and with no effect the callback does nothing. The destination 0 is the
            // screen.
            if (current) {
                // The framework makes its scene texture anew on a resize: take the one of this frame.
                current->Render(Corvane::instance ? Corvane::instance->sceneTexture() : source, 0);
            }
        });
    }
}

// --- The blur -----------------------------------------------------------------------------------------------------

BlurEffect::BlurEffect(const PostFxOptions& postFxOptions, FPostEffectRenderer& effectRenderer)
    : options(postFxOptions), renderer(effectRenderer) {
    // Without a device the handles stay 0, the technique stays Levels, and the drawing methods
    // return at once. The strengths can still be set and read.
    device = Corvane::instance ? Corvane::instance->DevicePtr() : nullptr;
    if (!device) {
        return;
    }
    IGraphicsDevice& d = *device;
    originalId = d.PropertyToId("_Original");
    maskId = d.PropertyToId("_Mask");
    offsetXId = d.PropertyToId("_OffsetX");
    offsetYId = d.PropertyToId("_OffsetY");
    strengthId = d.PropertyToId("_Strength");
    maskWeightId = d.PropertyToId("_MaskWeight");
    rangeId = d.PropertyToId("_LevelsRange");
    offsetId = d.PropertyToId("_LevelsOffset");
    maskStrengthId = d.PropertyToId("_MaskStrength");
    levelsColorId = d.PropertyToId("_LevelsColor");

    const std::vector<std::uint8_t> texels = MaskTexels();
    maskTexture = d.CreateTexture(MaskSide, MaskSide, TextureFormat::Alpha8, TextureFilter::Bilinear, texels.data());

    // Without a record reader the answer counts as Unknown, which still tries the shader. Testing
    // and Unsupported both skip it. The tap count is set before the shader check, so a failed
    // check has to put it back to 0.
    const BlurSupport support = options.getSupport ? options.getSupport() : BlurSupport::Unknown;
    GfxHandle blurShader = 0;
    if (options.noBlur) {
        Veldra::Debug::Log("BlurEffect: Blur switched off on the command line; drawing the levels only.");
    } else if (support == BlurSupport::Unknown || support == BlurSupport::Supported) {
        tapCount = 3;
        blurShader = d.FindShader("Blur3");
        if (!blurShader || !d.IsShaderSupported(blurShader)) {
            Veldra::Debug::Log("BlurEffect: The GPU cannot run the blur shader; drawing the levels only.");
            blurShader = 0;
            tapCount = 0;
        }
    } else {
        Veldra::Debug::Log("BlurEffect: FxSupport is {0}; drawing the levels only.",
                           support == BlurSupport::Testing ? "Testing" : "Unsupported");
    }
    // The technique, the blur material and the copy material are set together: Render uses both
    // materials without checking them once the technique is BlurAndLevels.
    if (blurShader) {
        technique = Technique::BlurAndLevels;
        blurMaterial = d.CreateMaterial(blurShader, 0);
        d.SetMaterialTextureProperty(blurMaterial, maskId, maskTexture);
        copyMaterial = d.CreateMaterial(d.FindShader("Corvane/BlitCopy"), 0);
    }
    // Made even when the blur can run, because Render falls back to the levels if its temporary
    // textures cannot be made.
    levelsMaterial = d.CreateMaterial(d.FindShader("Levels"), 0);
    // LevelsRange and LevelsOffset divide by this strength, so it must not be 0.
    levelsStrength = 1.0f;
}

// The renderer is held by reference and must outlive this object; PostFx declares it before the
// blur for that. The renderer's raw pointer is cleared only if it still points here, so another
// effect installed since then stays.
BlurEffect::~BlurEffect() {
    if (renderer.effect() == this) {
        renderer.SetEffect(nullptr);
    }
    if (!device) {
        return;
    }
    ReleaseTemporaries();
    device->DestroyMaterial(blurMaterial);
    device->DestroyMaterial(copyMaterial);
    device->DestroyMaterial(levelsMaterial);
    device->DestroyTexture(maskTexture);
}

// Acts on crossing 0, not on each change. Going 0, 0.3, 0.8, 0 installs the effect at 0.3, just
// stores 0.8, and removes the effect at the last step.
void BlurEffect::SetStrength(float value) {
    if (value == strength) {
        return;
    }
    if (strength <= 0.0f && value > 0.0f) {
        if (Corvane::instance) {
            // The framework shares ownership of its post effect, so it needs a shared pointer to
            // this object. An instance not made by std::make_shared has none and is installed in
            // the renderer alone.
            if (std::shared_ptr<FPostEffect> self = SharedSelf()) {
                Corvane::instance->SetPostEffect(self);
            }
        }
        renderer.SetEffect(this);
        // The mark is written as the blur is being switched on, before the first frame can draw
        // with it. Once the record is no longer Unknown, later crossings leave it alone.
        if (options.getSupport && options.getSupport() == BlurSupport::Unknown) {
            Veldra::Debug::Log("BlurEffect: Testing support!");
            if (options.setSupport) {
                options.setSupport(BlurSupport::Testing);
            }
        }
    } else if (strength > 0.0f && value <= 0.0f) {
        // Checks that the framework still holds this effect, so that one set by other code in the
        // meantime is not dropped.
        if (Corvane::instance && Corvane::instance->postEffect() == this) {
            Corvane::instance->SetPostEffect(nullptr);
        }
        renderer.SetEffect(nullptr);
    }
    // Stored last, since both branches above compare the new value with the old one.
    strength = value;
}

// Blends the day range 0.4 / l with the night range, which lies halfway between 0.5 / l and 0.5.
// At l = 1 that gives 0.4 by day and 0.5 by night; at l = 2 it gives 0.2 and 0.375. A theme
// parameter between 0 and 1 mixes the two in proportion.
float BlurEffect::LevelsRange() const {
    const float t = levelsThemeParameter;
    const float l = levelsStrength;
    return t * Lerp(0.5f / l, 0.5f, 0.5f) + (1.0f - t) * 0.4f / l;
}

// By day the offset is 1 minus the day range, so the two add up to 1: 0.6 at strength 1, 0.8 at
// strength 2. By night it is 0, whatever the strength.
float BlurEffect::LevelsOffset() const {
    const float t = levelsThemeParameter;
    return t * 0.0f + (1.0f - t) * (1.0f - 0.4f / levelsStrength);
}

// A 1920 by 1080 screen gives 256 by 144, and the same screen upright gives 144 by 256. At 1366 by
// 768 the short side comes to 143.9 and is cut to 143. The sides are whole numbers because they
// become texture sizes.
Vector2 BlurEffect::TargetSize(int width, int height) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    if (width > height) {
        return Vector2(TargetSide, std::trunc(TargetSide * h / w));
    }
    if (height > width) {
        return Vector2(std::trunc(TargetSide * w / h), TargetSide);
    }
    return Vector2(TargetSide, TargetSide);
}

// Keeps the pair while both handles exist and the size is unchanged; otherwise both are made anew.
// On failure one of the two may exist, and the caller must release it. Until both exist, each call
// tries again.
bool BlurEffect::EnsureTemporaries(int width, int height) {
    if (ping && pong && width == temporaryWidth && height == temporaryHeight) {
        return true;
    }
    ReleaseTemporaries();
    ping = device->CreateRenderTexture(width, height);
    pong = device->CreateRenderTexture(width, height);
    temporaryWidth = width;
    temporaryHeight = height;
    return ping && pong;
}

// Zeroing the handles and the size lets this run again, as the destructor does after a failed
// Render, and makes the next EnsureTemporaries create a new pair.
void BlurEffect::ReleaseTemporaries() {
    if (!device) {
        return;
    }
    device->DestroyTexture(ping);
    device->DestroyTexture(pong);
    ping = pong = 0;
    temporaryWidth = temporaryHeight = 0;
}

void BlurEffect::Render(GfxHandle source, GfxHandle destination) {
    if (!device) {
        return;
    }
    // The levels technique needs neither texture: it draws over what is already on the screen, so
    // the source and destination are ignored.
    if (technique == Technique::Levels) {
        RenderFallback();
        return;
    }
    // With no screen known, both sides default to 256, giving a square blur. The lower limit of 1
    // below keeps a zero or negative size out of the proportion.
    const int screenWidth = Corvane::screen ? static_cast<int>(Corvane::screen->pixelWidth) : TargetSide;
    const int screenHeight = Corvane::screen ? static_cast<int>(Corvane::screen->pixelHeight) : TargetSide;
    const Vector2 size = TargetSize(std::max(screenWidth, 1), std::max(screenHeight, 1));
    IGraphicsDevice& d = *device;
    // The tap offsets depend on the size alone and stay in the material, so they are written just
    // when it changes. The initial (0, 0) makes the first frame write them. For 256 by 144 they
    // are about 0.0050 and 0.0089.
    if (size.x != blurSize.x || size.y != blurSize.y) {
        d.SetMaterialFloat(blurMaterial, offsetXId, TapOffset / size.x);
        d.SetMaterialFloat(blurMaterial, offsetYId, TapOffset / size.y);
        blurSize = size;
    }
    // Set on each frame, since the scene texture may be a new one after a resize and the strengths
    // and theme may be in the middle of a tween.
    d.SetMaterialTextureProperty(blurMaterial, originalId, source);
    d.SetMaterialFloat(blurMaterial, strengthId, strength);
    d.SetMaterialFloat(blurMaterial, maskWeightId, maskStrength);
    d.SetMaterialFloat(blurMaterial, rangeId, LevelsRange());
    d.SetMaterialFloat(blurMaterial, offsetId, LevelsOffset());
    if (!EnsureTemporaries(static_cast<int>(size.x), static_cast<int>(size.y))) {
        Veldra::Debug::LogWarning("Warning! Unable to allocate ping or pong texture for blur.");
        // One texture of the pair may have been made; dropping it leaves a clean start for the
        // next frame's attempt.
        ReleaseTemporaries();
        RenderFallback();
        return;
    }
    // The copy fills ping at the small size. Round 0 then goes ping to pong with pass 0 and back
    // with pass 1; round 1 repeats pass 0 and ends on the destination with pass 2. No step reads
    // the texture it writes, which is why two are needed.
    d.Blit(source, ping, copyMaterial, 0);
    for (int round = 0; round < 2; ++round) {
        d.Blit(ping, pong, blurMaterial, 0);
        if (round == 0) {
            d.Blit(pong, ping, blurMaterial, 1);
        } else {
            d.Blit(pong, destination, blurMaterial, 2);
        }
    }
}

void BlurEffect::RenderFallback() {
    if (!device) {
        return;
    }
    IGraphicsDevice& d = *device;
    // Without a mask the white texture (none bound) shapes nothing.
    const GfxHandle source = maskStrength > 0.0f ? maskTexture : 0;
    // The mask strength travels in the alpha of a colour property, not as a float as in the blur
    // material.
    d.SetMaterialColor(levelsMaterial, maskStrengthId, Color(1.0f, 1.0f, 1.0f, maskStrength));
    // Each part of the colour scales with the strength, so 0 gives all zeros. At strength 1 and
    // levels strength 1, day gives 0.6 in all four parts, and night gives 0 for the colour and 0.5
    // for alpha.
    const float s = strength;
    const float offset = LevelsOffset();
    d.SetMaterialColor(levelsMaterial, levelsColorId,
                       Color(s * offset, s * offset, s * offset, s * (1.0f - LevelsRange())));
    d.Blit(source, 0, levelsMaterial, 0);
}

void BlurEffect::HandleThemeChanged(bool isDark, bool tween) {
    const float target = isDark ? 1.0f : 0.0f;
    // A tween still running would write over the new value, so it is stopped whether the change is
    // immediate or not.
    levelsTween.Stop();
    if (!tween) {
        levelsThemeParameter = target;
        return;
    }
    levelsTween = TweenManager::Instance().To(
        Constants::THEME_TWEEN_DURATION,
        TweenConfig()
            .SetTarget(life.Watch(), this)
            .FloatProp([this] { return levelsThemeParameter; }, [this](float v) { levelsThemeParameter = v; }, target)
            .SetEaseType(Constants::THEME_TWEEN_EASE_TYPE));
}

// --- The effects --------------------------------------------------------------------------------------------------

std::shared_ptr<FGeo> PostFx::BuildVignetteGeo() {
    return ScreenShapes::Vignette();
}

std::shared_ptr<FGeo> PostFx::BuildTintGeo() {
    return ScreenShapes::Tint();
}

// The current scene must exist before this runs, because the overlay stage and partition ids are
// read once, here. Without a scene or framework the sprites stay null, and the other methods check
// for that.
PostFx::PostFx(PostFxOptions options) {
    const double started = Engine::Get().Time().RealtimeSinceStartup();
    Scene* scene = Scene::Current();
    if (Corvane::instance) {
        postEffectRenderer.Attach(Corvane::instance->DevicePtr());
    }
    if (scene && Corvane::instance) {
        overlay = &scene->OverlayStage();
        if (!options.noVignette) {
            vignette = ScreenSprite(BuildVignetteGeo(), scene->VignettePartitionId(), 1, nullptr, {0, 0, 0, 255});
            // The stored strength starts at -1, so this call gets past the equality test. It turns
            // the opaque new sprite clear, which keeps it off the stage.
            SetVignetteStrength(1.0f);
        }
        if (!options.noTint) {
            tint = ScreenSprite(BuildTintGeo(), scene->TintPartitionId(), 1, FShader::AdditiveColor, TintColor);
            tint->SetAlpha(0); // until the first theme says whether it is light
        }
        flash = ScreenSprite(ScreenShapes::Square(), scene->EffectPartitionId(), 0, nullptr, {255, 255, 255, 255});
        blackout = ScreenSprite(ScreenShapes::Square(), scene->EffectPartitionId(), 1, nullptr, {0, 0, 0, 255});
        // Large enough to cover any screen, so FitToScreen leaves the blackout out.
        blackout->SetScale(9999999.0f);
        if (Corvane::screen) {
            FitToScreen(static_cast<int>(Corvane::screen->pixelWidth), static_cast<int>(Corvane::screen->pixelHeight));
        }
    }
    // Has to be std::make_shared, or the blur could not hand itself to the framework. It is made
    // even without a scene, so ConfigureBlur can use it unchecked.
    blur = std::make_shared<BlurEffect>(options, postEffectRenderer);
    Veldra::Debug::Log("PostFx: Initialised in {0}s.", Engine::Get().Time().RealtimeSinceStartup() - started);
}

// The tweens stop first, as their callbacks hold raw pointers to the blur and the sprites. The
// framework then gives up its share, so that the reset destroys the blur while its renderer still
// exists. The sprites leave their containers before their owners free them.
PostFx::~PostFx() {
    for (TweenHandle* t : {&blurTweens[0], &blurTweens[1], &vignetteTween, &tintTween, &flashTween, &blackoutTween}) {
        t->Stop();
    }
    if (blur && Corvane::instance && Corvane::instance->postEffect() == blur.get()) {
        Corvane::instance->SetPostEffect(nullptr);
    }
    blur.reset();
    for (FGeoSprite* sprite : {vignette.get(), tint.get(), flash.get(), blackout.get()}) {
        if (sprite) {
            sprite->RemoveFromContainer();
        }
    }
}

void PostFx::SetVignetteStrength(float value) {
    if (!vignette || value == vignetteStrength) {
        return;
    }
    vignetteStrength = value;
    // Strength 1 is clear and 2 is opaque: 1.5 gives 127.5, rounded up to 128. Rounding up makes a
    // strength just above 1 already visible, so Place puts the sprite on the stage.
    vignette->SetAlpha(static_cast<int>(std::ceil((value - 1.0f) * 255.0f)));
    Place(vignette.get());
}

// A duration of 0 or less applies the strength at once and ignores the delay.
void PostFx::ConfigureVignette(float strength, float tweenDuration, float delay) {
    vignetteTween.Stop();
    if (tweenDuration <= 0.0f) {
        SetVignetteStrength(strength);
        return;
    }
    vignetteTween =
        TweenManager::Instance().To(tweenDuration, TweenConfig()
                                                       .SetTarget(life.Watch(), this)
                                                       .FloatProp([this] { return VignetteStrength(); },
                                                                  [this](float v) { SetVignetteStrength(v); }, strength)
                                                       .SetDelay(delay)
                                                       .SetEaseType(EaseType::QuadInOut));
}

void PostFx::ConfigureBlur(float strength, MaskState maskState, float levelsStrength, float tweenDuration,
                           float delay) {
    BlurEffect& b = *blur;
    // RETAIN takes the mask's value of this moment, so a mask tween cut short below stays where it
    // had got to.
    const float mask = maskState == MaskState::ENABLE    ? 1.0f
                       : maskState == MaskState::DISABLE ? 0.0f
                                                         : b.MaskStrength();
    blurTweens[0].Stop();
    blurTweens[1].Stop();
    if (tweenDuration <= 0.0f) {
        b.SetStrength(strength);
        b.SetLevelsStrength(levelsStrength);
        b.SetMaskStrength(mask);
        return;
    }
    // The mask has a tween of its own because it runs for a shorter time: a one-second change
    // moves it in 0.3 seconds, after the same delay.
    BlurEffect* target = blur.get();
    blurTweens[0] = TweenManager::Instance().To(
        tweenDuration,
        TweenConfig()
            .SetTarget(life.Watch(), this)
            .FloatProp([target] { return target->Strength(); }, [target](float v) { target->SetStrength(v); }, strength)
            .FloatProp([target] { return target->LevelsStrength(); },
                       [target](float v) { target->SetLevelsStrength(v); }, levelsStrength)
            .SetDelay(delay)
            .SetEaseType(EaseType::QuadInOut));
    blurTweens[1] = TweenManager::Instance().To(tweenDuration * MaskTweenShare,
                                                TweenConfig()
                                                    .SetTarget(life.Watch(), this)
                                                    .FloatProp([target] { return target->MaskStrength(); },
                                                               [target](float v) { target->SetMaskStrength(v); }, mask)
                                                    .SetDelay(delay)
                                                    .SetEaseType(EaseType::QuadInOut));
}

void PostFx::SetBlurMaskStrength(float value) {
    // Stops the mask's tween alone; the strength and levels go on with theirs.
    blurTweens[1].Stop();
    blur->SetMaskStrength(value);
}

void PostFx::DoFlash() {
    if (!flash || !overlay) {
        return;
    }
    // A flash during a flash starts over from full white. The sprite holds at 255 through the
    // delay, then fades, and leaves the stage at the end.
    flashTween.Stop();
    flash->SetIsVisible(true);
    flash->SetAlpha(255);
    overlay->AddChild(flash.get());
    FGeoSprite* sprite = flash.get();
    flashTween = TweenManager::Instance().To(
        FlashDuration, TweenConfig()
                           .SetTarget(life.Watch(), this)
                           .FloatProp([sprite] { return static_cast<float>(sprite->alpha()); },
                                      [sprite](float v) { sprite->SetAlpha(static_cast<int>(v)); }, 0.0f)
                           .SetDelay(FlashDelay)
                           .SetEaseType(EaseType::QuadOut)
                           .OnComplete([this] { HideFlash(); }));
}

void PostFx::HideFlash() {
    if (flash) {
        flash->RemoveFromContainer();
    }
}

bool PostFx::Blackout() const {
    // With a sprite, being on the stage is the state itself, so a blackout that is still fading
    // counts as on. The flag answers only when there is no sprite.
    return blackout ? blackout->container() != nullptr : blackoutWithoutScene;
}

void PostFx::SetBlackout(bool value) {
    if (value == Blackout()) {
        return;
    }
    blackoutWithoutScene = value;
    if (!blackout || !overlay) {
        return;
    }
    // Ends a fade in progress, so that it cannot go on changing the alpha or hide the sprite
    // later. The alpha is reset below because a finished fade leaves it at 0.
    blackoutTween.Stop();
    if (value) {
        blackout->SetAlpha(255);
        overlay->AddChild(blackout.get());
    } else {
        blackout->RemoveFromContainer();
    }
}

// Takes the sprite off through HideBlackout once the fade completes, and does nothing when no
// blackout is up.
void PostFx::FadeOutBlackout(float fadeDuration) {
    if (!Blackout() || !blackout) {
        return;
    }
    blackoutTween.Stop();
    FGeoSprite* sprite = blackout.get();
    blackoutTween = TweenManager::Instance().To(
        fadeDuration, TweenConfig()
                          .SetTarget(life.Watch(), this)
                          .FloatProp([sprite] { return static_cast<float>(sprite->alpha()); },
                                     [sprite](float v) { sprite->SetAlpha(static_cast<int>(v)); }, 0.0f)
                          .SetEaseType(EaseType::QuadOut)
                          .OnComplete([this] { HideBlackout(); }));
}

void PostFx::HideBlackout() {
    SetBlackout(false);
}

void PostFx::FitToScreen(int width, int height) {
    const float scale = Corvane::displayScale > 0.0f ? Corvane::displayScale : 1.0f;
    // The generated shapes and the flash are the unit square, two points across.
    const float sx = (static_cast<float>(width) + 2.0f) / (scale * 2.0f);
    const float sy = (static_cast<float>(height) + 2.0f) / (scale * 2.0f);
    for (FGeoSprite* sprite : {vignette.get(), tint.get(), flash.get()}) {
        if (sprite) {
            sprite->SetScaleX(sx);
            sprite->SetScaleY(sy);
        }
    }
}

void PostFx::HandleResolutionChanged(int width, int height) {
    lastWidth = width;
    lastHeight = height;
    FitToScreen(width, height);
}

void PostFx::HandleThemeChanged(bool isDark, bool tween) {
    if (!tint) {
        return;
    }
    // The first theme is applied at once, even if a tween is asked for, as there is no earlier
    // theme to fade from.
    const bool useTween = tween && themeApplied;
    themeApplied = true;
    blur->HandleThemeChanged(isDark, useTween);
    const int target = isDark ? 0 : 255;
    // The target is remembered rather than the sprite's present alpha, so repeating a theme in
    // mid-fade lets the fade go on. The initial -1 matches neither target, so the first call gets
    // through.
    if (tintAlpha == target) {
        return;
    }
    tintAlpha = target;
    tintTween.Stop();
    if (!useTween) {
        tint->SetAlpha(target);
        Place(tint.get());
        return;
    }
    FGeoSprite* sprite = tint.get();
    if (isVisible && overlay && !sprite->container()) {
        overlay->AddChild(sprite);
    }
    tintTween = TweenManager::Instance().To(Constants::THEME_TWEEN_DURATION,
                                            TweenConfig()
                                                .SetTarget(life.Watch(), this)
                                                .FloatProp([sprite] { return static_cast<float>(sprite->alpha()); },
                                                           [this, sprite](float v) {
                                                               // Placed at each step, so that a fade to 0 takes the
                                                               // sprite off the stage and a change of visibility
                                                               // during the fade is respected.
                                                               sprite->SetAlpha(static_cast<int>(std::lround(v)));
                                                               Place(sprite);
                                                           },
                                                           static_cast<float>(target))
                                                .SetEaseType(Constants::THEME_TWEEN_EASE_TYPE));
}

// Covers the vignette and the tint; the flash and the blackout show regardless.
void PostFx::SetIsVisible(bool value) {
    if (value == isVisible) {
        return;
    }
    isVisible = value;
    Place(vignette.get());
    Place(tint.get());
}

void PostFx::Place(FGeoSprite* sprite) {
    if (!sprite || !overlay) {
        return;
    }
    // Shown while the effects are visible and the sprite is not clear: a clear sprite over the whole screen
    // would cost a full-screen draw for nothing.
    const bool shown = isVisible && sprite->alpha() > 0;
    // Checking the container first means repeated calls change nothing once the sprite is where it
    // belongs.
    if (shown && !sprite->container()) {
        overlay->AddChild(sprite);
    } else if (!shown && sprite->container()) {
        sprite->RemoveFromContainer();
    }
}
