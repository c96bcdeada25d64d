/*
 * Runs one keyboard session for each showing of the popup. HandleTransitionIn creates the
 * keyboard, Update polls it, and awaitingKeyboardInput notes that it has been seen on screen, so
 * that a Done or Canceled status counts only after that. Each way out of the session goes through
 * Close, which clears the flag and so keeps a finished text from being delivered twice. The last
 * finished text is kept as the starting text of the next session.
 */
#include "menus/TouchKeyboardPromptScreen.h"

#include "engine/Engine.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "menus/Menu.h"
#include "simulation/common/TimeInterval.h"
#include "ui/Label.h"
#include "ui/Panel.h"

TouchKeyboardPromptScreen::TouchKeyboardPromptScreen(Menu& menu, float scale, StringId message, OnKeyboardDone onDone)
    : PopupScreen(menu), panel(std::make_unique<Panel>(theme, ConfirmationPopupScreen::MessageWidth(), false, nullptr)),
      onDoneHandler(std::move(onDone)) {
    const float width = ConfirmationPopupScreen::MessageWidth();
    confirmLabel = panel->AddParagraph(StringKey(message), ConfirmationPopupScreen::MessageFont(),
                                       TextJustification::Center, 4.0f, 4.0f, 1);
    confirmLabel->SetAnchorX(0.5f);
    confirmLabel->SetPosition(width * 0.5f, 0.0f);
    panel->Build(0.5f, 0.0f);
    GetFrame().AddPanel(*panel);
    // The message starts transparent and is faded in by ShowPrompt once the keyboard is up.
    panel->SetAlpha(0);
    SetScale(scale);
}

TouchKeyboardPromptScreen::~TouchKeyboardPromptScreen() {
    Release();
}

void TouchKeyboardPromptScreen::Release() {
    if (released) {
        return;
    }
    released = true;
    // The tween's callbacks hold a raw pointer to the panel, so it stops before the panel is
    // released.
    panelTween.Stop();
    panel->Release();
    PopupScreen::Release();
}

float TouchKeyboardPromptScreen::KeyboardHeight() const {
    const float height = Corvane::screen ? Corvane::screen->pixelHeight : 0.0f;
    return 0.75f * height;
}

void TouchKeyboardPromptScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    PopupScreen::HandleTransitionIn(previousScreen);
    // A new keyboard for each showing drops the finished status of the last one.
    keyboard = std::make_unique<TouchKeyboard>(previousEmailAddress, TouchKeyboardType::EmailAddress);
}

void TouchKeyboardPromptScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    TweenPanelAlpha(0.0f);
    PopupScreen::HandleTransitionOut(nextScreen);
}

void TouchKeyboardPromptScreen::TweenPanelAlpha(float to) {
    // Two running tweens would both write the alpha, so the old one ends first.
    panelTween.Stop();
    Panel* shown = panel.get();
    panelTween = TweenManager::Instance().To(
        FadeDuration, TweenConfig()
                          .SetTarget(shown->Watch(), shown)
                          .FloatProp([shown] { return static_cast<float>(shown->alpha()); },
                                     [shown](float v) { shown->SetAlpha(static_cast<int>(v + 0.5f)); }, to));
}

void TouchKeyboardPromptScreen::ShowPrompt() {
    TweenPanelAlpha(255.0f);
}

void TouchKeyboardPromptScreen::ResetPanelPosition() {
    GetFrame().Reset(false);
    // In points: the keyboard covers the lower three quarters; the message sits in the middle of the rest.
    const float screenHeight = Corvane::screen ? Corvane::screen->height : 0.0f;
    // Positions count from the screen's centre: a height of 800 gives k = 600 and a y of 600 + 100
    // - 400 = 300.
    const float k = 0.75f * screenHeight;
    panel->SetPosition(0.0f, k + (screenHeight - k) * 0.5f - screenHeight * 0.5f);
}

void TouchKeyboardPromptScreen::HideKeyboard() {
    if (keyboard && keyboard->IsActive()) {
        keyboard->Deactivate();
    }
}

void TouchKeyboardPromptScreen::Close() {
    Hide();
    HideKeyboard();
    awaitingKeyboardInput = false;
}

void TouchKeyboardPromptScreen::Update(const TimeInterval& time) {
    if (keyboard) {
        // The keyboard is polled once a frame, here, while the prompt is modal.
        keyboard->Update(Engine::Get().Input());
        if (keyboard->IsVisible() && !awaitingKeyboardInput) {
            awaitingKeyboardInput = true;
            ShowPrompt();
            // The position is worked out at the first appearance and kept for later showings.
            if (!hasCalculatedPanelPositon) {
                ResetPanelPosition();
                hasCalculatedPanelPositon = true;
            }
        } else if (keyboard->Status() == TouchKeyboardStatus::Canceled && awaitingKeyboardInput) {
            Close();
        } else if (Engine::Get().Input().GetKeyDown(KeyCode::Escape)) {
            Close();
        } else if (keyboard->Status() == TouchKeyboardStatus::Done && awaitingKeyboardInput) {
            // The text is stored before the handler runs, and the prompt closes after it; a
            // cancelled session leaves the earlier text in place.
            previousEmailAddress = keyboard->Text();
            const std::string text = previousEmailAddress;
            if (onDoneHandler) {
                onDoneHandler(text);
            }
            Close();
        }
    }
    PopupScreen::Update(time);
}
