#pragma once
// A station's overcrowding countdown on the map: a dark pie filling clockwise from 12 o'clock as the timer runs,
// darkening from 30 % to 90 % opacity. When the timer runs back the solid pie fades out over up to 1.33 s and a
// ring shows the remaining share instead; it fades back in when the timer runs up again.
//
// It is one instanced unit disc of its own (TotalSegments() fan segments, segment 0 from 12 o'clock) drawn by
// the "StationTimer" shader, which fills the segments up to "_CurrentSegment" (completion x segments), the last
// one partly, with the centre inside "_OuterRadius" at the centre's alpha and the ring outside it at the timer's
// ("_Alpha"), the rim rounded by the "timer" texture. A completion change only sets those values and trims the
// disc's triangle list to the segments reached: no geometry is made while it runs. The fades advance with
// Advance (the caller's frame time).

#include "cityview/TimerCountdown.h"
#include "engine/Color.h"
#include "engine/GraphicsDevice.h"
#include "engine/Vector2.h"
#include "framework/FContainer.h"

#include <memory>
#include <vector>

class FGeo;
class FInstancedGeoSprite;
class FShader;
class Theme;

class TimerSpriteBatched : public FContainer {
public:
    using TimerDirection = TimerCountdown::TimerDirection;
    static constexpr float SPRITE_FADE_TIME = TimerCountdown::SPRITE_FADE_TIME;
    static constexpr float CENTRE_DIAMETER = 0.8f;
    static constexpr const char* TextureName = "timer";
    static constexpr int TextureSize = 128;

    TimerSpriteBatched(Vector2 position, float radius, int partitionId, int layer);
    ~TimerSpriteBatched() override;

    static int GetAlpha(float completion) { return TimerCountdown::GetAlpha(completion); }
    int GetAlpha() const { return GetAlpha(Completion()); }

    float Completion() const { return countdown.Completion(); }
    // Running back fades the pie out, running up again fades it in; from 0 the pie starts solid.
    void SetCompletion(float value);
    // Solid pie at `value`, no fade.
    void ForceCompletion(float value);
    float CentreSpriteAlpha() const { return countdown.CentreAlpha(); }
    void SetCentreSpriteAlpha(float value);
    // Towards `targetAlpha` at 1 / SPRITE_FADE_TIME a second.
    void FadeCentreSprite(float targetAlpha);
    bool IsFading() const { return fadeTarget >= 0.0f; }
    TimerDirection Direction() const { return countdown.Direction(); }
    // The filled part's radius relative to the disc: 0.8, shrinking to 0.75 as the pie fades out.
    float OuterRadius() const;
    float Radius() const { return radius; }

    void Advance(float dt);
    // Only while on a stage: the shader's values and the triangles of the segments reached.
    void UpdateGeo();
    // Gives the disc's mesh its texture coordinates and applies the current completion.
    void HandleAddedToStage() override;
    void HandleThemeChanged(const Theme* theme);

    int TotalSegments() const { return totalSegments; }
    // Triangles the disc draws now (one a segment reached, the partial one included).
    int DrawnTriangles() const { return drawnTriangles; }
    const FInstancedGeoSprite& Sprite() const { return *timerSprite; }
    // The "timer" texture of the framework's atlas manager: made on first use (an alpha disc with a soft rim,
    // TextureSize texels a side), 0 without an atlas manager.
    static GfxHandle Texture(IGraphicsDevice& device);

private:
    float radius;
    TimerCountdown countdown;
    float fadeTarget = -1.0f; // below 0: no fade
    Color32 color{54, 50, 55, 255};
    std::shared_ptr<FGeo> disc;
    std::unique_ptr<FInstancedGeoSprite> timerSprite;
    FShader* fshader = nullptr;
    std::vector<std::int32_t> indices; // the disc's triangles, three indices a segment
    int totalSegments = 0;
    int drawnTriangles = -1; // what the mesh holds; -1 before the first trim
    GfxHandle texture = 0;
    int segmentParam = -1;
    int segmentsParam = -1;
    int radiusParam = -1;
    int alphaParam = -1;
};
