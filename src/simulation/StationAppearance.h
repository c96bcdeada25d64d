#pragma once
// What a station looks like on the city's layers: its two-colour shape, the opening preview, its waiting
// passengers (one batch of textured quads for the whole queue), the countdown ring, the warning discs, the
// line-colour highlight and the line pulse. It is made beside a station of a city whose scene exists and owned by
// it; each frame Update reads the station's plain drawing state (on its layer or not, scales, timer, warning,
// highlight, the passengers' places, scales, rotations and alphas) and moves, recolours or swaps only what
// changed. Drawing never changes the simulation: the one value written back is the station's warning scale, which
// only its drawn size reads. Steady frames allocate nothing.

#include "content/StationType.h"
#include "engine/Color.h"
#include "framework/FContainer.h"
#include "simulation/PeepBatchSprite.h"

#include <memory>
#include <vector>

class FInstancedGeoSprite;
class FStationSprite;
class PulseWidget;
class Station;
class StationHighlight;
class StationPulse;
class StationWarning;
class Theme;
class TimerSpriteBatched;

class StationAppearance {
public:
    // Slots of a queue's batch: the first places of an unlimited queue; later ones are faded out anyway.
    static constexpr int UnlimitedPeepSlots = 19;

    explicit StationAppearance(Station& station);
    ~StationAppearance();
    StationAppearance(const StationAppearance&) = delete;
    StationAppearance& operator=(const StationAppearance&) = delete;

    // `dt`: the frame's unpaused, scaled seconds (animations finish while the game is paused). A change of the
    // theme's colours (night coming on) is picked up here too.
    void Update(float dt);
    void HandleThemeChanged();
    // A one-shot alert ring at the station after `delay` seconds (Station::DoAlert).
    void DoAlert(float delay);
    // The game-over burst: a black disc of 45 / zoom swelling to four times that and fading out over 2 s.
    void DoExplosion();
    static constexpr float ScaleInDuration = 0.65f;
    static constexpr float ScaleOutDuration = 0.45f;
    // The drawn scale factor `t` seconds into a station's scale-in, and of a replaced shape's scale-out.
    static float ScaleInAt(float t);
    static float ScaleOutAt(float t);
    static constexpr float ExplosionScale = 45.0f;
    static constexpr int ExplosionAlpha = 200;
    static constexpr float ExplosionDuration = 2.0f;
    // The burst's scale factor (of its first scale) and alpha `t` seconds in.
    static float ExplosionGrowthAt(float t);
    static int ExplosionAlphaAt(float t);
    // Everything leaves the layers.
    void Release();

    // Inspection.
    const FContainer& GeoContainer() const { return geoContainer; }
    const FStationSprite* StationSprite() const { return stationSprite.get(); }
    // The shape a tweened change of type replaced, while it scales out.
    const FStationSprite* LeavingSprite() const { return leavingSprite.get(); }
    const PeepBatchSprite& PeepNode() const { return *peepNode; }
    const TimerSpriteBatched* Timer() const { return timer.get(); }
    const StationWarning* Warning() const { return warning.get(); }
    const StationHighlight* Highlight() const { return highlight.get(); }
    const StationPulse* Pulse() const { return pulse.get(); }
    int DrawnPeepCount() const { return drawnPeeps; }
    // Alert rings still pulsing.
    int AlertRingCount() const { return static_cast<int>(alerts.size()); }
    const PulseWidget* AlertRing(int i) const { return alerts.at(static_cast<std::size_t>(i)).get(); }
    // The burst while it plays; null otherwise.
    const FInstancedGeoSprite* Explosion() const { return explosionTime >= 0.0f ? explosion.get() : nullptr; }

private:
    // `keepLeaving`: the shown shape stays in the container as the leaving one.
    void BuildStationSprite(bool keepLeaving = false);
    void UpdateScaling(float dt);
    void ApplyColors();
    void UpdateLayers();
    void UpdatePeeps();
    void UpdateTimer(float dt);
    void UpdateWarning(float dt);
    void UpdateHighlight();
    void UpdateEffects(float dt);
    const Theme* GetTheme() const;

    Station& station;
    StationType shownType = StationType::NONE;
    bool shownDimmed = false;
    Color32 shownOutline{0, 0, 0, 0}; // the theme's station colours as last applied
    Color32 shownInner{0, 0, 0, 0};
    FContainer geoContainer;
    FContainer previewContainer;
    std::unique_ptr<FStationSprite> stationSprite;
    std::unique_ptr<FStationSprite> leavingSprite; // in geoContainer while it scales out
    float leavingTime = 0.0f;
    int seenTweenIn = 0;
    float scaleInTime = -1.0f; // into the scale-in; -1 while none plays
    std::unique_ptr<FInstancedGeoSprite> previewSprite;
    std::unique_ptr<PeepBatchSprite> peepNode;
    std::unique_ptr<TimerSpriteBatched> timer;
    std::unique_ptr<StationWarning> warning;
    std::unique_ptr<StationHighlight> highlight;
    std::unique_ptr<StationHighlight> leavingHighlight; // scaling out
    std::unique_ptr<StationPulse> pulse;
    std::vector<std::unique_ptr<PulseWidget>> alerts; // in the station-warning layer until each has pulsed
    std::unique_ptr<FInstancedGeoSprite> explosion;
    float explosionTime = -1.0f; // into the burst; -1 while none plays
    float explosionStartScale = 0.0f;
    int seenPulseSerial = 0;
    int seenWarningPulses = 0;
    int drawnPeeps = 0;
};
