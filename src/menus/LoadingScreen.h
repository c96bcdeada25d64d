#pragma once
// The first screen of the front end: the loading artwork over the live menu city, and two passengers who arrive
// on the menu clock's pulses. Then it moves on by itself to the home screen, or, for a player who has never
// played the tutorial, shows a large play arrow that bounces on every third pulse and starts the tutorial. It
// stands to the left of the home screen at the same scale and turn.

#include "content/CircadianColor.h"
#include "engine/TweenHandle.h"
#include "engine/Vector2.h"
#include "menus/MenuScreen.h"
#include "simulation/PeepSpawn.h"

#include <array>
#include <memory>
#include <optional>

class FGeoSprite;
class FSprite;
class IconButton;
class Panel;
class Peep;
class PeepBatchSprite;
class PeepContainer;

class LoadingScreen : public MenuScreen {
public:
    static constexpr float MinTutorialDuration = 0.4f;   // seconds after the second passenger
    static constexpr float MinTransitionDuration = 0.6f; // seconds after the second passenger
    static constexpr float MaxDuration = 4.0f;
    static constexpr float SyncSpinnerPeriod = 4.0f;
    static constexpr float ArrowSize = 120.0f;
    static constexpr float ArrowPosition = -140.0f;
    static float SyncIndicatorSize();

    LoadingScreen(Menu& menu, Vector2 homePosition, float homeScale, float homeRotation);
    ~LoadingScreen() override;

    // The menu theme's station outline colour: the artwork's and the arrow's.
    CircadianColor Color() const;

    void Release() override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleThemeChanged(const Theme* newTheme) override;
    void Update(const TimeInterval& time) override;
    void OnPlay();

    float TotalTime() const { return totalTime; }
    IconButton* PlayButton() const { return playButton; }
    int ArrivedCount() const;
    const Peep* ArrivedPeep(int index) const { return peeps[static_cast<std::size_t>(index)]; }
    bool HasSpawns() const { return spawnsMade; }
    int LastButtonPulse() const { return lastButtonPulse; }
    float ButtonPulseTime() const { return buttonPulseTime; }
    const FSprite* LoadingSprite() const { return loadingSprite.get(); }
    const FGeoSprite* SyncingSpinner() const { return syncingSpinner.get(); }

private:
    void UpdatePassengers(const TimeInterval& time);
    void BuildPlayArrow();
    void UpdatePlayArrow(const TimeInterval& time);
    void RecolourPassengers(const Theme* newTheme);

    std::unique_ptr<FSprite> loadingSprite;
    std::unique_ptr<PeepContainer> peepContainer;
    std::unique_ptr<PeepBatchSprite> peepSprite;
    std::array<std::optional<PeepSpawn>, 2> peepSpawns;
    std::array<Peep*, 2> peeps{}; // owned by the container, in arrival order
    bool spawnsMade = false;
    Vector2 peepPosition;
    Vector2 peepSpacing;
    float peepScale = 1.0f;
    float totalTime = 0.0f;
    std::unique_ptr<Panel> playPanel;
    IconButton* playButton = nullptr; // owned by playPanel
    int lastButtonPulse = -1;
    float buttonPulseTime = -1.0f;
    TweenHandle bounceTween;
    float platformSyncTimer = 0.0f;
    std::unique_ptr<FGeoSprite> syncingSpinner;
    bool released = false;
};
