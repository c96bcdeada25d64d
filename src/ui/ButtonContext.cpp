/*
 * Chooses the one button of a group that counts as hovered, runs the group's shortcut keys and
 * keeps its radio buttons exclusive. Update does the first two: it refreshes hover in priority
 * order, announces a change through ChangeOverButton and then checks the keys. The list of handled
 * keys is shared by the contexts and grows until ClearHandledKeys empties it. Buttons are held as
 * plain pointers, and loops that call their hooks go by index, because a hook may add or remove
 * buttons and invalidate iterators.
 */
#include "ui/ButtonContext.h"

#include "engine/Engine.h"
#include "ui/Button.h"

#include <algorithm>

namespace {
// The keys that have triggered a shortcut in this frame, shared by every context.
std::vector<KeyCode>& HandledKeys() {
    // Built on first use with room for each key code, so recording keys normally needs no further
    // allocation.
    static std::vector<KeyCode> keys = [] {
        std::vector<KeyCode> v;
        v.reserve(static_cast<std::size_t>(KeyCode::Count));
        return v;
    }();
    return keys;
}
} // namespace

ButtonContext::~ButtonContext() {
    // Buttons that outlive their context stop referring to it: their watch sees it gone.
    buttons.clear();
}

void ButtonContext::AddButton(UI::Button* button) {
    if (button) {
        buttons.push_back(button);
    }
}

void ButtonContext::RemoveButton(UI::Button* button) {
    auto it = std::find(buttons.begin(), buttons.end(), button);
    if (it != buttons.end()) {
        buttons.erase(it);
    }
    // Update and Reset dereference overButton, so a destroyed button must not stay there.
    if (overButton == button) {
        overButton = nullptr;
    }
}

// Forgets the buttons without calling their hooks. They still refer to this context, and Context()
// keeps returning it while it lives.
void ButtonContext::Clear() {
    buttons.clear();
    overButton = nullptr;
}

void ButtonContext::Release() {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->Release();
    }
}

void ButtonContext::Update() {
    UI::Button* candidate = nullptr;
    bool decided = false;
    // High-priority buttons first; those after the first one over are not refreshed.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        UI::Button* b = buttons[i];
        if (!b->IsHighPriority()) {
            continue;
        }
        b->UpdateOverState();
        if (b->IsOver()) {
            // The same button is still hovered, so no hover hook runs and just the shortcuts
            // remain to be checked.
            if (b == overButton) {
                CheckShortcutKeys();
                return;
            }
            candidate = b;
            decided = true;
            break;
        }
    }
    if (!decided) {
        // The current over button keeps its role while the pointer stays on it.
        if (overButton && !overButton->IsHighPriority()) {
            overButton->UpdateOverState();
            if (overButton->IsOver()) {
                CheckShortcutKeys();
                return;
            }
        }
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            UI::Button* b = buttons[i];
            // These were tested above and found not to be under the pointer.
            if (b == overButton || b->IsHighPriority()) {
                continue;
            }
            b->UpdateOverState();
            if (b->IsOver()) {
                candidate = b;
                break;
            }
        }
    }
    // The candidate is still null when the pointer has left the group, which is announced as a
    // change to no button.
    if (candidate != overButton) {
        ChangeOverButton(candidate);
    }
    CheckShortcutKeys();
}

// Moving from A to B with C in the group runs A's HandleOverChanged(false), then
// HandleOverButtonChanged(B) on A and C, then B's HandleOverChanged(true). Until overButton is
// assigned, OverButton() still answers A. A hook may destroy the context, so the watch is checked
// on each round and before the assignment.
void ButtonContext::ChangeOverButton(UI::Button* candidate) {
    LifeWatch self = Watch();
    if (overButton) {
        overButton->HandleOverChanged(false);
    }
    for (std::size_t i = 0; self && i < buttons.size(); ++i) {
        if (buttons[i] != candidate) {
            buttons[i]->HandleOverButtonChanged(candidate);
        }
    }
    if (!self) {
        return;
    }
    overButton = candidate;
    if (candidate) {
        candidate->HandleOverChanged(true);
    }
}

void ButtonContext::Reset(bool tween) {
    if (overButton) {
        UI::Button* old = overButton;
        // SetIsOver leaves HandleOverChanged to the context for a grouped button, so the hook is
        // called separately on the next line.
        old->SetIsOver(false);
        old->HandleOverChanged(false);
    }
    overButton = nullptr;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->HandleOverButtonChanged(nullptr);
    }
    // The notifications above may have started animations; without tweening these are cut short,
    // which for an AnimButton means jumping to the end values.
    if (!tween) {
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            buttons[i]->CancelAnimation();
        }
    }
}

void ButtonContext::CheckShortcutKeys() {
    const EngineInput& input = Engine::Get().Input();
    std::vector<KeyCode>& handled = HandledKeys();
    LifeWatch self = Watch();
    for (std::size_t i = 0; self && i < buttons.size(); ++i) {
        UI::Button* b = buttons[i];
        const KeyCode key = b->ShortcutKey();
        // The alternate key counts just as an addition: a button without a main key is skipped
        // even if it has an alternate.
        if (key == KeyCode::None) {
            continue;
        }
        const KeyCode alternate = b->AlternateShortcutKey();
        // The key pressed is the one taken, so that a screen below does not act on an alternate key as well.
        KeyCode pressed = KeyCode::None;
        if (input.GetKeyDown(key)) {
            pressed = key;
        } else if (alternate != KeyCode::None && input.GetKeyDown(alternate)) {
            pressed = alternate;
        }
        // A key serves one button until the list is cleared. If two buttons share a key, the first
        // in the list takes it, and a later context finds it used.
        if (pressed == KeyCode::None || std::find(handled.begin(), handled.end(), pressed) != handled.end()) {
            continue;
        }
        // Recorded before the call, so that a context updated from within the click does not act
        // on the same key. The key counts as used even if the button is locked and ignores it.
        handled.push_back(pressed);
        b->HandleShortcutKeyDown();
    }
}

// A touch that ends after this raises SignalReleaseOutside instead of clicking, unless a move over
// the button presses it again first.
void ButtonContext::CancelTouches() {
    for (UI::Button* b : buttons) {
        b->CancelTouch();
    }
}

// Works in two passes, so that by the time a button hears of the new selection the others have
// been deselected. The second pass includes the selected button itself, which its hook must tell
// apart.
void ButtonContext::OnRadioSelect(UI::Button* newSelectedButton) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        UI::Button* b = buttons[i];
        if (b->IsRadio() && b != newSelectedButton) {
            b->SetIsSelected(false);
        }
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        UI::Button* b = buttons[i];
        if (b->IsRadio()) {
            b->HandleSelectedButtonChanged(newSelectedButton);
        }
    }
}

bool ButtonContext::AnyRadioButtonSelected() const {
    return std::any_of(buttons.begin(), buttons.end(), [](UI::Button* b) { return b->IsRadio() && b->IsSelected(); });
}

void ButtonContext::ClearHandledKeys() {
    HandledKeys().clear();
}

// True from the moment a button takes the key until ClearHandledKeys runs, whichever context the
// button belongs to.
bool ButtonContext::IsKeyHandled(KeyCode key) {
    const std::vector<KeyCode>& keys = HandledKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::size_t ButtonContext::HandledKeyCount() {
    return HandledKeys().size();
}
