#include "ingame/PauseScreen.h"

#include "base/BuildFlags.h"
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "ingame/InGameEffects.h"
#include "ingame/InGameLayout.h"
#include "ingame/InGameScreenFactory.h"
#include "ingame/InGameSounds.h"
#include "math/Vector2Extensions.h"
#include "music/AudioEvent.h"
#include "music/AudioSystem.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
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

bool IsRightToLeft() {
    const auto& locale = LocaleDatabase::Instance().CurrentLocale();
    return locale && locale->TextDirection() != TextDirection::LEFT_TO_RIGHT;
}

} // namespace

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
        auto makeSwitch = [&](Icon::Type off, Icon::Type on, void (PauseScreen::*handler)(UI::Button*, const FTouch*)) {
            auto button = std::make_unique<IconCircleToggleButton>(theme, off, UI::Constants::BLACK,
                                                                   UI::Constants::WHITE, context);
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
        const float d = 2.0f * CircleButton::DefaultActiveRadius * 2.0f;
        unmodifiedMiniOptionsPanelPosition = Vector2((half.x - MARGIN) / s - d, (half.y - MARGIN) / s - d);
        GetFrame().AddPanel(*miniOptionsPanel, MiniOptionsPanelPosition());
    }
    GetFrame().AddPanel(*buttonPanel, Vector2());
    PlaceButtonPanel(rightToLeft);
    catharsisPanel = &BuildCatharsisPanel(true);
    unmodifiedSharePosition = Vector2((half.x - MARGIN) / s, (MARGIN - half.y) / s);
    GetFrame().AddPanel(*catharsisPanel, SharePosition());
}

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

void PauseScreen::GeneratePath(Vector2 origin, Vector2 destination, Vector2 (&points)[4]) {
    const Vector2 v = origin - destination;
    points[0] = origin;
    points[1] = origin - Vector2Extensions::GetRotatedVector(v, -45.0f) * 0.3f;
    points[2] = destination + Vector2Extensions::GetRotatedVector(v, 45.0f) * 0.3f;
    points[3] = destination;
}

void PauseScreen::StartFlight(Vector2 position, float scale, float rotation) {
    // The camera transitions are not built yet: the flight arrives on the screen's next update.
    flight.running = true;
    flight.position = position;
    flight.scale = scale;
    flight.rotation = rotation;
}

void PauseScreen::EndFlight() {
    Game& g = SubjectGame();
    CityLayer& layer = g.GetCity().GetCityLayer();
    CityView& view = g.View();
    view.SetZoom(flight.scale);
    layer.SetRotation(flight.rotation);
    view.MoveTo(Vector2Extensions::GetRotatedVector(flight.position, -flight.rotation), false);
    flight.running = false;
    if (isTransitioningBackToGame) {
        isTransitioningBackToGame = false;
        // The view takes the game camera's own transform again.
        view.SetZoom(g.ConstrainedZoom());
        g.SetIsPaused(wasPaused);
        g.SetIsLocked(false);
        g.GetCity().SetIsInTransition(false);
        SetIsVisible(false);
    }
    if (isTransitioningToPause) {
        GetFrame().SetIsLocked(false);
    }
}

void PauseScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    InGameScreen::HandleTransitionIn(previousScreen);
    Game& g = SubjectGame();
    if (!previousScreen || previousScreen != InGameScreenFactory::ScreenIn(g, GameScreen::FAQ)) {
        g.GetCity().SetIsInTransition(true);
    }
    restartButton->SetIsEnabled(g.CanRestart());
    const Profile& profile = Profile::Instance();
    wasNightModeOn = profile.IsNightModeOn();
    wasAudioOn = profile.IsAudioOn();
    hadPlayedTutorial = profile.HasPlayedTutorial();
    UpdateSwitchIcons();
    exitToMenuButton->SetIsIconVisible(g.CanArchive());

    const CityView& view = g.View();
    const Rect r = view.GetLayerRectAtTime(g.GetCity().Clock().ZoomTime());
    const Vector2 corner(r.x, r.y + r.height);
    SetPosition(corner + Vector2Extensions::GetRotatedVector(Vector2(0.0f, (r.width + r.height) / 2.0f), PauseTurn));
    SetRotation(-PauseTurn);
    const float defaultZoom = g.GetDefaultZoomScale();
    pauseScale = defaultZoom != 0.0f ? 1.0f / defaultZoom : 1.0f;
    SetScale(pauseScale);

    if (!previousScreen) {
        wasPaused = g.IsPaused();
    }
    g.SetIsPaused(true);
    g.SetIsLocked(true);
    isTransitioningBackToGame = false;
    isTransitioningToPause = true;

    const CityLayer& layer = g.GetCity().GetCityLayer();
    const float s = InGameLayout::AspectScale();
    const Vector2 origin = previousScreen
                               ? previousScreen->Position()
                               : (layer.scale() != 0.0f ? -view.CanonicalPosition() / layer.scale() : Vector2());
    GeneratePath(origin, Position(), transitionPath);
    (void)s;
    StartFlight(Position(), 1.0f / pauseScale, PauseTurn);
    const bool skip = InGameLayout::IsSkippingTransitions();
    InGameEffects::ConfigureBlur(1.0f, PostFx::MaskState::DISABLE, 1.0f, skip ? 0.0f : 0.2f, 0.0f);
    InGameSounds::Schedule(UIEventType::ScreenTransitionIn, -1.0f, GameScreen::Pause);
    if (!registeredForLocale) {
        LocaleDatabase::Instance().AddLocalizedObject(*this);
        registeredForLocale = true;
    }
}

void PauseScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    InGameScreen::HandleTransitionOut(nextScreen);
    GetFrame().SetIsLocked(true);
    SaveProfileIfChanged();
    Game& g = SubjectGame();
    if (!nextScreen) {
        isTransitioningBackToGame = true;
        g.RestoreZoom(true);
    }
    isTransitioningToPause = false;
    const float skip = InGameLayout::IsSkippingTransitions();
    const Rect centre = g.View().GetCentrePlayableArea(g.GetCity().Clock().ZoomTime());
    const Vector2 destination = nextScreen ? nextScreen->Position() : centre.Center();
    GeneratePath(destination, Position(), transitionPath);
    StartFlight(destination, nextScreen ? g.View().Zoom() : g.GetMinZoom(), 0.0f);
    if (wasPaused) {
        // The upgrade panel, which goes up here, is not part of this build.
    }
    InGameEffects::ConfigureBlur(0.0f, PostFx::MaskState::RETAIN, 1.0f, skip ? 0.0f : 1.0f, 0.0f);
    InGameSounds::Schedule(UIEventType::ScreenTransitionOut, -1.0f, GameScreen::Pause, nextScreen != nullptr);
    if (registeredForLocale) {
        LocaleDatabase::Instance().RemoveLocalizedObject(*this);
        registeredForLocale = false;
    }
}

void PauseScreen::Update(const TimeInterval& time) {
    InGameScreen::Update(time);
    if (flight.running) {
        EndFlight();
        return;
    }
    // Escape in play opens the menu, unless a button of the frame took the key.
    Game& g = SubjectGame();
    if (g.Screen() == GameScreen::None && !g.IsLocked() && !g.IsScreenChangeScheduled() && !g.IsOver() &&
        Engine::Get().Input().GetKeyDown(KeyCode::Escape) && !ButtonContext::IsKeyHandled(KeyCode::Escape)) {
        g.SetScreen(GameScreen::Pause);
    }
}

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

void PauseScreen::HandleProfileChanged() {
    InGameScreen::HandleProfileChanged();
    UpdateSwitchIcons();
}

void PauseScreen::HandleOrientationChanged() {
    InGameScreen::HandleOrientationChanged();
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

void PauseScreen::HandleLocaleChanged(const Locale&) {
    PlaceButtonPanel(IsRightToLeft());
}

void PauseScreen::HandleLocaleChanged(const Locale* locale) {
    InGameScreen::HandleLocaleChanged(locale);
    PlaceButtonPanel(IsRightToLeft());
}

void PauseScreen::OnResume(UI::Button*, const FTouch*) {
    Profile::Instance().Save();
    SubjectGame().SetScreen(GameScreen::None);
}

void PauseScreen::OnRestart(UI::Button*, const FTouch*) {
    Game& g = SubjectGame();
    wasPaused = false;
    // The abandoned game is recorded as finished before it starts again.
    g.SetIsOver(true);
    g.Restart();
    g.SetScreen(GameScreen::None);
}

void PauseScreen::OnExit(UI::Button*, const FTouch*) {
    Profile::Instance().SetHasPlayedTutorial(true);
    SaveProfileIfChanged();
    GetFrame().SetIsLocked(true);
    SubjectGame().OnExitToMenu();
}

void PauseScreen::OnNightMode(UI::Button* button, const FTouch*) {
    Profile& profile = Profile::Instance();
    profile.SetIsNightModeOn(!profile.IsNightModeOn());
    UpdateSwitchIcons();
    AudioSystem::Active().ScheduleEvent(AudioEvent::CreateUIEvent(
        profile.IsNightModeOn() ? UIEventType::CheckboxChecked : UIEventType::CheckboxUnchecked,
        static_cast<Element*>(button)->AudioProfile(), nullptr, -1.0f, GameScreen::None, false));
}

void PauseScreen::OnAudio(UI::Button* button, const FTouch*) {
    Profile& profile = Profile::Instance();
    profile.SetIsAudioOn(!profile.IsAudioOn());
    UpdateSwitchIcons();
    AudioSystem::Active().ScheduleEvent(AudioEvent::CreateUIEvent(
        profile.IsAudioOn() ? UIEventType::CheckboxChecked : UIEventType::CheckboxUnchecked,
        static_cast<Element*>(button)->AudioProfile(), nullptr, -1.0f, GameScreen::None, false));
}
