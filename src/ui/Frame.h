#pragma once
// The container of a screen's panels: it builds each panel it is given centred on the panel's origin and hands lock
// state, theme, reset and touch cancellation on to all of them in the order they were added. Panels are linked, not
// owned (their screen owns them); one destroyed while still listed is passed over.

#include "engine/LifeToken.h"
#include "engine/Vector2.h"
#include "framework/FContainer.h"

#include <vector>

class Panel;
class Theme;

namespace UI {

class Frame : public FContainer {
public:
    Frame() = default;
    ~Frame() override = default;

    // The panel takes the frame's lock, is built anchored at its centre (a panel built before keeps its anchor) and
    // becomes a child.
    void AddPanel(Panel& panel);
    void AddPanel(Panel& panel, Vector2 position);
    // Unless `preservePanel`, the panel is released too, so its buttons stop taking touches.
    void RemovePanel(Panel& panel, bool preservePanel);

    void Reset(bool tween);
    void HandleThemeChanged(const Theme* theme);
    void CancelButtonTouches();
    void HandleResolutionChanged(int width, int height) {
        (void)width;
        (void)height;
    }

    bool IsLocked() const { return isLocked; }
    void SetIsLocked(bool value);

    // The live panels, in the order added.
    std::vector<Panel*> Panels() const;

private:
    struct Entry {
        Panel* panel;
        LifeWatch watch;
    };
    template <typename F> void ForEachPanel(F&& f) const;

    std::vector<Entry> panels;
    bool isLocked = false;
};

} // namespace UI
