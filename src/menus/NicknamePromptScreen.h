#pragma once
// The pop-up that asks the player for a nickname (the name the daily boards show): a line saying what it is for,
// a box showing what is typed (an input method's word being composed included, before it is committed) and a
// tick and a cross. Typing goes through the desktop keyboard (ui/TouchKeyboard.h: whole valid characters, one
// line, at most MaxLength characters). Return or the tick answers the typed name with the white space at its ends
// taken off, and only when something is left; Escape or the cross answers an empty name (none chosen). Each
// showing answers once, then the pop-up fades out. The name is drawn in the dynamic font, which has every
// script's glyphs.

#include "menus/PopupScreen.h"
#include "ui/TouchKeyboard.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CrossButton;
class Label;
class Panel;
class TextField;
class TickButton;

class NicknamePromptScreen : public PopupScreen {
public:
    // Characters a nickname may have (the prompt's text says so).
    static constexpr std::size_t MaxLength = 12;
    // Hears the chosen name; empty: the player chose none.
    using OnDone = std::function<void(const std::string& nickname)>;

    NicknamePromptScreen(Menu& menu, float scale, OnDone onDone);
    ~NicknamePromptScreen() override;

    void Update(const TimeInterval& time) override;
    // The screen it stands over steps aside while it shows (its buttons would otherwise stand in front of it).
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void Release() override;

    // The tick and the cross, as their presses do.
    void Confirm();
    void Cancel();
    // Whether this showing has answered.
    bool HasAnswered() const { return answered; }

    // `text` without the white space at its ends.
    static std::string Trimmed(std::string_view text);

    Panel& GetPanel() { return *panel; }
    Label* MessageLabel() const { return messageLabel; }
    TextField& Field() const { return *field; }
    TickButton* ConfirmButton() const { return confirmButton; }
    CrossButton* CancelButton() const { return cancelButton; }
    TouchKeyboard* Keyboard() const { return keyboard.get(); }

private:
    void Answer(const std::string& nickname);
    void ShowTyped();
    void ResetPanelPosition();

    std::unique_ptr<Panel> panel;
    std::unique_ptr<TextField> field;
    Label* messageLabel = nullptr;       // owned by the panel
    TickButton* confirmButton = nullptr; // owned by the panel
    CrossButton* cancelButton = nullptr; // owned by the panel
    std::unique_ptr<TouchKeyboard> keyboard;
    OnDone onDone;
    UI::Screen* covered = nullptr; // the screen hidden behind it, shown again when it goes
    std::string shown;             // the box's text, as last set
    bool answered = true;
    bool released = false;
};
