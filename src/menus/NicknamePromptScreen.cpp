/*
 * Runs a modal question for a short name, from the keyboard to one answer. HandleTransitionIn
 * hides the screen behind, opens a fresh keyboard and clears `answered`; Update then feeds the
 * keyboard and mirrors its text into the box through ShowTyped. Return, Escape and both buttons
 * all end in Answer, which sets `answered`, hides the pop-up and calls the handler. That flag
 * starts out true, so nothing can be answered before the first showing.
 */
#include "menus/NicknamePromptScreen.h"

#include "engine/Engine.h"
#include "framework/text/FontDatabase.h"
#include "menus/TextField.h"
#include "simulation/common/TimeInterval.h"
#include "text/StringKey.h"
#include "ui/FontMetrics.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/TickButton.h"

namespace {

// Comes off both sides of the box and is passed to the field as well: a message 300 wide gives the
// field 300 * 0.8 - 16 = 224.
constexpr float BoxPadding = 8.0f;
constexpr float ButtonOffset = 1.57f; // button sizes either side of the centre
constexpr const char* Caret = "|";

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

// Narrows a range from both ends: for two blanks, "ab" and one blank, begin stops at 2 and end at
// 4. Text of blanks alone brings begin up to end and gives an empty string.
std::string NicknamePromptScreen::Trimmed(std::string_view text) {
    // Only ASCII blanks: the keyboard already keeps out control characters, and a wide space is a character the
    // player typed on purpose.
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsSpace(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

NicknamePromptScreen::NicknamePromptScreen(Menu& menu, float scale, OnDone done)
    : PopupScreen(menu), panel(std::make_unique<Panel>(theme, ConfirmationPopupScreen::MessageWidth(), false, nullptr)),
      onDone(std::move(done)) {
    const float width = ConfirmationPopupScreen::MessageWidth();
    const StringKey message(StringId::NICKNAME_PROMPT,
                            MakeStringParameters({{StringParameterId::NUM, std::to_string(MaxLength)}}));
    messageLabel =
        panel->AddParagraph(message, ConfirmationPopupScreen::MessageFont(), TextJustification::Center, 4.0f, 4.0f, 1);
    messageLabel->SetAnchorX(0.5f);
    messageLabel->SetPosition(width * 0.5f, 0.0f);

    // The box is as wide as the message, less a margin: wide enough for the longest name in wide characters.
    field = std::make_unique<TextField>(theme, menu, FontDatabase::Helvetica24D, width * 0.8f - 2.0f * BoxPadding,
                                        BoxPadding, TextField::OpenHandler([](UI::Button*, const FTouch*) {}),
                                        StringId::NONE, 1);
    panel->AddElement(*field, {width * 0.5f, 0.0f});

    // The heights given here are only placeholders, as ResetPanelPosition stacks the rows at each
    // showing. Sideways, a button size of 40 puts the two centres 62.8 either side of the middle.
    const float size = ConfirmationPopupScreen::ButtonSize();
    confirmButton = panel->AddTickButton(size, 1, [this](UI::Button*, const FTouch*) { Confirm(); });
    panel->AddElement(*confirmButton, {width * 0.5f - ButtonOffset * size, 0.0f});
    cancelButton = panel->AddCrossButton(size, 1, [this](UI::Button*, const FTouch*) { Cancel(); });
    panel->AddElement(*cancelButton, {width * 0.5f + ButtonOffset * size, 0.0f});
    panel->Build(0.5f, 0.0f);
    GetFrame().AddPanel(*panel);
    SetScale(scale);
    // With no keyboard yet and `answered` still true, the text is empty and no caret is added; the
    // call just leaves the tick disabled.
    ShowTyped();
}

NicknamePromptScreen::~NicknamePromptScreen() {
    Release();
}

// Runs once, whether called by the owner or by the destructor; the field and the panel go before
// the base class.
void NicknamePromptScreen::Release() {
    if (released) {
        return;
    }
    released = true;
    covered = nullptr; // it goes with the menu
    keyboard.reset();
    field->Release();
    panel->Release();
    PopupScreen::Release();
}

void NicknamePromptScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    PopupScreen::HandleTransitionIn(previousScreen);
    // Only a visible screen other than this one is hidden, so HandleTransitionOut never shows a
    // screen that was already hidden before.
    if (previousScreen && previousScreen != this && previousScreen->IsVisible()) {
        covered = previousScreen;
        covered->SetIsVisible(false);
    }
    answered = false;
    keyboard = std::make_unique<TouchKeyboard>("", TouchKeyboardType::Default, MaxLength);
    ShowTyped();
    ResetPanelPosition();
}

void NicknamePromptScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    PopupScreen::HandleTransitionOut(nextScreen);
    if (covered) {
        covered->SetIsVisible(true);
        covered = nullptr;
    }
}

void NicknamePromptScreen::ResetPanelPosition() {
    GetFrame().Reset(false);
    // Top to bottom: the message, the box, the buttons; the whole centred on the screen.
    const float messageHeight = messageLabel->textRect().height;
    const float boxHeight = field->Dimensions().height;
    const float gap = ConfirmationPopupScreen::ButtonSize() * 0.5f;
    // Heights count downwards from the message's top at 0. With a message 40 high, a box of 30 and
    // buttons of 40, the gap is 20, the box's centre lies at -75 and the buttons' at -130; the
    // panel then moves up by 65, half that depth.
    const float boxCentre = -(messageHeight + gap + boxHeight * 0.5f);
    field->SetPosition(field->GetPosition().x, boxCentre);
    const float buttons = boxCentre - boxHeight * 0.5f - gap - ConfirmationPopupScreen::ButtonSize() * 0.5f;
    confirmButton->SetPosition(confirmButton->GetPosition().x, buttons);
    cancelButton->SetPosition(cancelButton->GetPosition().x, buttons);
    panel->SetPosition(0.0f, -buttons * 0.5f);
}

void NicknamePromptScreen::ShowTyped() {
    std::string text = keyboard ? keyboard->Text() + keyboard->Composition() : std::string();
    if (!answered) {
        text += Caret;
    }
    if (text != shown) {
        shown = text;
        field->SetValue(shown);
    }
    // Looks at committed text only: a word still being composed shows in the box but does not
    // enable the tick.
    const bool any = keyboard && !Trimmed(keyboard->Text()).empty();
    if (confirmButton->IsEnabled() != any) {
        confirmButton->SetIsEnabled(any);
    }
}

void NicknamePromptScreen::Confirm() {
    // The buttons can still be pressed after an answer while the pop-up goes away, and there is no
    // keyboard before the first showing.
    if (answered || !keyboard) {
        return;
    }
    const std::string name = Trimmed(keyboard->Text());
    if (!name.empty()) {
        Answer(name);
    }
}

void NicknamePromptScreen::Cancel() {
    if (!answered) {
        Answer(std::string());
    }
}

void NicknamePromptScreen::Answer(const std::string& nickname) {
    // Set first, so that ShowTyped drops the caret and a further press or Update cannot answer a
    // second time.
    answered = true;
    if (keyboard) {
        keyboard->Deactivate();
    }
    ShowTyped();
    Hide();
    if (onDone) {
        // The handler may show the pop-up again: it is called last, on a copy.
        OnDone handler = onDone;
        handler(nickname);
    }
}

void NicknamePromptScreen::Update(const TimeInterval& time) {
    if (keyboard && !answered) {
        keyboard->Update(Engine::Get().Input());
        if (keyboard->Status() == TouchKeyboardStatus::Canceled) {
            Cancel();
        } else if (keyboard->Status() == TouchKeyboardStatus::Done) {
            const std::string name = Trimmed(keyboard->Text());
            // The new keyboard starts with the old one's text, which is read before the assignment
            // destroys the old one; blanks already typed are kept.
            if (name.empty()) {
                // Return on a blank name chooses nothing yet: the keyboard opens again for more typing.
                keyboard = std::make_unique<TouchKeyboard>(keyboard->Text(), TouchKeyboardType::Default, MaxLength);
            } else {
                Answer(name);
            }
        }
        // Answer has already refreshed the box, so this is for a showing that is still open.
        if (!answered) {
            ShowTyped();
        }
    }
    PopupScreen::Update(time);
}
