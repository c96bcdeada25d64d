#pragma once
// One button of a radial menu: a container at its place on the ring that pops out to its scale when shown and
// folds into the menu's centre when hidden. The button's lock doubles as the shown flag (unlocked: shown), so a
// hidden option's button takes no touches. Owns its button. Main thread only.

#include "engine/Vector2.h"
#include "framework/FContainer.h"

#include <memory>

namespace UI {
class Button;
}

class RadialOption : public FContainer {
public:
    static constexpr float OPTION_TWEEN_IN_DURATION = 0.7f;
    static constexpr float OPTION_TWEEN_OUT_DURATION = 0.35f;
    static constexpr float OPTION_DEFAULT_SCALE = 50.0f;

    RadialOption(std::unique_ptr<UI::Button> contents, float scale);
    ~RadialOption() override;

    UI::Button& Button() const { return *contents; }
    bool IsShown() const;
    float DesiredScale() const { return desiredScale; }
    Vector2 Position() const { return assignedPosition; }
    void SetPosition(Vector2 value);

    void Show(float delay);
    void Hide(float delay);

private:
    float desiredScale;
    std::unique_ptr<UI::Button> contents;
    Vector2 assignedPosition;
};
