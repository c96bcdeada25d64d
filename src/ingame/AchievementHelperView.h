#pragma once
// How the HUD draws the game's achievement helper: the breach message as a bubble with the achievement icon in the
// city's message layer (anchored at a station when the helper names one, forcing the upgrade panel up when it
// points at a line's button), the clock's speed buttons muted while it stands, and the challenge button's colour.
// The HUD makes one and gives it to its game's helper for as long as the HUD lives. Main thread only.

#include "math/CardinalDirection.h"
#include "simulation/AchievementHelperSystem.h"

#include <memory>
#include <vector>

class AnchoredMessage;
class HudScreen;
class Icon;

class AchievementHelperView final : public IAchievementHelperView {
public:
    static constexpr float CapRadius = 36.0f;

    explicit AchievementHelperView(HudScreen& hud);
    ~AchievementHelperView() override;
    AchievementHelperView(const AchievementHelperView&) = delete;
    AchievementHelperView& operator=(const AchievementHelperView&) = delete;

    // From the point (city-layer units) towards the screen's centre, never straight up or down.
    CardinalDirection OptimalMessageDirection(Vector2 position) const;
    // The bubble being shown or waiting to show; null for none.
    const AnchoredMessage* Message() const { return message.get(); }
    void HandleThemeChanged();

    void SetClockButtonsMuted(bool muted) override;
    void HandleBreachStateChanged(BreachState state) override;
    bool LineButtonNewAssetPosition(int lineIndex, Vector2& position) const override;
    void CreateMessage(StringId text, Vector2 position, bool isHollow, int lineButton,
                       IMessageAnchor* anchor) override;
    void ShowMessage(Vector2 position, bool isOnHud) override;
    void PulseMessage() override;
    void HideMessage(float duration, bool releaseAfter) override;
    void UpdateMessage() override;
    void ReleaseMessage() override;
    bool IsEditing() const override { return false; } // the game itself tells

private:
    void ReleasePanel();
    void DropLeaving();

    HudScreen& hud;
    std::unique_ptr<AnchoredMessage> message;
    std::unique_ptr<Icon> icon;
    bool forcedPanelUp = false;
    // Bubbles on their way out: each leaves its container when its hide ends, and goes then.
    struct Leaving {
        std::unique_ptr<AnchoredMessage> message;
        std::unique_ptr<Icon> icon; // the bubble's child
    };
    std::vector<Leaving> leaving;
};
