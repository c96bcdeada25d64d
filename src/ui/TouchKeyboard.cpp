/*
 * Turns each frame's input into an edited line of UTF-8 text with a final status. Prefilled, typed
 * and pasted text all pass through Insert and AppendClean, so the filtering and the character
 * limit hold for each of them; Update then handles the keys that remove or close.
 */
#include "ui/TouchKeyboard.h"

#include "base/Utf8.h"
#include "engine/EngineInput.h"

TouchKeyboard::TouchKeyboard(std::string_view initialText, TouchKeyboardType keyboardType, std::size_t maxCharacters)
    : type(keyboardType), maxLength(maxCharacters < MaxLength ? maxCharacters : MaxLength) {
    Insert(initialText);
}

std::size_t TouchKeyboard::AppendClean(std::string& out, std::size_t outLength, std::string_view raw,
                                       std::size_t maxLength) {
    std::size_t added = 0;
    std::size_t index = 0;
    while (index < raw.size() && outLength + added < maxLength) {
        const std::size_t start = index;
        const char32_t c = Utf8::Decode(raw, index);
        // A replacement character decoded from a single byte means a bad byte; a real U+FFFD takes
        // three bytes and is kept.
        const bool malformed = c == Utf8::Replacement && index - start == 1;
        const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
        if (malformed || control) {
            continue;
        }
        out.append(raw.substr(start, index - start));
        ++added;
    }
    return added;
}

void TouchKeyboard::Insert(std::string_view raw) {
    length += AppendClean(text, length, raw, maxLength);
}

void TouchKeyboard::RemoveLast() {
    if (text.empty()) {
        return;
    }
    std::size_t cut = text.size() - 1;
    // Continuation bytes have the form 10xxxxxx, so stepping back over them finds the character's
    // first byte: for a final C3 A9 the cut moves from A9 to C3 and both go.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    text.resize(cut);
    --length;
}

void TouchKeyboard::Update(const EngineInput& input) {
    if (!active) {
        return;
    }
    if (!visible) {
        // It slides in over two frames; the frame that opened it may still carry the key that opened it.
        visible = opening;
        // The first update leaves visible false and the second makes it true; both return before
        // reading any input.
        opening = true;
        return;
    }
    composition.clear();
    AppendClean(composition, 0, input.CompositionText(), MaxLength);
    if (input.IsControlHeld() && input.GetKeyDown(KeyCode::V)) {
        Insert(input.ClipboardText());
    } else {
        Insert(input.TypedText());
    }
    // While a word is being composed, Backspace and Return are left to the input method.
    if (input.GetKeyDown(KeyCode::Backspace) && composition.empty()) {
        RemoveLast();
    }
    if (input.GetKeyDown(KeyCode::Escape)) {
        status = TouchKeyboardStatus::Canceled;
        active = visible = false;
        composition.clear();
    } else if (input.GetKeyDown(KeyCode::Return) && composition.empty()) {
        status = TouchKeyboardStatus::Done;
        active = visible = false;
    }
}

void TouchKeyboard::Deactivate() {
    if (!active) {
        return;
    }
    active = visible = false;
    composition.clear();
    if (status == TouchKeyboardStatus::Visible) {
        status = TouchKeyboardStatus::LostFocus;
    }
}
