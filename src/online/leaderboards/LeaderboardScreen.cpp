/*
 * Each arrival looks up the board for the city and game mode, requests its data and builds a new
 * panel, which fades in, is refreshed when the transition ends and fades out on leaving. A locale
 * change rebuilds the panel as well. The screen owns the panel while the frame only refers to it,
 * so the panel leaves the frame before it is destroyed. A single tween handle serves both fades
 * and is stopped before the panel it drives is released or replaced. SetCity has to come before
 * the transition in.
 */
#include "online/leaderboards/LeaderboardScreen.h"

#include "base/BuildFlags.h"
#include "base/Debug.h"
#include "cityview/AppServices.h"
#include "content/CityDefinition.h"
#include "engine/TweenConfig.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"
#include "math/Vector2Extensions.h"
#include "menus/CityScreen.h"
#include "menus/Menu.h"
#include "online/leaderboards/CityLeaderboards.h"
#include "online/leaderboards/Histogram.h"
#include "online/leaderboards/Leaderboard.h"
#include "online/leaderboards/LeaderboardPanel.h"
#include "save/Profile.h"
#include "text/LocaleDatabase.h"
#include "ui/Frame.h"

float LeaderboardScreen::PanelPosition() {
    return BuildFlags::IsMobile ? 285.0f : 270.0f;
}

LeaderboardScreen::LeaderboardScreen(Menu& menu) : MenuScreen(menu) {}

LeaderboardScreen::~LeaderboardScreen() {
    // The tween's callbacks hold a plain panel pointer, so it is stopped before the panel goes.
    fade.Stop();
    if (registered) {
        LocaleDatabase::Instance().RemoveLocalizedObject(*this);
    }
    if (leaderboardPanel) {
        GetFrame().RemovePanel(*leaderboardPanel, false); // also releases it
    }
}

std::unique_ptr<MenuScreen> LeaderboardScreen::Create(Menu& menu, const MenuScreenPlace&) {
    return std::make_unique<LeaderboardScreen>(menu);
}

void LeaderboardScreen::Release() {
    fade.Stop();
    if (leaderboardPanel) {
        leaderboardPanel->Release();
    }
    MenuScreen::Release();
}

bool LeaderboardScreen::IsOtherScreenVisible(MenuOption otherScreen) const {
    return otherScreen == MenuOption::City || otherScreen == MenuOption::UgcCity;
}

Vector2 LeaderboardScreen::PlacementOffset(float aspectRatio) {
    // 0 at an aspect ratio of 4:3 and 1 at 16:9, so the offset runs from (50, 460) to (137, 500);
    // other ratios continue along the same line.
    const float a = (aspectRatio - 1.3333334f) / 0.44444442f;
    return {a * 87.0f + 50.0f, a * 40.0f + 460.0f};
}

void LeaderboardScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    const bool fromUgc = GetMenu().Option() == MenuOption::UgcCity;
    SetBackOption(fromUgc ? MenuOption::UgcCity : MenuOption::City, CardinalDirection::SOUTH, KeyCode::Escape);
    MenuScreen::HandleTransitionIn(previousScreen);
    if (previousScreen) {
        float aspect = AppServices::DefaultAspectRatio;
        // The installed app's ratio comes first, then the raw screen size if its height is above
        // zero, else the default.
        if (IAppServices* app = AppServices::Installed()) {
            aspect = app->AspectRatio();
        } else if (Corvane::screen && Corvane::screen->height > 0.0f) {
            aspect = Corvane::screen->width / Corvane::screen->height;
        }
        SetPosition(previousScreen->Position() +
                    Vector2Extensions::GetRotatedVector(PlacementOffset(aspect), -previousScreen->Rotation()));
        SetRotation(previousScreen->Rotation() - 45.0f);
        SetScale(previousScreen->Scale());
    }
    // No city, or no board for this mode, leaves null; the panel is still built, so the code below
    // can use it without a test.
    leaderboard = city ? CityLeaderboards::Get(*city, Profile::Instance().GetGameMode()) : nullptr;
    if (leaderboard) {
        leaderboard->DownloadScores(false);
        leaderboard->GetHistogram().RequestData();
    } else {
        Veldra::Debug::LogWarning("LeaderboardScreen: {0} has no leaderboard in this mode.",
                                  city ? city->Id() : std::string("no city"));
    }
    BuildLeaderboardPanel();
    if (Profile::Instance().IsSkippingTransitions()) {
        leaderboardPanel->SetAlpha(255);
    } else {
        leaderboardPanel->SetAlpha(0);
        FadePanel(255, FadeInDuration, FadeInDelay);
    }
    // The flag keeps a repeated arrival from registering twice and tells the leaving code and the
    // destructor whether there is anything to remove.
    if (!registered) {
        LocaleDatabase::Instance().AddLocalizedObject(*this);
        registered = true;
    }
    if (auto* cities = dynamic_cast<CityScreen*>(GetMenu().GetScreen(MenuOption::City))) {
        cities->HideUGCButton();
    }
}

void LeaderboardScreen::BuildLeaderboardPanel() {
    fade.Stop();
    if (leaderboardPanel) {
        GetFrame().RemovePanel(*leaderboardPanel, false); // also releases it, which detaches it from its board
        leaderboardPanel.reset();
    }
    leaderboardPanel = std::make_unique<LeaderboardPanel>(GetTheme(), leaderboard);
    leaderboardPanel->Build(0.5f, 0.0f);
    GetFrame().AddPanel(*leaderboardPanel, Vector2(0.0f, PanelPosition()));
}

void LeaderboardScreen::HandleTransitionedIn() {
    if (leaderboardPanel) {
        leaderboardPanel->RefreshLeaderboard();
    }
}

void LeaderboardScreen::Update(const TimeInterval& time) {
    if (leaderboardPanel) {
        leaderboardPanel->Update(time);
    }
}

// The panel is kept for the fade; the next arrival replaces it. Locale changes stop reaching the
// screen from here on.
void LeaderboardScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    MenuScreen::HandleTransitionOut(nextScreen);
    if (leaderboardPanel) {
        if (Profile::Instance().IsSkippingTransitions()) {
            fade.Stop();
            leaderboardPanel->SetAlpha(0);
        } else {
            FadePanel(0, FadeOutDuration, 0.0f);
        }
    }
    if (registered) {
        LocaleDatabase::Instance().RemoveLocalizedObject(*this);
        registered = false;
    }
}

void LeaderboardScreen::HandleLocaleChanged(const Locale& newLocale) {
    UI::Screen::HandleLocaleChanged(&newLocale);
    BuildLeaderboardPanel();
}

// Starts from the panel's current alpha, so leaving halfway through the fade-in continues from
// there. Adding 0.5 rounds to the nearest step: 254.6 becomes 255, not 254.
void LeaderboardScreen::FadePanel(int alpha, float duration, float delay) {
    fade.Stop();
    LeaderboardPanel* panel = leaderboardPanel.get();
    fade = TweenManager::Instance().To(
        duration, TweenConfig()
                      .SetTarget(panel->Watch(), panel)
                      .FloatProp([panel] { return static_cast<float>(panel->alpha()); },
                                 [panel](float v) { panel->SetAlpha(static_cast<int>(v + 0.5f)); },
                                 static_cast<float>(alpha))
                      .SetDelay(delay));
}
