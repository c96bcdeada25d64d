#pragma once
// The round button beside the HUD's back button that opens the achievement challenge being played. Its colour says
// whether the challenge is being kept (green), paused in breach (yellow), abandoned (red) or not judged (blue), in
// the colour-blind palette when the profile asks for it. An inactive button has radius 0 and cannot be seen.

#include "simulation/AchievementHelperSystem.h"
#include "ui/CircleButton.h"

#include <memory>

class Icon;

class ChallengeModeButton : public CircleButton {
public:
    static constexpr float RADIUS = 19.0f;
    static constexpr float OVER_RADIUS = 21.0f;
    static constexpr float BACK_BUTTON_OFFSET = 23.0f;
    // Device value; this edition always takes the mobile one.
    static float ChallengeModeButtonScale();
    // The colour of `state` for `theme`, in the colour-blind palette when `colorblind`.
    static Color32 StateColor(BreachState state, bool colorblind, const Theme* theme);

    ChallengeModeButton(const Theme* theme, ButtonContext* context);
    ~ChallengeModeButton() override;

    void UpdateAchievementState(BreachState state);
    BreachState CurrentBreachState() const { return currentBreachState; }

    void HandleThemeChanged(const Theme* newTheme) override;
    bool IsHighPriority() const override { return true; }
    void UpdateRadius() override;
    std::string ToString() const override { return "[ChallengeModeButton]"; }

private:
    void UpdateColor(bool tween);

    std::unique_ptr<Icon> challengeIcon;
    BreachState currentBreachState = BreachState::NotInBreach;
};
