/*
 * Keeps a help screen's panel and layer in step with the screen: the layer goes onto the current
 * scene's city stage when the screen shows and comes off when it hides or is released. The panel
 * is made on the first showing that can get the help game; until then the update, theme, resize
 * and transition calls do nothing.
 */
#include "ingame/HelpPanelHolder.h"

#include "cityview/CityLayer.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "ingame/FAQInfoPanel.h"
#include "ui/Frame.h"

HelpPanelHolder::HelpPanelHolder(Vector2 position) : cityPosition(position), layer(std::make_unique<GameLayer>()) {}

HelpPanelHolder::~HelpPanelHolder() = default;

bool HelpPanelHolder::EnsurePanel(const Theme* theme, UI::Frame& frame) {
    if (panel) {
        return true;
    }
    // A failed EnsureHelpGame leaves the panel null, so the next showing tries again; only
    // `released` makes the refusal final.
    if (released || !FAQInfoPanel::EnsureHelpGame()) {
        return false;
    }
    panel = std::make_unique<FAQInfoPanel>(theme, *layer, cityPosition);
    frame.AddPanel(*panel, FAQInfoPanel::INFO_PANEL_POSITION());
    return true;
}

void HelpPanelHolder::HandleVisibility(bool visible, const Theme* theme, UI::Frame& frame) {
    if (!visible) {
        layer->Release(false);
        return;
    }
    if (EnsurePanel(theme, frame)) {
        panel->ShowCity();
    }
    if (Scene* scene = Scene::Current()) {
        scene->CityStage().AddChild(layer.get());
    }
}

void HelpPanelHolder::Update(const TimeInterval& time) {
    if (panel) {
        panel->Update(time);
    }
}

void HelpPanelHolder::HandleThemeChanged(const Theme* theme) {
    if (panel) {
        panel->HandleThemeChanged(theme);
    }
}

void HelpPanelHolder::HandleScreenResized() {
    if (panel) {
        panel->HandleScreenResized();
    }
}

void HelpPanelHolder::HandleTransitionOut() {
    if (panel) {
        panel->HandleTransitionOut();
    }
}

void HelpPanelHolder::Release(UI::Frame& frame, bool visible) {
    if (released) {
        return;
    }
    released = true;
    if (panel) {
        if (visible && FAQInfoPanel::IsFAQCityTouchEnabled()) {
            FAQInfoPanel::SetFAQCityTouchEnabled(false, nullptr);
        }
        frame.RemovePanel(*panel, false);
    }
    layer->Release(false);
}
