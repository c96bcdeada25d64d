#pragma once
// The screen effects of the application, made once at start-up: a vignette and a colour tint over the whole
// screen, a white flash, a black blackout, and the blur with its levels adjustment behind menus (BlurEffect).
//
// The blur is the framework's post effect while its strength is above 0: camera 0 then draws the scene into the
// scene texture, and the post-effect renderer, just before camera 1 draws the overlay, runs the blur from that
// texture onto the screen (three-tap passes in two small textures kept for the size). A device without the blur
// shader, a machine found unable to run it (the device-local "FxSupport" record), or the "noBlur" option gets
// the levels overlay alone, drawn over the screen; the reason is logged once, when the blur is made. The first
// use of the blur on a device with no record marks it "Testing" so that a run that dies in the test leaves the
// mark behind, and the next start reads it as unsupported.
//
// The vignette and the tint are grids of vertex-shaded geometry generated here (darker towards the edges; a
// warm wash towards the top), and the blur's mask a small texture generated here, so that nothing opaque needs
// to ship. Themes reach these classes as "is it dark", since the themes live above the framework.
//
// Main thread only.

#include "engine/GraphicsDevice.h"
#include "engine/LifeToken.h"
#include "engine/TweenHandle.h"
#include "framework/Corvane.h"

#include <functional>
#include <memory>

class FGeo;
class FGeoSprite;
class FStage;
class Scene;

// The device's standing with the blur, as the profile keeps it (same values).
enum class BlurSupport : int { Unknown = 0, Testing = 1, Unsupported = 2, Supported = 3 };

// What the effects ask of the application: the switches of the command line and the device-local record.
struct PostFxOptions {
    bool noBlur = false;     // "-noblur"
    bool noVignette = false; // "-novignette"
    bool noTint = false;     // "-notint"
    // The record; none installed reads Unknown and drops the writes.
    std::function<BlurSupport()> getSupport;
    std::function<void(BlurSupport)> setSupport; // saved at once
};

// Runs the framework's post effect just before camera 1 draws: effect.Render(srcTexture, screen).
class FPostEffectRenderer {
public:
    FPostEffectRenderer() = default;
    ~FPostEffectRenderer();
    FPostEffectRenderer(const FPostEffectRenderer&) = delete;
    FPostEffectRenderer& operator=(const FPostEffectRenderer&) = delete;

    class Effect {
    public:
        virtual ~Effect() = default;
        virtual void Render(GfxHandle source, GfxHandle destination) = 0;
    };

    void Attach(std::shared_ptr<IGraphicsDevice> device);
    GfxHandle srcTexture() const { return source; }
    void SetSrcTexture(GfxHandle value) { source = value; }
    Effect* effect() const { return current; }
    void SetEffect(Effect* value) { current = value; }

private:
    std::shared_ptr<IGraphicsDevice> device;
    GfxHandle source = 0;
    Effect* current = nullptr; // owned by the post effects
};

class BlurEffect : public FPostEffect,
                   public FPostEffectRenderer::Effect,
                   public std::enable_shared_from_this<BlurEffect> {
public:
    enum class Technique : int { BlurAndLevels = 0, Levels = 1 };

    static constexpr float DayLevelsRange = 0.4f;
    static constexpr float DayLevelsOffset = 0.6f;
    static constexpr float NightLevelsRange = 0.5f;
    static constexpr float NightLevelsOffset = 0.0f;
    static constexpr int TargetSide = 256; // the blur's longer side, in texels
    static constexpr float TapOffset = 1.2857143f;

    // Over the framework's device, installed as its post effect through `renderer` while the strength is above 0.
    BlurEffect(const PostFxOptions& options, FPostEffectRenderer& renderer);
    ~BlurEffect() override;
    BlurEffect(const BlurEffect&) = delete;
    BlurEffect& operator=(const BlurEffect&) = delete;

    bool UsesRenderTarget() const override { return technique == Technique::BlurAndLevels; }
    Technique GetTechnique() const { return technique; }
    int TapCount() const { return tapCount; }

    float Strength() const { return strength; }
    void SetStrength(float value);
    float MaskStrength() const { return maskStrength; }
    void SetMaskStrength(float value) { maskStrength = value; }
    float LevelsStrength() const { return levelsStrength; }
    void SetLevelsStrength(float value) { levelsStrength = value; }
    float LevelsThemeParameter() const { return levelsThemeParameter; }
    void SetLevelsThemeParameter(float value) { levelsThemeParameter = value; }
    float LevelsRange() const;
    float LevelsOffset() const;
    // The size of the last blur, (0, 0) before the first.
    Vector2 BlurSize() const { return blurSize; }

    void Render(GfxHandle source, GfxHandle destination) override;
    void RenderFallback();
    void HandleThemeChanged(bool isDark, bool tween);

    // The engine objects, for tests.
    GfxHandle BlurMaterial() const { return blurMaterial; }
    GfxHandle LevelsMaterial() const { return levelsMaterial; }
    GfxHandle MaskTexture() const { return maskTexture; }

    // The blur's size for a screen: the longer side 256, the other in proportion (truncated).
    static Vector2 TargetSize(int width, int height);

private:
    // Null unless made by std::make_shared (the framework holds its post effect shared).
    std::shared_ptr<BlurEffect> SharedSelf() { return weak_from_this().lock(); }
    bool EnsureTemporaries(int width, int height);
    void ReleaseTemporaries();

    PostFxOptions options;
    FPostEffectRenderer& renderer;
    std::shared_ptr<IGraphicsDevice> device;
    Technique technique = Technique::Levels;
    int tapCount = 0;
    float strength = 0.0f;
    float maskStrength = 0.0f;
    float levelsStrength = 1.0f;
    float levelsThemeParameter = 0.0f;
    Vector2 blurSize{0.0f, 0.0f};
    GfxHandle maskTexture = 0;
    GfxHandle blurMaterial = 0;
    GfxHandle copyMaterial = 0;
    GfxHandle levelsMaterial = 0;
    GfxHandle ping = 0;
    GfxHandle pong = 0;
    int temporaryWidth = 0;
    int temporaryHeight = 0;
    TweenHandle levelsTween;
    LifeToken life;
    // Property ids.
    int originalId = -1, maskId = -1, offsetXId = -1, offsetYId = -1, strengthId = -1, maskWeightId = -1, rangeId = -1,
        offsetId = -1, maskStrengthId = -1, levelsColorId = -1;
};

class PostFx {
public:
    enum class MaskState : int { ENABLE = 0, DISABLE = 1, RETAIN = 2 };

    static constexpr float FlashDelay = 0.25f;    // seconds
    static constexpr float FlashDuration = 2.0f;  // seconds
    static constexpr float MaskTweenShare = 0.3f; // of a blur tween's duration

    // In the current scene's overlay stage, over the framework's device; without a framework and scene only the
    // blackout flag and the sizes are kept.
    explicit PostFx(PostFxOptions options = {});
    ~PostFx();
    PostFx(const PostFx&) = delete;
    PostFx& operator=(const PostFx&) = delete;

    float VignetteStrength() const { return vignette ? vignetteStrength : 0.0f; }
    void SetVignetteStrength(float value);
    void ConfigureVignette(float strength, float tweenDuration, float delay);
    void ConfigureBlur(float strength, MaskState maskState, float levelsStrength, float tweenDuration, float delay);
    void SetBlurMaskStrength(float value);
    void DoFlash();
    bool Blackout() const;
    void SetBlackout(bool value);
    void FadeOutBlackout(float fadeDuration);
    // In pixels.
    void HandleResolutionChanged(int width, int height);
    void HandleThemeChanged(bool isDark, bool tween);
    bool IsVisible() const { return isVisible; }
    void SetIsVisible(bool value);
    void HideFlash();
    void HideBlackout();

    int LastWidth() const { return lastWidth; }
    int LastHeight() const { return lastHeight; }
    BlurEffect* Blur() const { return blur.get(); }
    const FGeoSprite* VignetteSprite() const { return vignette.get(); }
    const FGeoSprite* TintSprite() const { return tint.get(); }
    const FGeoSprite* FlashSprite() const { return flash.get(); }
    const FGeoSprite* BlackoutSprite() const { return blackout.get(); }
    int TintAlpha() const { return tintAlpha; }

    // The generated screen-covering shapes (unit square -1 .. 1): black, darker towards the edges; and the tint's
    // wash, strongest at the top.
    static std::shared_ptr<FGeo> BuildVignetteGeo();
    static std::shared_ptr<FGeo> BuildTintGeo();
    // Added at most (at the top of the screen): faint, so that a light theme keeps its own colour.
    static constexpr Color32 TintColor{16, 10, 3, 255};

private:
    void FitToScreen(int width, int height);
    void Place(FGeoSprite* sprite);

    bool isVisible = true;
    int tintAlpha = -1;
    float vignetteStrength = -1.0f;
    int lastWidth = 0;
    int lastHeight = 0;
    bool themeApplied = false;
    bool blackoutWithoutScene = false; // the flag, when there is no sprite to show it
    FStage* overlay = nullptr;
    FPostEffectRenderer postEffectRenderer;
    std::shared_ptr<BlurEffect> blur;
    std::unique_ptr<FGeoSprite> vignette;
    std::unique_ptr<FGeoSprite> tint;
    std::unique_ptr<FGeoSprite> flash;
    std::unique_ptr<FGeoSprite> blackout;
    TweenHandle blurTweens[2]; // strength and levels; mask
    TweenHandle vignetteTween;
    TweenHandle tintTween;
    TweenHandle flashTween;
    TweenHandle blackoutTween;
    LifeToken life;
};
