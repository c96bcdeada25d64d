#pragma once
// The arbitration group of the buttons of one panel (or of several panels that share it). Once per frame, and
// again at the start of every touch, it decides which single button of the group is the over button, the only
// one that may take a touch: a high-priority button under the pointer always wins; else the current over button
// keeps the role while the pointer stays on it; else the earliest button in the list under the pointer. It also
// runs the group's radio selection and keyboard shortcuts.
//
// The list holds buttons in the order they were created with the context, which is the tie-break of every pass.
// Buttons are owned elsewhere and leave the list when destroyed; the context must not be destroyed while one of
// its passes runs. A key triggers at most one shortcut a frame across every context: the application empties the
// handled keys once per frame after the controller's update. Main thread only.

#include "engine/EngineInput.h"
#include "engine/LifeToken.h"

#include <vector>

namespace UI {
class Button;
}

class ButtonContext {
public:
    ButtonContext() = default;
    ButtonContext(const ButtonContext&) = delete;
    ButtonContext& operator=(const ButtonContext&) = delete;
    ~ButtonContext();

    void AddButton(UI::Button* button);
    void RemoveButton(UI::Button* button);
    // Empties the list and forgets the over button without telling anybody.
    void Clear();
    // Releases every button (none takes touches any more); the list stays.
    void Release();
    // Arbitration, then the shortcut pass.
    void Update();
    // Forgets the over button and tells every button; without `tween` the buttons' animations jump to rest.
    void Reset(bool tween);
    UI::Button* OverButton() const { return overButton; }
    void CheckShortcutKeys();
    void CancelTouches();
    void OnRadioSelect(UI::Button* newSelectedButton);
    bool AnyRadioButtonSelected() const;
    const std::vector<UI::Button*>& Buttons() const { return buttons; }

    static void ClearHandledKeys();
    static bool IsKeyHandled(KeyCode key);
    static std::size_t HandledKeyCount();

    LifeWatch Watch() const { return life.Watch(); }

private:
    void ChangeOverButton(UI::Button* candidate);

    std::vector<UI::Button*> buttons;
    UI::Button* overButton = nullptr;
    LifeToken life;
};
