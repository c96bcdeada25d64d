/*
 * Keeps a screen's two frames in step and attaches them to a container when there is one and the
 * screen is visible. The AddTo methods record the container, and SetIsVisible places the frames in
 * it or takes them out, so the two can be called in either order. Position, rotation, scale, theme
 * and resolution go to both frames alike. The back button lives in a panel that is rebuilt
 * whenever it is configured, and BackPosition places it again after a change of resolution or
 * orientation.
 */
#include "ui/Screen.h"

#include "cityview/AppServices.h"
#include "cityview/CityLayer.h"
#include "content/UIConstants.h"
#include "framework/Corvane.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "platform/Platform.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "ui/Button.h"
#include "ui/Icon.h"
#include "ui/IconButton.h"
#include "ui/Panel.h"

namespace UI {

namespace {

constexpr float BackTouchTolerance = 17.0f;

} // namespace

Screen::Screen(const Theme* screenTheme)
    : theme(screenTheme), frame(std::make_unique<Frame>()), globalFrame(std::make_unique<Frame>()) {
    frame->SetIsLocked(true);
    globalFrame->SetIsLocked(true);
}

Screen::~Screen() {
    if (backPanel) {
        backPanel->Release();
    }
}

FContainer* Screen::Container() const {
    // The container belongs to a city or scene that may go first. The raw pointer is handed out
    // just while its watch reports it alive.
    return containerWatch.IsAlive() ? container : nullptr;
}

void Screen::Release() {
    frame->RemoveFromContainer();
    globalFrame->RemoveFromContainer();
}

void Screen::PlaceFramesIn(FContainer& target) {
    target.AddChild(frame.get());
    target.AddChild(globalFrame.get());
}

// Without a live container, showing the screen merely records the state, and a later AddToCity or
// AddToUI places the frames. OnChangeVisibility runs last, when the frames are already in or out.
void Screen::SetIsVisible(bool value) {
    if (value == isVisible) {
        return;
    }
    isVisible = value;
    if (isVisible) {
        if (FContainer* target = Container()) {
            PlaceFramesIn(*target);
        }
    } else {
        frame->RemoveFromContainer();
        globalFrame->RemoveFromContainer();
    }
    OnChangeVisibility(value);
}

void Screen::HandleTransitionIn(Screen* previousScreen) {
    (void)previousScreen;
    // Both frames are locked and reset before the screen is shown, so it appears in its starting
    // state. If it is already visible, SetIsVisible returns early and the frames stay where they
    // are.
    frame->SetIsLocked(true);
    frame->Reset(false);
    globalFrame->SetIsLocked(true);
    globalFrame->Reset(false);
    SetIsVisible(true);
}

void Screen::HandleTransitionOut(Screen* nextScreen) {
    (void)nextScreen;
    frame->SetIsLocked(true);
    globalFrame->SetIsLocked(true);
}

void Screen::HandleThemeChanged(const Theme* newTheme) {
    frame->HandleThemeChanged(newTheme);
    globalFrame->HandleThemeChanged(newTheme);
    if (backPanel) {
        backPanel->HandleThemeChanged(newTheme);
    }
}

void Screen::HandleResolutionChanged(int width, int height) {
    frame->HandleResolutionChanged(width, height);
    globalFrame->HandleResolutionChanged(width, height);
    if (backPanel) {
        backPanel->SetPosition(BackPosition());
    }
}

void Screen::HandleOrientationChanged() {
    if (backPanel) {
        backPanel->SetPosition(BackPosition());
    }
}

// The container recorded earlier is the menu layer of the city the game had then, so the frames
// have to move to the new one.
void Screen::HandleGameCityChanged() {
    if (game) {
        AddToCity(game->GetCity());
    }
}

void Screen::SetPosition(Vector2 value) {
    frame->SetPosition(value);
    globalFrame->SetPosition(value);
}

void Screen::SetRotation(float value) {
    frame->SetRotation(value);
    globalFrame->SetRotation(value);
}

void Screen::SetScale(float value) {
    frame->SetScale(value);
    globalFrame->SetScale(value);
}

void Screen::AddToCity(City& city) {
    container = &city.GetCityLayer().MenuLayer();
    containerWatch = container->Watch();
    if (isVisible) {
        PlaceFramesIn(*container);
    }
}

void Screen::AddToGame(Game& value) {
    AddToCity(value.GetCity());
    game = &value;
}

void Screen::AddToUI() {
    Scene* scene = Scene::Current();
    if (scene) {
        container = &scene->OverlayStage();
        containerWatch = container->Watch();
        if (isVisible) {
            PlaceFramesIn(*container);
        }
    }
    // Cleared even when there is no scene. BackPosition takes a null game to mean that the aspect
    // scale has to be divided out.
    game = nullptr;
}

void Screen::SetIsBackVisible(bool value) {
    if (value == isBackVisible) {
        return;
    }
    isBackVisible = value;
    if (backPanel) {
        backPanel->SetIsVisible(value);
    }
}

// A new direction rebuilds the button with the default key, layer and size, dropping what an
// earlier ConfigureBackButton call set. The same direction leaves the button untouched.
void Screen::SetBackDirection(CardinalDirection value) {
    if (value == backDirection) {
        return;
    }
    ConfigureBackButton(value, KeyCode::Escape, 0, -1.0f, KeyCode::None);
}

void Screen::ConfigureBackButton(CardinalDirection direction, KeyCode shortcutKey, int layer, float size,
                                 KeyCode alternateShortcutKey) {
    backDirection = direction;
    // The old panel is released and detached before it is destroyed, and backButton is cleared
    // with it because it points into that panel.
    if (backPanel) {
        backPanel->Release();
        backPanel->RemoveFromContainer();
        backPanel.reset();
        backButton = nullptr;
    }
    if (direction == CardinalDirection::NONE) {
        return;
    }
    backPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    IconButton* button = backPanel->AddIconButton(
        CreateBackIcon(direction, size, layer), [this](Button* b, const FTouch* touch) { OnBack(b, touch); },
        BackTouchTolerance, shortcutKey);
    button->SetAudioProfile(UIAudioProfile::Back);
    button->SetAlternateShortcutKey(alternateShortcutKey);
    button->SetTouchPriorityOverride(Constants::HIGH_TOUCH_PRIORITY);
    backButton = button;
    backPanel->SetIsVisible(isBackVisible);
    // Built before it is placed, because BackPosition works from the panel's width and height.
    backPanel->Build(0.0f, 0.5f);
    frame->AddPanel(*backPanel, BackPosition());
}

std::unique_ptr<Icon> Screen::CreateBackIcon(CardinalDirection direction, float size, int layer) {
    return std::make_unique<Icon>(theme, direction, Constants::BLACK, size, layer);
}

Vector2 Screen::BackPosition() const {
    const Vector2 safe =
        Platform::HasInstance() ? Platform::Instance().GetSafeAreaOffset(CardinalDirection::WEST) : Vector2();
    float x = 0.0f;
    float y = 0.0f;
    if (Corvane::screen) {
        x = safe.x - Corvane::screen->width * 0.5f;
        y = Corvane::screen->height * 0.5f;
    }
    // Divides before the panel size and margins are added, so those stay in the frame's own units.
    // On a 1024 by 768 screen with no safe offset, a scale of 1 and a 60 by 60 panel, the result
    // is x = -512 + 60 + 18 = -434 and y = 384 - 30 - 13 = 341.
    if (!game) {
        const IAppServices* app = AppServices::Installed();
        const float aspectScale = app ? app->AspectScale() : 1.0f;
        if (aspectScale != 0.0f) {
            x /= aspectScale;
            y /= aspectScale;
        }
    }
    const float panelWidth = backPanel ? backPanel->Width() : 0.0f;
    const float panelHeight = backPanel ? backPanel->Dimensions().height : 0.0f;
    return {x + panelWidth + MARGIN + 3.0f, y - panelHeight / 2.0f - (MARGIN - 2.0f)};
}

} // namespace UI
