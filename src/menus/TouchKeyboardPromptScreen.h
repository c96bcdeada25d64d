#pragma once
// A modal popup that opens the device keyboard, shows a short message centred in the strip above it and hands
// the finished text back once. The keyboard's text is cleaned and bounded by the keyboard itself; what the text
// means (an e-mail address) is the receiver's to check.

#include "engine/TweenHandle.h"
#include "menus/PopupScreen.h"
#include "text/StringId.h"
#include "ui/TouchKeyboard.h"

#include <functional>
#include <memory>
#include <string>

class Label;
class Panel;

class TouchKeyboardPromptScreen : public PopupScreen {
public:
    using OnKeyboardDone = std::function<void(const std::string&)>;

    TouchKeyboardPromptScreen(Menu& menu, float scale, StringId message, OnKeyboardDone onDone);
    ~TouchKeyboardPromptScreen() override;

    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void Release() override;

    void ShowPrompt();
    void ResetPanelPosition();
    void HideKeyboard();
    // A fixed estimate: three quarters of the screen's height, in pixels.
    float KeyboardHeight() const;
    bool IsTouchScreenKeyboardVisible() const { return keyboard && keyboard->IsVisible(); }

    Panel& GetPanel() { return *panel; }
    Label* ConfirmLabel() const { return confirmLabel; }
    TouchKeyboard* Keyboard() const { return keyboard.get(); }
    bool IsAwaitingKeyboardInput() const { return awaitingKeyboardInput; }
    const std::string& PreviousEmailAddress() const { return previousEmailAddress; }

private:
    void Close();
    void TweenPanelAlpha(float to);

    std::unique_ptr<Panel> panel;
    Label* confirmLabel = nullptr; // owned by the panel
    OnKeyboardDone onDoneHandler;
    bool awaitingKeyboardInput = false;
    bool hasCalculatedPanelPositon = false;
    std::unique_ptr<TouchKeyboard> keyboard;
    std::string previousEmailAddress;
    TweenHandle panelTween;
    bool released = false;
};
