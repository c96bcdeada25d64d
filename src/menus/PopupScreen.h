#pragma once
// A front-end screen shown modally over the current one (Menu::SetModalScreen): it fades in over 0.2 s where the
// camera looks, with the scene blurred behind it, and takes touches only once the fade is over; hiding fades it
// out and lifts the blur. A popup belongs to no slot of the menu.

#include "base/DeviceVariable.h"
#include "engine/TweenHandle.h"
#include "menus/MenuScreen.h"
#include "text/StringId.h"

#include <functional>
#include <memory>

class CrossButton;
class Font;
class Label;
class Panel;
class TickButton;

class PopupScreen : public MenuScreen {
public:
    static constexpr float FadeDuration = 0.2f; // seconds

    explicit PopupScreen(Menu& menu);

    void Show();
    void Hide();
    bool IsHiding() const { return isHiding; }
    // Seconds left of the running fade; -1 when none runs.
    float TransitionTimer() const { return transitionTimer; }

    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void Update(const TimeInterval& time) override;

private:
    void TweenAlpha(int from, int to);

    float transitionTimer = -1.0f;
    bool isHiding = false;
    TweenHandle alphaTween;
};

// A popup with a message and, where the caller gives their actions, a tick and a cross button.
class ConfirmationPopupScreen : public PopupScreen {
public:
    static float MessageWidth();
    static Font* MessageFont();
    static float ButtonSize();
    static float ButtonMargin();

    ConfirmationPopupScreen(Menu& menu, float scale, StringId stringId, std::function<void()> confirmEvent,
                            std::function<void()> cancelEvent);
    ~ConfirmationPopupScreen() override;

    void ResetPanelPosition();
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void Release() override;

    Panel& GetPanel() { return *panel; }
    Label* ConfirmLabel() const { return confirmLabel; }
    TickButton* ConfirmButton() const { return confirmButton; }
    CrossButton* CancelButton() const { return cancelButton; }

private:
    std::unique_ptr<Panel> panel;
    Label* confirmLabel = nullptr;       // owned by the panel
    TickButton* confirmButton = nullptr; // owned by the panel
    CrossButton* cancelButton = nullptr; // owned by the panel
};
