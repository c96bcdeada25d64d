/*
 * Keeps a list of panels, each with a life watch, beside the container's own child links, and
 * forwards calls through that list. The watch is asked before a stored pointer is used, because
 * the list itself is not told when a panel is destroyed.
 */
#include "ui/Frame.h"

#include "ui/Panel.h"

#include <algorithm>

namespace UI {

template <typename F> void Frame::ForEachPanel(F&& f) const {
    // A panel may be removed by what is done to another; walk a copy.
    const std::vector<Entry> listed = panels;
    for (const Entry& e : listed) {
        // Asked on each turn, not once beforehand, so a panel destroyed by an earlier call of this
        // same walk is skipped. A panel merely removed during the walk is still in the copy and
        // still gets its call.
        if (e.watch.IsAlive()) {
            f(*e.panel);
        }
    }
}

void Frame::AddPanel(Panel& panel) {
    panel.SetIsLocked(isLocked);
    panels.push_back({&panel, panel.Watch()});
    panel.Build(0.5f, 0.5f);
    AddChild(&panel);
}

void Frame::AddPanel(Panel& panel, Vector2 position) {
    AddPanel(panel);
    panel.SetPosition(position);
}

void Frame::RemovePanel(Panel& panel, bool preservePanel) {
    // Matches by address, so a panel added twice loses both entries at once.
    panels.erase(std::remove_if(panels.begin(), panels.end(), [&](const Entry& e) { return e.panel == &panel; }),
                 panels.end());
    // Unlinked before the release, while the panel is still whole.
    panel.RemoveFromContainer();
    if (!preservePanel) {
        panel.Release();
    }
}

void Frame::Reset(bool tween) {
    ForEachPanel([tween](Panel& p) { p.Reset(tween); });
}

void Frame::HandleThemeChanged(const Theme* theme) {
    ForEachPanel([theme](Panel& p) { p.HandleThemeChanged(theme); });
}

void Frame::CancelButtonTouches() {
    ForEachPanel([](Panel& p) { p.CancelButtonTouches(); });
}

void Frame::SetIsLocked(bool value) {
    // Setting the value already held reaches no panel, so a lock set directly on one panel
    // survives it.
    if (value == isLocked) {
        return;
    }
    isLocked = value;
    ForEachPanel([value](Panel& p) { p.SetIsLocked(value); });
}

std::vector<Panel*> Frame::Panels() const {
    std::vector<Panel*> live;
    for (const Entry& e : panels) {
        if (e.watch.IsAlive()) {
            live.push_back(e.panel);
        }
    }
    return live;
}

} // namespace UI
