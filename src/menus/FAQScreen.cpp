/*
 * Passes the screen's transitions, visibility, theme changes and frame updates on to `help`, which
 * holds the panel and makes it when first needed. Entering turns the help city's touches on and
 * leaving turns them off.
 */
#include "menus/FAQScreen.h"

#include "ingame/FAQInfoPanel.h"
#include "ingame/FAQTip.h"
#include "save/Profile.h"

FAQScreen::FAQScreen(Menu& menu) : MenuScreen(menu) {
    SetBackOption(MenuOption::Options, CardinalDirection::SOUTHWEST, KeyCode::Escape);
    SetScale(FAQ_SCALE);
    SetPosition(FAQ_MAP_POSITION);
}

FAQScreen::~FAQScreen() {
    // Release may already have run by now; its `released` flag makes this second call harmless.
    Release();
}

void FAQScreen::Release() {
    if (released) {
        return;
    }
    released = true;
    // The holder is handed this screen's frame, so it goes before the base class releases the
    // screen.
    help.Release(GetFrame(), IsVisible());
    MenuScreen::Release();
}

void FAQScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    MenuScreen::HandleTransitionIn(previousScreen);
    // Without a panel the tip stays required and the touches stay off.
    if (!help.EnsurePanel(theme, GetFrame())) {
        return;
    }
    Profile::Instance().SetTipRequired(FAQTip::Type, false);
    help.Panel()->ResetFAQ();
    FAQInfoPanel::SetFAQCityTouchEnabled(true, nullptr);
}

void FAQScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    MenuScreen::HandleTransitionOut(nextScreen);
    help.HandleTransitionOut();
    FAQInfoPanel::SetFAQCityTouchEnabled(false, nullptr);
}

void FAQScreen::OnChangeVisibility(bool visible) {
    MenuScreen::OnChangeVisibility(visible);
    help.HandleVisibility(visible, theme, GetFrame());
}

void FAQScreen::Update(const TimeInterval& time) {
    if (IsVisible()) {
        help.Update(time);
    }
}

void FAQScreen::HandleThemeChanged(const Theme* newTheme) {
    MenuScreen::HandleThemeChanged(newTheme);
    help.HandleThemeChanged(newTheme);
}
