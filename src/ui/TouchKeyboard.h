#pragma once
// The device keyboard that text prompts open. On a phone it is the system's on-screen keyboard; here it is the
// engine's text input: what the keyboard or an input method commits (a CJK input method's finished words
// included), Backspace, and Ctrl+V pasting the clipboard's text. Return finishes the entry, Escape cancels it.
//
// Nothing outside is trusted: typed and pasted bytes keep only whole, valid UTF-8 characters, control characters
// are dropped (the text is one line), and the text never grows beyond MaxLength characters; what does not fit is
// left out. The keyboard shows at its second update, as a phone's slides in a moment after it was asked for.

#include <cstddef>
#include <string>
#include <string_view>

class EngineInput;

enum class TouchKeyboardStatus { Visible, Done, Canceled, LostFocus };

enum class TouchKeyboardType { Default, EmailAddress };

class TouchKeyboard {
public:
    static constexpr std::size_t MaxLength = 254; // characters; the longest e-mail address there is

    // An open keyboard prefilled with `initialText` (cleaned and cut as typed text is), taking at most
    // `maxLength` characters (at most MaxLength).
    TouchKeyboard(std::string_view initialText, TouchKeyboardType type, std::size_t maxLength = MaxLength);

    // Once a frame, by the owner: takes the frame's keys and text. Nothing happens once the keyboard is closed.
    void Update(const EngineInput& input);

    bool IsVisible() const { return visible; }
    bool IsActive() const { return active; }
    // Closes it without an answer; the status is then LostFocus unless it had one.
    void Deactivate();
    TouchKeyboardStatus Status() const { return status; }
    TouchKeyboardType Type() const { return type; }
    const std::string& Text() const { return text; }
    std::size_t Length() const { return length; }
    std::size_t MaxCharacters() const { return maxLength; }
    // The input method's word being composed, shown but not yet part of the text.
    const std::string& Composition() const { return composition; }

    // Appends the whole valid, printable characters of `raw` to `out` while `out` holds fewer than `maxLength`;
    // answers the characters appended.
    static std::size_t AppendClean(std::string& out, std::size_t outLength, std::string_view raw,
                                   std::size_t maxLength);

private:
    void Insert(std::string_view raw);
    void RemoveLast();

    TouchKeyboardType type;
    std::size_t maxLength;
    TouchKeyboardStatus status = TouchKeyboardStatus::Visible;
    std::string text;
    std::string composition;
    std::size_t length = 0; // characters in `text`
    bool visible = false;
    bool opening = false; // updated once, shows at the next update
    bool active = true;
};
