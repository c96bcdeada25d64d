/*
 * Owns one icon per state and swaps the attached one when the toggle state changes.
 * HandleToggleChanged leads to SetIcon, which either replaces the icon at once or runs two tweens
 * together, one shrinking the old icon and one growing the new. Both tweens hold bare icon
 * pointers, so they must end before the icons do.
 */
#include "ui/IconTogglebox.h"

#include "engine/TweenManager.h"
#include "framework/text/FontDatabase.h"
#include "ui/UISizes.h"

#include <algorithm>

// The base is initialised before the members, so stateIcons.size() is read before the vector is
// moved into icons.
IconTogglebox::IconTogglebox(const Theme* theme, std::vector<std::unique_ptr<Icon>> stateIcons, int initialState,
                             ButtonContext* context, bool animates)
    : Togglebox(initialState, static_cast<int>(stateIcons.size()), context), icons(std::move(stateIcons)),
      doesAnimate(animates) {
    float largest = 0.0f;
    for (auto& icon : icons) {
        if (icon->Size() <= 0.0f) {
            icon->SetSize(UI::FallbackLineHeight(FontDatabase::Helvetica45Bold));
        }
        largest = std::max(largest, icon->Size());
    }
    // A square centred on the origin that fits the largest icon: a size of 24 gives -12, -12, 24,
    // 24.
    SetDimensions({-largest * 0.5f, -largest * 0.5f, largest, largest});
    if (!icons.empty()) {
        SetIcon(toggleState, false);
    }
    HandleThemeChanged(theme);
}

IconTogglebox::~IconTogglebox() {
    TweenManager::Instance().StopTweensOf(this);
    RemoveAllChildren();
}

void IconTogglebox::SetIcon(int index, bool animate) {
    if (index < 0 || index >= static_cast<int>(icons.size())) {
        return;
    }
    // Read before the old icon shrinks, because the new one ends at this scale.
    const float e = currentIcon ? currentIcon->scale() : 1.0f;
    if (currentIcon) {
        Icon* leaving = currentIcon;
        if (animate) {
            TweenConfig config;
            config.SetTarget(Watch(), this)
                .FloatProp([leaving] { return leaving->scale(); }, [leaving](float v) { leaving->SetScale(v); }, 0.0f)
                .SetEaseType(EaseType::BackOut)
                .OnComplete([this, leaving] {
                    // Toggling from 0 to 1 and back within half a second makes the leaving icon
                    // current again; it must then stay attached.
                    if (leaving != currentIcon) {
                        leaving->RemoveFromContainer();
                    }
                });
            TweenManager::Instance().To(0.5f, std::move(config));
        } else {
            leaving->RemoveFromContainer();
        }
    }
    currentIcon = icons[static_cast<std::size_t>(index)].get();
    AddChild(currentIcon);
    if (animate) {
        Icon* arriving = currentIcon;
        arriving->SetScale(0.0f);
        TweenConfig config;
        config.SetTarget(Watch(), this)
            .FloatProp([arriving] { return arriving->scale(); }, [arriving](float v) { arriving->SetScale(v); }, e)
            .SetEaseType(EaseType::ElasticOut);
        TweenManager::Instance().To(0.7f, std::move(config));
    } else {
        currentIcon->SetScale(e);
    }
}

void IconTogglebox::HandleToggleChanged(int newState) {
    SetIcon(newState, doesAnimate);
}

void IconTogglebox::HandleThemeChanged(const Theme* theme) {
    for (auto& icon : icons) {
        icon->HandleThemeChanged(theme);
    }
}
