/*
 * Shows the age-notice card when its menu screen is entered and hides it a while after the screen
 * is left. Leaving asks the script to close; the script adds a wait to the tween manager, and the
 * end of that wait hides the card. The card's tick takes the same way out as the back button. The
 * script points to a card owned by the screen, so the card has to outlive it.
 */
#include "china/AgeOfRightScreen.h"
#include "engine/TweenBase.h"
#include "engine/TweenManager.h"
#include "framework/text/FontDatabase.h"
#include "menus/AgeNoticeCard.h"
#include "menus/Menu.h"
#include "text/LocaleDatabase.h"
#include "ui/Panel.h"

namespace {

// One wait of a fixed length, then its completion handler.
class WaitTween : public TweenBase {
public:
    explicit WaitTween(float seconds) : remaining(seconds) {}

protected:
    // A negative result means the wait goes on; otherwise it is the part of `dt` left over. With
    // 0.25 s remaining and a step of 0.5 s it returns 0.25.
    float Step(float dt) override {
        remaining -= dt;
        return remaining > 0.0f ? -1.0f : -remaining;
    }

private:
    float remaining;
};

} // namespace

AgeOfRightScript* AgeOfRightScript::instance = nullptr;

AgeOfRightScript::AgeOfRightScript(AgeNoticeCard& target) : canvas(&target) {
    instance = this;
}

AgeOfRightScript::~AgeOfRightScript() {
    // A newer script may have taken the place since; only the current one may clear it.
    if (instance == this) {
        instance = nullptr;
    }
}

void AgeOfRightScript::CloseGameObject(float time) {
    Close(time);
}

void AgeOfRightScript::Close(float time) {
    auto wait = std::make_shared<WaitTween>(time);
    // Ties the wait to this script's life. The completion handler below holds a plain pointer to
    // the card, so a wait that outlasted both would reach a destroyed card.
    wait->SetTarget(life.Watch(), this);
    AgeNoticeCard* target = canvas;
    wait->SetOnComplete([target] { target->SetIsVisible(false); });
    TweenManager::Instance().Add(std::move(wait));
}

const Vector2 AgeOfRightScreen::ScreenPosition(0.0f, 500.0f);

std::unique_ptr<MenuScreen> AgeOfRightScreen::Create(Menu& menu, const MenuScreenPlace&) {
    return std::make_unique<AgeOfRightScreen>(menu);
}

AgeOfRightScreen::AgeOfRightScreen(Menu& menu) : MenuScreen(menu) {
    SetScale(ScreenScale);
    SetBackOption(MenuOption::Home, CardinalDirection::SOUTH, KeyCode::Escape);
    SetPosition(ScreenPosition);

    AgeNoticeCard::Layout layout;
    layout.width = 625.0f;
    layout.headingFont = FontDatabase::Helvetica28;
    layout.noticeFont = FontDatabase::Helvetica18;
    layout.headingY = 220.0f;
    layout.noticeY = 170.0f;
    layout.tickY = -200.0f;
    // The canvas's tick leaves the screen, as the back button does.
    canvas = std::make_unique<AgeNoticeCard>(theme, layout, [this] { OnBack(nullptr, nullptr); });
    canvas->AttachTo(GetFrame());
    // Hidden until `HandleTransitionIn` shows it.
    canvas->SetIsVisible(false);
    script = std::make_unique<AgeOfRightScript>(*canvas);
    LocaleDatabase::Instance().AddLocalizedObject(*this);
}

AgeOfRightScreen::~AgeOfRightScreen() {
    Release();
}

void AgeOfRightScreen::Release() {
    // The destructor releases as well, so after an explicit `Release` the second pass must stop
    // here: `script` and the registration are already gone.
    if (released) {
        return;
    }
    released = true;
    LocaleDatabase::Instance().RemoveLocalizedObject(*this);
    script.reset(); // its pending closes end with it
    canvas->Release();
    MenuScreen::Release();
}

bool AgeOfRightScreen::IsCanvasShown() const {
    return canvas->IsVisible();
}

void AgeOfRightScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    MenuScreen::HandleTransitionIn(previousScreen);
    // Takes the theme's present colour before the card appears, as the theme may have changed
    // since the last visit.
    canvas->UpdateCardColor(theme);
    canvas->SetIsVisible(true);
}

void AgeOfRightScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    MenuScreen::HandleTransitionOut(nextScreen);
    if (AgeOfRightScript* closing = AgeOfRightScript::Instance()) {
        closing->CloseGameObject(CloseDelay);
    }
}

void AgeOfRightScreen::HandleLocaleChanged(const Locale& newLocale) {
    // The notice's texts are the "zh_CN" ones whatever the locale: only the back button follows.
    MenuScreen::HandleLocaleChanged(&newLocale);
}
