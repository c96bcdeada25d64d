#pragma once
// A disc in a line's colour that bursts out of a station when it is highlighted for the line (pulse in: from
// radius 1 to 8 x the default scale, alpha 155 to 0) or collapses onto it when the highlight goes (pulse out:
// from 10 x the default scale to 1, alpha 1 to 155), over 0.8 s. One sprite for its whole life; each pulse
// restarts it, and it leaves its container when the pulse ends. Advanced by Advance (the caller's frame time).

#include "engine/Color.h"
#include "engine/Vector2.h"

#include <memory>

class FContainer;
class FInstancedGeoSprite;

class StationPulse {
public:
    static constexpr float Duration = 0.8f;
    static constexpr int StartAlpha = 155;

    StationPulse();
    ~StationPulse();
    StationPulse(const StationPulse&) = delete;
    StationPulse& operator=(const StationPulse&) = delete;

    // Half the station size whatever the zoom: 36 x 0.5 / the city layer's scale.
    static float GetDefaultScale(float cityLayerScale);
    // Places the sprite at the station in the line's colour, in `layer` (the city's station-warning layer).
    void Configure(FContainer& layer, Vector2 position, Color32 lineColor);
    void PulseIn(FContainer& layer, Vector2 position, Color32 lineColor, float cityLayerScale);
    void PulseOut(FContainer& layer, Vector2 position, Color32 lineColor, float cityLayerScale);
    void Advance(float dt);
    void Release();

    bool IsPlaying() const { return phase != Phase::None; }
    float Scale() const;
    int Alpha() const;

private:
    enum class Phase { None, In, Out };
    void Start(Phase which, FContainer& layer, Vector2 position, Color32 lineColor, float cityLayerScale);
    void Apply();

    std::unique_ptr<FInstancedGeoSprite> sprite;
    Phase phase = Phase::None;
    float time = 0.0f;
    float defaultScale = 18.0f;
};
