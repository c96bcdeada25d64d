/*
 * Runs the pause menu, which stands off a corner of the city, and the camera flights to and from
 * it. HandleTransitionIn pauses and locks the game, places the screen and starts a flight; Update
 * advances it, and EndFlight hands control to the menu or, on the way back, to the game.
 * HandleTransitionOut flies its curve in reverse. The two isTransitioning flags tell EndFlight
 * which way the flight went, so they must be set before it ends. Profile values noted on entry
 * decide whether leaving the menu writes the profile.
 */
#include "ingame/PauseScreen.h"

#include "base/BuildFlags.h"
#include "cityview/CityLayer.h"
#include "cityview/Transition.h"
#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "ingame/AssetPanel.h"
#include "ingame/FAQInfoPanel.h"
#include "ingame/HudScreen.h"
#include "ingame/InGameEffects.h"
#include "ingame/InGameLayout.h"
#include "ingame/InGameScreenFactory.h"
#include "ingame/InGameSounds.h"
#include "math/Vector2Extensions.h"
#include "music/AudioEvent.h"
#include "music/AudioSystem.h"
#include "platform/Platform.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/common/IGameTips.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/ButtonContext.h"
#include "ui/Icon.h"
#include "ui/IconCircleToggleButton.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"

#include <algorithm>

namespace {

constexpr float PauseTurn = 45.0f; // degrees the camera turns on its way to the menu
// The rotation's share of a flight, kept for the flight (its rotation follows the position's progress).
constexpr float FlightRotationScale = 0.66f;

// Without a current locale the layout is left to right.
bool IsRightToLeft() {
    const auto& locale = LocaleDatabase::Instance().CurrentLocale();
    return locale && locale->TextDirection() != TextDirection::LEFT_TO_RIGHT;
}

} // namespace

// Builds the button column, the mobile switches and the share panel once; later events only move,
// rescale or restyle them. The panel of switches exists on mobile builds only, so miniOptionsPanel
// and both switch buttons stay null elsewhere and other methods test them before use.
PauseScreen::PauseScreen(Game& owner) : InGameScreen(owner, true) {
    const bool rightToLeft = IsRightToLeft();
    const float anchor = rightToLeft ? 1.0f : 0.0f;
    buttonPanel = std::make_unique<Panel>(theme, -1.0f, true, nullptr);
    // Linux is not Android: resume answers Escape and exit X (on Android the system back key exits).
    resumeButton = buttonPanel->AddButton(
        StringKey(StringId::RESUME), ButtonFlags::LARGE,
        std::make_unique<Icon>(theme, CardinalDirection::EAST, UI::Constants::BLACK, -1.0f, 1),
        [this](UI::Button* b, const FTouch* t) { OnResume(b, t); }, anchor, KeyCode::Escape, 1);
    restartButton = buttonPanel->AddButton(
        StringKey(StringId::RESTART), ButtonFlags::LARGE,
        BuildFlags::IsMobile
            ? std::make_unique<Icon>(theme, CardinalDirection::SOUTHEAST, UI::Constants::BLACK, -1.0f, 1)
            : nullptr,
        [this](UI::Button* b, const FTouch* t) { OnRestart(b, t); }, anchor, KeyCode::None, 1);
    exitToMenuButton = buttonPanel->AddButton(
        StringKey(StringId::EXIT), ButtonFlags::LARGE,
        std::make_unique<Icon>(theme, Icon::Type::DISK, UI::Constants::BLACK, false, -1.0f, 1),
        [this](UI::Button* b, const FTouch* t) { OnExit(b, t); }, anchor, KeyCode::X, 1);
    buttonPanel->Build(0.0f, 0.5f);

    const float s = InGameLayout::AspectScale();
    const Vector2 half = InGameLayout::HalfScreen();
    if (BuildFlags::IsMobile) {
        miniOptionsPanel = std::make_unique<Panel>(theme, -1.0f, true, nullptr);
        miniOptionsPanel->CreateButtonContext();
        ButtonContext* context = miniOptionsPanel->GetButtonContext();
        // The outer lambda captures by reference because it runs only inside this constructor. The
        // press handler outlives it, so that one captures this and the member pointer by value.
        auto makeSwitch = [&](Icon::Type off, Icon::Type on, void (PauseScreen::*handler)(UI::Button*, const FTouch*)) {
            auto button = std::make_unique<IconCircleToggleButton>(theme, off, UI::Constants::BLACK,
                                                                   UI::Constants::WHITE, context);
            // The added icon gets index 1 and the one from the constructor index 0, the order
            // UpdateSwitchIcons relies on: 0 for off, 1 for on.
            button->AddIcon(on);
            button->SetScale(2.0f);
            button->SetIconSize(2.0f);
            button->SignalPress.Connect([this, handler](UI::Button* b, const FTouch* t) { (this->*handler)(b, t); });
            return button;
        };
        nightModeCheckboxButton = makeSwitch(Icon::Type::DAY_MODE, Icon::Type::NIGHT_MODE, &PauseScreen::OnNightMode);
        audioCheckboxButton = makeSwitch(Icon::Type::AUDIO_OFF, Icon::Type::AUDIO_ON, &PauseScreen::OnAudio);
        miniOptionsPanel->AddElement(*nightModeCheckboxButton, Vector2());
        miniOptionsPanel->AddElement(*audioCheckboxButton, Vector2(-100.0f, 0.0f));
        miniOptionsPanel->Build(0.5f, 0.5f);
        UpdateSwitchIcons();
        // The frame is scaled, so screen distances are divided by s. The further d, four button
        // radii, keeps the switches in from the corner. HandleOrientationChanged repeats this
        // formula and the share panel's, so a change here belongs there too.
        const float d = 2.0f * CircleButton::DefaultActiveRadius * 2.0f;
        unmodifiedMiniOptionsPanelPosition = Vector2((half.x - MARGIN) / s - d, (half.y - MARGIN) / s - d);
        GetFrame().AddPanel(*miniOptionsPanel, MiniOptionsPanelPosition());
    }
    GetFrame().AddPanel(*buttonPanel, Vector2());
    PlaceButtonPanel(rightToLeft);
    catharsisPanel = &BuildCatharsisPanel(true);
    // With a half screen of 600 by 400, a margin of 40 and s = 2, this gives (280, -180).
    unmodifiedSharePosition = Vector2((half.x - MARGIN) / s, (MARGIN - half.y) / s);
    GetFrame().AddPanel(*catharsisPanel, SharePosition());
}

// A screen destroyed while its menu is open has not been through HandleTransitionOut, so it is
// still in the locale database, which would be left with a dangling reference.
PauseScreen::~PauseScreen() {
    if (registeredForLocale) {
        LocaleDatabase::Instance().RemoveLocalizedObject(*this);
    }
    buttonPanel->Release();
    if (miniOptionsPanel) {
        miniOptionsPanel->Release();
    }
}

void PauseScreen::Release() {
    buttonPanel->Release();
    if (miniOptionsPanel) {
        miniOptionsPanel->Release();
    }
    InGameScreen::Release();
}

Vector2 PauseScreen::SharePosition() const {
    // The platform's safe-area offsets are 0 here.
    return unmodifiedSharePosition;
}

Vector2 PauseScreen::MiniOptionsPanelPosition() const {
    return unmodifiedMiniOptionsPanelPosition;
}

// Sets anchors and position outright instead of adjusting them, so it can run any number of times
// and in either direction of text. The right-to-left shift is half the largest excess of a
// button's width over its height: for buttons of 300, 240 and 200 by 60 the excess is 240 and the
// column moves to x = 120. The excess starts at 0, so the column never moves left.
void PauseScreen::PlaceButtonPanel(bool rightToLeft) {
    float m = 0.0f;
    for (LabelButton* button : {resumeButton, restartButton, exitToMenuButton}) {
        if (button) {
            m = std::max(m, button->Dimensions().width - button->Dimensions().height);
            button->SetAnchorX(rightToLeft ? 1.0f : 0.0f);
        }
    }
    buttonPanel->SetPosition(rightToLeft ? Vector2(0.5f * m, 0.0f) : Vector2());
}

void PauseScreen::UpdateSwitchIcons() {
    const Profile& profile = Profile::Instance();
    if (nightModeCheckboxButton) {
        nightModeCheckboxButton->SetCurrentIcon(profile.IsNightModeOn() ? 1 : 0);
    }
    if (audioCheckboxButton) {
        audioCheckboxButton->SetCurrentIcon(profile.IsAudioOn() ? 1 : 0);
    }
}

// Gives a curve's four points, the inner two lying 0.3 of the distance from their ends and 45
// degrees off the straight line, both to the same side, so the flight bends in a single arc. From
// (100, 0) to (0, 0) they stand at x = 78.8 and x = 21.2, each 21.2 off the line. If origin and
// destination are equal, all four points coincide.
void PauseScreen::GeneratePath(Vector2 origin, Vector2 destination, Vector2 (&points)[4]) {
    const Vector2 v = origin - destination;
    points[0] = origin;
    points[1] = origin - Vector2Extensions::GetRotatedVector(v, -45.0f) * 0.3f;
    points[2] = destination + Vector2Extensions::GetRotatedVector(v, 45.0f) * 0.3f;
    points[3] = destination;
}

// Seconds for a flight. A result of 0 means transitions are skipped; the callers then also leave
// out the flight's sound.
float PauseScreen::FlightDuration(bool helpScreen) {
    if (InGameLayout::IsSkippingTransitions()) {
        return 0.0f;
    }
    return helpScreen ? 2.0f : 1.0f;
}

void PauseScreen::SetPath(Vector2 origin, Vector2 destination) {
    Vector2 points[4];
    GeneratePath(origin, destination, points);
    for (int i = 0; i < 4; ++i) {
        transitionPath.SetPoint(i, points[i]);
    }
}

// SetPath must have run first, since the flight takes transitionPath as it stands. A flight still
// under way is replaced without EndFlight being called for it, so whatever that end would have
// done is left to the caller's flags and the new flight's end.
void PauseScreen::StartFlight(bool reverse, Vector2 start, Vector2 end, float duration, float scaleStart,
                              float scaleEnd, float rotationStart, float rotationEnd) {
    transition = std::make_unique<Transition>(transitionPath, reverse, start, end, 0.0f, 0.0f, duration,
                                              FlightRotationScale, false);
    transition->SetDuration(duration);
    transition->SetScaleDuration(duration);
    transition->SetRotationDuration(duration);
    transition->SetDelay(0.0f);
    transition->SetScaleStart(scaleStart);
    transition->SetScaleEnd(scaleEnd);
    transition->SetSyncScale(true);
    transition->SetRotationStart(rotationStart);
    transition->SetRotationEnd(rotationEnd);
}

void PauseScreen::UpdateFlight(const TimeInterval& time) {
    transition->Update(time);
    Game& g = SubjectGame();
    CityView& view = g.View();
    g.GetCity().GetCityLayer().SetRotation(transition->Rotation());
    // The flight's scale is a zoom: the city layer's scale over the view's aspect scale.
    view.SetZoom(transition->Scale());
    // The city layer is turned as well as moved, so the flight's position is turned back by the
    // same angle before the view gets it. At rotation 0 it passes unchanged.
    view.MoveTo(Vector2Extensions::GetRotatedVector(transition->Position(), -transition->Rotation()), false);
    if (transition->IsComplete()) {
        // This destroys the transition, so nothing after it may use the pointer.
        EndFlight();
    }
}

// Finishes a flight in one of three ways. Back to the game, it undoes the locks that
// HandleTransitionIn set. Into the menu, it opens the frame to input and hides the HUD. On the way
// to another screen neither flag is set, and only the HUD's scale and position are brought up to
// date.
void PauseScreen::EndFlight() {
    transition.reset();
    Game& g = SubjectGame();
    CityView& view = g.View();
    HudScreen* hud = HudScreen::Of(g);
    if (hud) {
        const float minZoom = g.GetMinZoom();
        hud->SetScale(minZoom != 0.0f ? 1.0f / minZoom : 1.0f);
        hud->SetPosition(view.GetCentrePlayableArea(g.GetCity().Clock().ZoomTime()).Center());
    }
    if (isTransitioningBackToGame) {
        isTransitioningBackToGame = false;
        // The view takes the game camera's own transform again.
        view.SetZoom(g.ConstrainedZoom());
        // The game goes back to the state it had before the menu opened, so one the player had
        // already paused stays paused.
        g.SetIsPaused(wasPaused);
        g.SetIsLocked(false);
        if (IGameTips* tips = g.Tips()) {
            tips->SetIsTransformLocked(false);
        }
        if (hud) {
            // Back over the city in the overlay, following it again and taking input.
            hud->SetIsAttachedToGame(false);
            hud->SetIsTransformLocked(false);
            hud->GetFrame().SetIsLocked(false);
        }
        g.GetCity().SetIsInTransition(false);
        SetIsVisible(false);
    }
    if (isTransitioningToPause) {
        // HandleTransitionOut locks the frame; the buttons take input again only once the camera
        // has arrived.
        GetFrame().SetIsLocked(false);
        if (hud) {
            hud->GetFrame().SetIsVisible(false);
        }
    }
}

// The far end of the flight out. For another PauseScreen it is the place the camera looks at now,
// for the help screen that screen's own position, and for the game or any other screen the centre
// of the playable area at the current zoom time. A layer scale of 0 gives the origin instead of a
// division by zero.
Vector2 PauseScreen::PathOriginTo(UI::Screen* nextScreen) {
    Game& g = SubjectGame();
    if (nextScreen && dynamic_cast<PauseScreen*>(nextScreen)) {
        const float scale = g.GetCity().GetCityLayer().scale();
        return scale != 0.0f ? -g.View().CanonicalPosition() / scale : Vector2();
    }
    if (nextScreen && nextScreen == InGameScreenFactory::ScreenIn(g, GameScreen::FAQ)) {
        return nextScreen->Position();
    }
    return g.View().GetCentrePlayableArea(g.GetCity().Clock().ZoomTime()).Center();
}

// Prepares the menu and starts the flight to it. previousScreen is null when the player comes
// straight from the game; several steps depend on that, because on the way from another screen the
// game may already be paused and its old state must not be noted again.
void PauseScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    InGameScreen::HandleTransitionIn(previousScreen);
    Game& g = SubjectGame();
    // On the way back from the help screen the flag is not set again; EndFlight clears it only on
    // a return to the game.
    if (!previousScreen || previousScreen != InGameScreenFactory::ScreenIn(g, GameScreen::FAQ)) {
        g.GetCity().SetIsInTransition(true);
    }
    if (IGameTips* tips = g.Tips()) {
        tips->HideTouchTip();
        tips->SetIsTransformLocked(true);
    }
    // The HUD rides the city layer, still and deaf, while the camera flies to the menu.
    if (HudScreen* hud = HudScreen::Of(g)) {
        hud->SetIsAttachedToGame(true);
        hud->SetIsTransformLocked(true);
        hud->GetFrame().SetIsLocked(true);
    }
    restartButton->SetIsEnabled(g.CanRestart());
    const Profile& profile = Profile::Instance();
    // The values SaveProfileIfChanged compares with when the menu is left.
    wasNightModeOn = profile.IsNightModeOn();
    wasAudioOn = profile.IsAudioOn();
    hadPlayedTutorial = profile.HasPlayedTutorial();
    UpdateSwitchIcons();
    exitToMenuButton->SetIsIconVisible(g.CanArchive());

    const CityView& view = g.View();
    const Rect r = view.GetLayerRectAtTime(g.GetCity().Clock().ZoomTime());
    const Vector2 corner(r.x, r.y + r.height);
    // The screen stands off the layer's corner by half the sum of its sides, turned by 45 degrees:
    // for a layer of 800 by 600 that is 700 units. The distance grows with the city's area,
    // keeping the menu clear of it.
    SetPosition(corner + Vector2Extensions::GetRotatedVector(Vector2(0.0f, (r.width + r.height) / 2.0f), PauseTurn));
    // The opposite of the turn the flight leaves on the city layer, so that the menu reads level
    // when the camera arrives.
    SetRotation(-PauseTurn);
    const float defaultZoom = g.GetDefaultZoomScale();
    // The flight ends at zoom 1 / pauseScale, which cancels the screen's scale: a default zoom of
    // 0.5 gives a scale of 2 and a final zoom of 0.5, so the menu shows at its natural size. A
    // default zoom of 0 falls back to 1.
    pauseScale = defaultZoom != 0.0f ? 1.0f / defaultZoom : 1.0f;
    SetScale(pauseScale);

    // This must come before the game is paused below. Coming from another screen, IsPaused() could
    // report the menu's own pause, and the game would then stay paused after Resume.
    if (!previousScreen) {
        wasPaused = g.IsPaused();
    }
    g.SetIsPaused(true);
    g.SetIsLocked(true);
    // Both flags are set here, so a flight back that this one replaces cannot make EndFlight
    // unlock the game under the menu.
    isTransitioningBackToGame = false;
    isTransitioningToPause = true;

    // The flight in: from the screen left (a photo, replay or help screen), or from where the camera stands.
    const float layerScale = g.GetCity().GetCityLayer().scale();
    const Vector2 origin = previousScreen ? previousScreen->Position()
                                          : (layerScale != 0.0f ? -view.CanonicalPosition() / layerScale : Vector2());
    SetPath(origin, Position());
    const bool fromHelp = previousScreen && previousScreen == InGameScreenFactory::ScreenIn(g, GameScreen::FAQ);
    const float d = FlightDuration(fromHelp);
    StartFlight(false, origin, Position(), d, view.Zoom(), 1.0f / pauseScale, 0.0f, PauseTurn);
    const bool skip = InGameLayout::IsSkippingTransitions();
    InGameEffects::ConfigureBlur(1.0f, PostFx::MaskState::DISABLE, 1.0f, skip ? 0.0f : 0.2f, 0.0f);
    if (d > 0.0f) {
        InGameSounds::Schedule(UIEventType::Transition, d, GameScreen::None);
    }
    InGameSounds::Schedule(UIEventType::ScreenTransitionIn, -1.0f, GameScreen::Pause);
    // The flag keeps the screen from being registered twice if it is entered again before it has
    // been left.
    if (!registeredForLocale) {
        LocaleDatabase::Instance().AddLocalizedObject(*this);
        registeredForLocale = true;
    }
}

// Leaves the menu for the game when nextScreen is null, otherwise for another screen. The frame is
// locked first, so no button can be pressed during the flight. Only a return to the game shows the
// HUD again and sets isTransitioningBackToGame, so for another screen the game stays paused and
// locked.
void PauseScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    InGameScreen::HandleTransitionOut(nextScreen);
    GetFrame().SetIsLocked(true);
    Game& g = SubjectGame();
    HudScreen* hud = HudScreen::Of(g);
    if (hud) {
        hud->GetFrame().Reset(false);
    }
    SaveProfileIfChanged();
    if (!nextScreen) {
        isTransitioningBackToGame = true;
        if (hud) {
            hud->GetFrame().SetIsVisible(true);
        }
        // This comes before the end zoom is read from the view below; the last zoom the flight in
        // gave the view was the menu's.
        g.RestoreZoom(true);
    }
    isTransitioningToPause = false;
    // The way back: the curve from where the next place lies to this screen, flown in reverse.
    const Vector2 destination = PathOriginTo(nextScreen);
    SetPath(destination, Position());
    const bool toHelp = nextScreen && nextScreen == InGameScreenFactory::ScreenIn(g, GameScreen::FAQ);
    const float d = FlightDuration(toHelp);
    // Toward the help screen the camera ends at the help city's start zoom, where the help screen fills the view.
    const float endZoom = toHelp ? FAQInfoPanel::HelpCityStartZoom() : g.View().Zoom();
    StartFlight(true, Position(), destination, d, 1.0f / pauseScale, endZoom, PauseTurn, 0.0f);
    if (hud) {
        // Where the HUD stands over the city once the camera is back at the whole-city view.
        const float playScale = g.GetMinZoom() * g.View().Screen().aspectScale;
        hud->SetScale(playScale != 0.0f ? 1.0f / playScale : 1.0f);
        hud->SetPosition(g.View().GetCentrePlayableArea(g.GetCity().Clock().ZoomTime()).Center());
    }
    if (wasPaused && hud) {
        // A game that stays paused shows its upgrades at once.
        hud->GetAssetPanel().SetIsUp(true);
    }
    InGameEffects::ConfigureBlur(0.0f, PostFx::MaskState::RETAIN, 1.0f, d, 0.0f);
    if (d > 0.0f) {
        InGameSounds::Schedule(UIEventType::Transition, d, GameScreen::None);
    }
    InGameSounds::Schedule(UIEventType::ScreenTransitionOut, -1.0f, GameScreen::Pause, nextScreen != nullptr);
    if (registeredForLocale) {
        LocaleDatabase::Instance().RemoveLocalizedObject(*this);
        registeredForLocale = false;
    }
}

// A flight takes the whole update, so Escape is not read until the camera has stopped. Afterwards
// this also runs while the game is played and no screen is open, which is how the key can open the
// menu.
void PauseScreen::Update(const TimeInterval& time) {
    InGameScreen::Update(time);
    if (transition) {
        UpdateFlight(time);
        return;
    }
    // Escape in play opens the menu, unless a button of the frame took the key.
    Game& g = SubjectGame();
    // Resume answers Escape as well. The IsKeyHandled test keeps a press a button has already used
    // from opening the menu again.
    if (g.Screen() == GameScreen::None && !g.IsLocked() && !g.IsScreenChangeScheduled() && !g.IsOver() &&
        Engine::Get().Input().GetKeyDown(KeyCode::Escape) && !ButtonContext::IsKeyHandled(KeyCode::Escape)) {
        g.SetScreen(GameScreen::Pause);
    }
}

// Writes the profile only if one of the three noted values differs, then notes them afresh. A
// second call without a new change, such as the one in HandleTransitionOut after OnExit, therefore
// writes nothing.
void PauseScreen::SaveProfileIfChanged() {
    Profile& profile = Profile::Instance();
    if (profile.IsNightModeOn() != wasNightModeOn || profile.IsAudioOn() != wasAudioOn ||
        profile.HasPlayedTutorial() != hadPlayedTutorial) {
        profile.Save();
        wasNightModeOn = profile.IsNightModeOn();
        wasAudioOn = profile.IsAudioOn();
        hadPlayedTutorial = profile.HasPlayedTutorial();
    }
}

// The two settings can change outside the switches, so the icons are read from the profile again.
void PauseScreen::HandleProfileChanged() {
    InGameScreen::HandleProfileChanged();
    UpdateSwitchIcons();
}

void PauseScreen::HandleOrientationChanged() {
    InGameScreen::HandleOrientationChanged();
    // The corners of the screen it now stands on.
    const float s = InGameLayout::AspectScale();
    const Vector2 half = InGameLayout::HalfScreen();
    unmodifiedSharePosition = Vector2((half.x - MARGIN) / s, (MARGIN - half.y) / s);
    const float d = 2.0f * CircleButton::DefaultActiveRadius * 2.0f;
    unmodifiedMiniOptionsPanelPosition = Vector2((half.x - MARGIN) / s - d, (half.y - MARGIN) / s - d);
    // The panel was built for the earlier screen shape, so it is rescaled as well as moved.
    catharsisPanel->SetScale(InGameLayout::AspectRatioDelta());
    catharsisPanel->SetPosition(SharePosition());
    if (miniOptionsPanel) {
        miniOptionsPanel->SetPosition(MiniOptionsPanelPosition());
    }
}

void PauseScreen::HandleThemeChanged(const Theme* newTheme) {
    InGameScreen::HandleThemeChanged(newTheme);
    theme = newTheme;
    buttonPanel->HandleThemeChanged(newTheme);
    catharsisPanel->HandleThemeChanged(newTheme);
    if (miniOptionsPanel) {
        miniOptionsPanel->HandleThemeChanged(newTheme);
    }
}

// Unlike the pointer overload, this one does not call the base. Both read the direction from the
// database and not from their argument, and running both for one change gives the same placement.
void PauseScreen::HandleLocaleChanged(const Locale&) {
    PlaceButtonPanel(IsRightToLeft());
}

void PauseScreen::HandleLocaleChanged(const Locale* locale) {
    InGameScreen::HandleLocaleChanged(locale);
    PlaceButtonPanel(IsRightToLeft());
}

// Saves whether or not a noted value has changed, unlike OnExit, which goes through
// SaveProfileIfChanged.
void PauseScreen::OnResume(UI::Button*, const FTouch*) {
    Profile::Instance().Save();
    SubjectGame().SetScreen(GameScreen::None);
}

void PauseScreen::OnRestart(UI::Button*, const FTouch*) {
    Game& g = SubjectGame();
    // The device stays awake while the game is played.
    if (Platform::HasInstance()) {
        Platform::Instance().SetIsIdleTimerDisabled(true);
    }
    // Without this, a game that was paused before the menu opened would start again paused,
    // because EndFlight restores this value.
    wasPaused = false;
    if (HudScreen* hud = HudScreen::Of(g)) {
        // EndFlight hid the HUD's frame when the menu was reached.
        hud->GetFrame().SetIsVisible(true);
    }
    // The abandoned game is recorded as finished before it starts again.
    g.SetIsOver(true);
    g.Restart();
    // The restart took the toolbar off with the old game: the new one gets it back, as after a game over.
    if (HudScreen* hud = HudScreen::Of(g); hud && !g.IsEditModeActive()) {
        hud->GetAssetPanel().Show(false);
    }
    g.SetScreen(GameScreen::None);
}

// Leaving by this button marks the tutorial as played. On the first exit that differs from the
// value noted on entry, so the profile is saved even if no switch was touched. The frame is locked
// before the game is told, so a second press cannot repeat the exit.
void PauseScreen::OnExit(UI::Button*, const FTouch*) {
    Profile::Instance().SetHasPlayedTutorial(true);
    SaveProfileIfChanged();
    GetFrame().SetIsLocked(true);
    SubjectGame().OnExitToMenu();
}

// Flips the setting first, so that the icon and the choice of sound both follow the new state:
// turning night mode on plays CheckboxChecked. Nothing is saved here; the change is written when
// the menu is left.
void PauseScreen::OnNightMode(UI::Button* button, const FTouch*) {
    Profile& profile = Profile::Instance();
    profile.SetIsNightModeOn(!profile.IsNightModeOn());
    UpdateSwitchIcons();
    AudioSystem::Active().ScheduleEvent(AudioEvent::CreateUIEvent(
        profile.IsNightModeOn() ? UIEventType::CheckboxChecked : UIEventType::CheckboxUnchecked,
        static_cast<Element*>(button)->AudioProfile(), nullptr, -1.0f, GameScreen::None, false));
}

// Works as OnNightMode does. The sound is scheduled after the setting has changed, so switching
// audio off schedules CheckboxUnchecked with audio already off in the profile.
void PauseScreen::OnAudio(UI::Button* button, const FTouch*) {
    Profile& profile = Profile::Instance();
    profile.SetIsAudioOn(!profile.IsAudioOn());
    UpdateSwitchIcons();
    AudioSystem::Active().ScheduleEvent(AudioEvent::CreateUIEvent(
        profile.IsAudioOn() ? UIEventType::CheckboxChecked : UIEventType::CheckboxUnchecked,
        static_cast<Element*>(button)->AudioProfile(), nullptr, -1.0f, GameScreen::None, false));
}
