#pragma once
// What both help screens hold: the layer the help city is drawn in while the screen shows, and the help panel,
// made the first time the screen shows (and with the first panel the shared help city and game). Main thread only.

#include "engine/Vector2.h"

#include <memory>

class FAQInfoPanel;
class GameLayer;
class Theme;
class TimeInterval;
namespace UI {
class Frame;
}

class HelpPanelHolder {
public:
    // `cityPosition`: where the help city stands in the layer.
    explicit HelpPanelHolder(Vector2 cityPosition);
    ~HelpPanelHolder();
    HelpPanelHolder(const HelpPanelHolder&) = delete;
    HelpPanelHolder& operator=(const HelpPanelHolder&) = delete;

    // Makes the panel into `frame` the first time; false when the help city cannot be had or after Release.
    bool EnsurePanel(const Theme* theme, UI::Frame& frame);
    // Shown: the panel made, the help city handed to this layer and the layer on the city stage; hidden: the
    // layer off the stage at once.
    void HandleVisibility(bool visible, const Theme* theme, UI::Frame& frame);
    void Update(const TimeInterval& time);
    void HandleThemeChanged(const Theme* theme);
    void HandleTransitionOut();
    // The panel, when made, laid out again for the screen it now stands on.
    void HandleScreenResized();
    // Touches leave the help city when the screen still shows; the panel leaves `frame`.
    void Release(UI::Frame& frame, bool visible);

    FAQInfoPanel* Panel() const { return panel.get(); }
    GameLayer& Layer() const { return *layer; }

private:
    Vector2 cityPosition;
    std::unique_ptr<GameLayer> layer;
    std::unique_ptr<FAQInfoPanel> panel;
    bool released = false;
};
