#pragma once
// A ring of buttons around a point of the screen: opening pops the options out one after another onto a
// circle while a background ring sweeps around behind them; closing folds them into the centre and shrinks the
// ring away. The first option sits straight above the centre, the others clockwise. The ring is rebuilt at
// every change of its swept length. Owns its options and ring. Main thread only.

#include "content/CircadianColor.h"
#include "ui/Element.h"

#include <memory>
#include <vector>

class FGeo;
class FGeoSprite;
class RadialOption;

namespace UI {
class Button;
}

class RadialPanel : public Element {
public:
    static constexpr float TWEEN_IN_DURATION = 0.3f;
    static constexpr float TwoPi = 6.2831855f;
    static constexpr float StartAngle = 1.8849558f; // the ring's sweep starts at 108 degrees

    // `backgroundColor` null: white.
    RadialPanel(float radius, float contentRadius, const CircadianColor* backgroundColor);
    ~RadialPanel() override;

    // The button takes the high touch priority; `scale` is the size it pops out to.
    void AddOption(std::unique_ptr<UI::Button> contents, float scale);
    int Count() const { return static_cast<int>(options.size()); }
    // Out of range is an assertion and gives the first (or throws on an empty panel).
    UI::Button& operator[](int index) const;
    RadialOption& Option(int index) const;

    void Show(float delay);
    void Hide();
    // A close animation still running ends at once (the ring goes, the panel is closed); nothing otherwise.
    void FinishHiding();

    bool IsOpen() const { return isOpen; }
    void SetIsOpen(bool value) { isOpen = value; }
    bool IsHiding() const { return isHiding; }
    void SetIsHiding(bool value) { isHiding = value; }
    float Radius() const { return radius; }
    void SetRadius(float value);
    float ContentRadius() const { return contentRadius; }
    float BackgroundLength() const { return backgroundLength; }
    void SetBackgroundLength(float value);
    const FGeoSprite* Background() const { return background.get(); }

    // The ring's triangles: from `startDegree` (radians) clockwise over `length`, with its fringes.
    static std::shared_ptr<FGeo> CreateCircleGeometry(float outerRadius, float innerRadius, float length,
                                                      float startDegree);

private:
    void UpdatePositions();
    void BuildBackground();
    void ScheduleMenuEvent(bool in) const;

    CircadianColor backgroundColor;
    std::vector<std::unique_ptr<RadialOption>> options;
    std::unique_ptr<FGeoSprite> background;
    bool isHiding = false;
    bool isOpen = false;
    float radius;
    float contentRadius;
    float backgroundLength = 0.0f;
};
