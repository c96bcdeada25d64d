/*
 * Animates the scale of one toolbar button and turns it into the room the button takes in the
 * layout. SetVisibility and SetScale only set up an animation, Update advances it, and the toolbar
 * then reads the result through Width. A space has no animation of its own: it works out its width
 * from the nearest visible buttons on either side. Width is more than a getter, as it also hides a
 * button that has finished closing and settles a space's stored scale.
 */
#include "ingame/AssetToolbarAtom.h"

#include "engine/Easing.h"
#include "framework/FContainer.h"
#include "ingame/AssetToolbar.h"
#include "ingame/AssetToolbarButton.h"
#include "simulation/common/TimeInterval.h"

#include <algorithm>

AssetToolbarAtom::AssetToolbarAtom(AssetToolbar& owner, int atomIndex, AssetToolbarButton* atomButton, float atomWidth)
    : panel(owner), width(atomWidth), index(atomIndex), button(atomButton) {
    if (button) {
        button->SetAtom(this);
    }
}

float AssetToolbarAtom::Width() {
    // A tweened hide leaves the button's visible flag set so that it can shrink. The flag is
    // cleared here once the scale has reached zero.
    if (!isVisible && widthScale == 0.0f && button) {
        button->SetIsVisible(false);
    }
    if (button) {
        return width * widthScale;
    }
    const float s = SpaceScale();
    if (s == widthScale) {
        return widthScale * SPACE_WIDTH;
    }
    // Looks on each side for the nearest visible button, stopping at another space, and keeps the
    // largest scale below 1. The value -1 means neither neighbour is still growing.
    float m = -1.0f;
    const int count = panel.AtomCount();
    for (int step : {-1, 1}) {
        for (int i = index + step; i >= 0 && i < count; i += step) {
            AssetToolbarAtom* atom = panel.GetAtom(i);
            if (atom->IsSpace()) {
                break;
            }
            if (!atom->isVisible) {
                continue;
            }
            if (atom->widthScale < 1.0f) {
                m = std::max(m, atom->widthScale);
            }
            break;
        }
    }
    if (m == -1.0f || m == 1.0f) {
        widthScale = s;
        return s * SPACE_WIDTH;
    }
    // Blends from the old scale to the target as the neighbour grows. With s = 1, m = 0.25 and
    // widthScale = 0.5 the result is 0.625, or 16.25 units. widthScale is left alone so that every
    // frame blends from the same start.
    return (s * m + (1.0f - m) * widthScale) * SPACE_WIDTH;
}

// Gives half a unit for each side with a visible button before the next space, so 0, 0.5 or 1. A
// side that runs off the end of the atoms makes it 0, so no gap opens at the toolbar's edge.
float AssetToolbarAtom::SpaceScale() const {
    if (button) {
        return 0.0f;
    }
    int sides = 0;
    const int count = panel.AtomCount();
    for (int step : {-1, 1}) {
        int i = index + step;
        for (; i >= 0 && i < count; i += step) {
            const AssetToolbarAtom* atom = panel.GetAtom(i);
            if (atom->IsSpace()) {
                break;
            }
            if (atom->isVisible) {
                ++sides;
                break;
            }
        }
        if (i < 0 || i >= count) {
            return 0.0f;
        }
    }
    return 0.5f * static_cast<float>(sides);
}

float AssetToolbarAtom::Position() const {
    if (!button) {
        return 0.0f;
    }
    return panel.IsHorizontal() ? button->x() : button->y();
}

void AssetToolbarAtom::SetPosition(float value) {
    if (!button) {
        return;
    }
    if (panel.IsHorizontal()) {
        button->SetX(value);
    } else {
        button->SetY(value);
    }
}

void AssetToolbarAtom::SetVisibility(FContainer& container, bool visible, bool tween, float delay) {
    if (!button || visible == isVisible) {
        return;
    }
    isVisible = visible;
    const float target = visible ? 1.0f : 0.0f;
    if (tween) {
        // Must come before SetIsVisible, because SetScale starts from 0 only if the button is
        // still hidden.
        SetScale(target, delay);
        button->SetIsVisible(true);
        if (visible) {
            button->SetScale(0.0f);
        }
    } else {
        forceUpdate = true;
        button->SetIsVisible(visible);
        widthScale = target;
    }
    if (visible && !button->container()) {
        container.AddChild(button);
    } else if (!visible && button->container()) {
        button->RemoveFromContainer();
    }
}

void AssetToolbarAtom::SetScale(float scale, float delay) {
    if (!button) {
        return;
    }
    startScale = button->isVisible() ? button->scale() : 0.0f;
    targetScale = scale;
    // Popping in or out takes the slow duration, while a change between two visible sizes, such as
    // 1 to 1.5, takes the fast one.
    animationDuration = (startScale == 0.0f || targetScale == 0.0f) ? ANIMATION_DURATION_SLOW : ANIMATION_DURATION_FAST;
    animationTime = animationDuration;
    animationDelay = delay;
}

void AssetToolbarAtom::Update(const TimeInterval& time) {
    float dt = time.UnsyncedDelta();
    if (animationDelay > 0.0f) {
        if (animationDelay >= dt) {
            animationDelay -= dt;
            return;
        }
        // The part of the frame left after the delay goes to the animation: a delay of 0.01 and a
        // frame of 0.016 leave 0.006.
        dt -= animationDelay;
        animationDelay = 0.0f;
    }
    if (animationTime > 0.0f) {
        animationTime = std::max(0.0f, animationTime - dt);
        if (button) {
            const float t = 1.0f - animationTime / animationDuration;
            // BackIn serves a button shrinking to nothing, ElasticOut any growth, and BackInOut a
            // shrink to a smaller visible size.
            EaseType ease = EaseType::BackIn;
            if (targetScale > startScale) {
                ease = EaseType::ElasticOut;
            } else if (targetScale > 0.0f) {
                ease = EaseType::BackInOut;
            }
            const float v = startScale + (targetScale - startScale) * Easing::Evaluate(ease, t);
            widthScale = v;
            button->SetScale(v);
            button->SetHeightOffset(v > 1.0f ? (v - 1.0f) * button->Radius() : 0.0f);
        }
    }
    forceUpdate = false;
}

void AssetToolbarAtom::Snap() {
    if (animationTime <= 0.0f) {
        return;
    }
    animationDelay = 0.0f;
    animationTime = 0.0f;
    // The animation no longer asks for an update, so this flag makes RequiresUpdate report the
    // change until the next Update.
    forceUpdate = true;
    if (button) {
        if (isVisible) {
            button->SetScale(targetScale);
        } else {
            button->SetIsVisible(false);
        }
    }
    widthScale = isVisible ? 1.0f : 0.0f;
}
