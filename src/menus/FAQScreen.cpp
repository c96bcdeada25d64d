#include "menus/FAQScreen.h"

#include "cityview/CityLayer.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "ingame/FAQInfoPanel.h"
#include "ingame/FAQTip.h"
#include "save/Profile.h"

FAQScreen::FAQScreen(Menu& menu) : MenuScreen(menu), layer(std::make_unique<GameLayer>()) {
    SetBackOption(MenuOption::Options, CardinalDirection::SOUTHWEST, KeyCode::Escape);
    SetScale(FAQ_SCALE);
    SetPosition(FAQ_MAP_POSITION);
}

FAQScreen::~FAQScreen() {
    Release();
}

void FAQScreen::Release() {
    if (released) {
        return;
    }
    released = true;
    if (infoPanel) {
        if (IsVisible()) {
            FAQInfoPanel::SetFAQCityTouchEnabled(false, nullptr);
        }
        GetFrame().RemovePanel(*infoPanel, false);
    }
    layer->Release(false);
    MenuScreen::Release();
    infoPanel.reset();
}

bool FAQScreen::EnsurePanel() {
    if (infoPanel) {
        return true;
    }
    if (released || !FAQInfoPanel::EnsureHelpGame()) {
        return false;
    }
    infoPanel = std::make_unique<FAQInfoPanel>(theme, *layer, FAQ_MAP_POSITION);
    GetFrame().AddPanel(*infoPanel, FAQInfoPanel::INFO_PANEL_POSITION());
    return true;
}

void FAQScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    MenuScreen::HandleTransitionIn(previousScreen);
    if (!EnsurePanel()) {
        return;
    }
    Profile::Instance().SetTipRequired(FAQTip::Type, false);
    infoPanel->ResetFAQ();
    FAQInfoPanel::SetFAQCityTouchEnabled(true, nullptr);
}

void FAQScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    MenuScreen::HandleTransitionOut(nextScreen);
    if (infoPanel) {
        infoPanel->HandleTransitionOut();
    }
    FAQInfoPanel::SetFAQCityTouchEnabled(false, nullptr);
}

void FAQScreen::OnChangeVisibility(bool visible) {
    MenuScreen::OnChangeVisibility(visible);
    if (visible) {
        if (EnsurePanel()) {
            infoPanel->ShowCity();
        }
        if (Scene* scene = Scene::Current()) {
            scene->CityStage().AddChild(layer.get());
        }
    } else {
        layer->Release(false);
    }
}

void FAQScreen::Update(const TimeInterval& time) {
    if (IsVisible() && infoPanel) {
        infoPanel->Update(time);
    }
}

void FAQScreen::HandleThemeChanged(const Theme* newTheme) {
    MenuScreen::HandleThemeChanged(newTheme);
    if (infoPanel) {
        infoPanel->HandleThemeChanged(newTheme);
    }
}
