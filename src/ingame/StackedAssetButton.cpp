/*
 * Shows an upgrade count as a pile of discs and animates the changes. The four discs are built
 * once in BuildExtraGeometry and then attached, detached and recoloured by UpdateCount, while the
 * base button's circleContainer serves as the top of the pile. UpdateCount compares logicalCount
 * with visualCount, the count it last drew, to find which discs came or went, so visualCount is
 * written at its very end. A reserved upgrade, one being dragged, has its top disc taken away
 * before the count falls.
 */
#include "ingame/StackedAssetButton.h"

#include "base/Format.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "engine/TweenManager.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FSpriteGroup.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "geometry/IconFactory.h"
#include "ingame/AssetToolbar.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/Asset.h"

#include <algorithm>

namespace {

int MenuMeshPartition() {
    const Scene* scene = Scene::Current();
    return scene ? scene->MenuGeoPartitionId() : -1;
}

// Mixes t parts of a with 1 - t parts of b, rounded to the nearest step and fully opaque. With x =
// 0, y = 200 and t = 0.75 the sum is 50.5, stored as 50.
Color32 Blend(Color32 a, Color32 b, float t) {
    auto mix = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(static_cast<float>(x) * t + static_cast<float>(y) * (1.0f - t) + 0.5f);
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), 255};
}

} // namespace

// ---- One disc ----

StackedAssetButton::StackedAsset::StackedAsset(AssetType kind, const Theme* cityTheme, float defaultScale)
    : type(kind), theme(cityTheme), alertAnimator(*this) {
    circle = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircleSmall(), MenuMeshPartition(), 1);
    AddChild(circle.get());
    const Color32 background =
        Asset::IsPassive(type) ? theme->UiGreyColor().GetColor(theme) : UI::Constants::BLACK.GetColor(theme);
    icon = IconFactory::Instance().GetAssetIcon(type, 1.0f, UI::Constants::WHITE.GetColor(theme), background,
                                                MenuMeshPartition(), 1);
    if (icon) {
        AddChild(icon.get());
    }
    SetScale(defaultScale);
    // The pulse needs the same resting scale as the disc, or it would settle at another size.
    alertAnimator.SetDefaultScale(defaultScale);
    UpdateColor();
}

StackedAssetButton::StackedAsset::~StackedAsset() {
    // The shrinking tween in UpdateCount holds a raw pointer to the disc, so it must not outlive
    // it.
    TweenManager::Instance().StopTweensOf(this);
    RemoveAllChildren();
    RemoveFromContainer();
}

void StackedAssetButton::StackedAsset::SetDepth(int value) {
    if (value != z) {
        z = value;
        UpdateColor();
    }
}

void StackedAssetButton::StackedAsset::UpdateColor() {
    const Color32 c =
        Asset::IsPassive(type) ? theme->UiGreyColor().GetColor(theme) : UI::Constants::BLACK.GetColor(theme);
    // Deeper discs take another entry of the table; the clamp keeps the index within its four
    // places. The fading is a blend with the background colour, so the disc itself stays opaque
    // and the ones beneath do not show through.
    const float a = UI::Constants::STACKED_ASSET_ALPHA[static_cast<std::size_t>(std::clamp(z, 0, 3))];
    const Color32 blended = Blend(c, theme->BackgroundColor().GetColor(theme), a);
    circle->SetColor(blended);
    if (icon) {
        for (int i = 0; i < icon->PartCount(); ++i) {
            if (auto* part = dynamic_cast<FInstancedGeoSprite*>(icon->Part(i))) {
                // The first part of the icon stays white; the others follow the disc's colour and
                // so fade with it.
                part->SetColor(i == 0 ? UI::Constants::WHITE.GetColor(theme) : blended);
            }
        }
    }
}

void StackedAssetButton::StackedAsset::Thump() {
    // A pulse already running is left to finish, so repeated calls do not restart it.
    if (!alertAnimator.IsPulsing()) {
        alertAnimator.Start(PulseAnimator::PlayMode::Now, 1);
    }
}

// ---- The button ----

StackedAssetButton::StackedAssetButton(AssetToolbar& owner, Game& ownerGame, AssetType kind, ButtonContext* context,
                                       bool countShown)
    : AssetButton(owner, ownerGame, kind, context, countShown) {
    Initialise();
}

StackedAssetButton::~StackedAssetButton() {
    // The discs go while the button is still whole, since each takes itself out of its container
    // as it dies.
    for (auto& disc : stack) {
        disc.reset();
    }
}

float StackedAssetButton::StackOffset() const {
    // With the count hidden the offset is zero and the pile collapses into one place.
    return showCount ? DefaultStackOffset * AssetToolbar::AspectRatioDelta() : 0.0f;
}

Vector2 StackedAssetButton::Direction() const {
    return toolbar.Direction();
}

void StackedAssetButton::BuildExtraGeometry() {
    // Disc i gets its fixed place i steps along the toolbar, but none is attached yet; UpdateCount
    // does that as the count asks for it.
    for (int i = 0; i < MaxStackCount; ++i) {
        stack[static_cast<std::size_t>(i)] = std::make_unique<StackedAsset>(iconType, GetTheme(), activeRadius);
        stack[static_cast<std::size_t>(i)]->SetPosition(Direction() * (StackOffset() * static_cast<float>(i)));
    }
}

void StackedAssetButton::Attach(FNode& node) {
    // A disc already in place is not moved. A newcomer goes to the start of the child list, ahead
    // of the children already there.
    if (node.container() != this) {
        node.RemoveFromContainer();
        AddChildAtStart(&node);
    }
}

int StackedAssetButton::StackedDiscCount() const {
    // A disc still shrinking away counts too, as it stays attached until its tween ends.
    int count = 0;
    for (const auto& disc : stack) {
        count += disc->container() == this ? 1 : 0;
    }
    return count;
}

bool StackedAssetButton::IsShowingOutline() const {
    return outline && outline->container() == &circleContainer;
}

bool StackedAssetButton::IsShowingTopDisc() const {
    return circleContainer.container() == this && circle && circle->container() == &circleContainer;
}

void StackedAssetButton::HideCount() {
    showCount = false;
    for (auto& disc : stack) {
        disc->SetPosition(Vector2::Zero());
    }
}

void StackedAssetButton::ShowCount() {
    showCount = true;
    for (int i = 0; i < MaxStackCount; ++i) {
        stack[static_cast<std::size_t>(i)]->SetPosition(Direction() * (StackOffset() * static_cast<float>(i)));
    }
    UpdateCount();
}

void StackedAssetButton::Update(const TimeInterval& time) {
    AssetButton::Update(time);
    for (auto& disc : stack) {
        disc->Update(time.UnsyncedDelta());
    }
    // UpdateCount thumps only while the count is shown. With it hidden, the use of a dragged
    // upgrade is answered here, once, as the flag is cleared.
    if (!showCount && wasReservedAssetApplied) {
        Thump();
        wasReservedAssetApplied = false;
    }
}

Vector2 StackedAssetButton::NewAssetPosition() {
    // The place of the top disc: a count of 3 gives 2 steps, 9 gives 3 because the pile is capped
    // at four, and 0 gives 0.
    const float steps = static_cast<float>(std::max(0, std::min(logicalCount, MaxStackCount) - 1));
    return toolbar.GetGlobalButtonPosition(GetPosition() + Direction() * (StackOffset() * steps));
}

void StackedAssetButton::HandleThemeChanged(const Theme* newTheme) {
    AssetButton::HandleThemeChanged(newTheme);
    for (auto& disc : stack) {
        // A theme change is tolerated before the discs have been built.
        if (disc) {
            disc->UpdateColor();
        }
    }
}

std::string StackedAssetButton::ToString() const {
    return Veldra::Format("[StackedAssetButton: Type={0}, Count={1}]", {type, logicalCount});
}

void StackedAssetButton::UpdateColor() {
    const Theme* cityTheme = GetTheme();
    if (!cityTheme) {
        return;
    }
    Color32 c = Asset::IsPassive(type) ? cityTheme->UiGreyColor().GetColor(cityTheme)
                                       : UI::Constants::BLACK.GetColor(cityTheme);
    Color32 w = UI::Constants::WHITE.GetColor(cityTheme);
    // With nothing left, or the last one being dragged, the button takes the background colour and
    // a grey icon.
    if (logicalCount == 0 || (logicalCount == 1 && isAssetReserved)) {
        c = cityTheme->BackgroundColor().GetColor(cityTheme);
        w = cityTheme->UiGreyColor().GetColor(cityTheme);
    }
    SetColor(c, false);
    ColorIcon(w, c);
}

void StackedAssetButton::UpdateCount() {
    const int previousVisual = visualCount;
    // Read before anything is attached or detached below, for the thump further down depends on
    // the old state.
    const bool wasShowingTop = IsShowingTopDisc();
    wasReservedAssetApplied = false;
    // The reservation ends once the count has dropped below the one drawn, or at once when no
    // count is shown. The flag then tells the steps below that the disc has already left the pile.
    if (isAssetReserved && (logicalCount < visualCount || !showCount)) {
        isAssetReserved = false;
        wasReservedAssetApplied = true;
    }
    // The number of discs under the top one: a count of 3 gives 2, 9 gives 3, and 0 gives -1,
    // which skips the loop.
    const int n = std::min(logicalCount - 1, MaxStackCount - 1);
    for (int i = 0; i < n; ++i) {
        StackedAsset& disc = *stack[static_cast<std::size_t>(i)];
        Attach(disc);
        // The disc may still be shrinking from an earlier use. Unless that tween stops and the
        // scale is restored, it would go on to vanish and detach itself.
        TweenManager::Instance().StopTweensOf(&disc);
        disc.SetScale(activeRadius);
        // Depth counts down towards the top: with n = 2, disc 0 gets 2 and disc 1 gets 1.
        disc.SetDepth(n - i);
        // Only places new since the last drawing thump. Going from 1 to 4, discs 1 and 2 do, disc
        // 0 does not, and the top one thumps below.
        if (showCount && i >= previousVisual && isTweeningCountUpdate) {
            disc.Thump();
        }
    }
    const int top = std::max(n, 0);
    if (logicalCount > 1 || (logicalCount == 1 && !isAssetReserved)) {
        if (outline) {
            outline->RemoveFromContainer();
        }
        if (isAssetReserved) {
            circleContainer.RemoveFromContainer(); // the dragged upgrade leaves an empty place on top
            SetHasShadow(false);
        } else {
            circleContainer.SetPosition(Direction() * (StackOffset() * static_cast<float>(top)));
            if (circle && circle->container() != &circleContainer) {
                circleContainer.AddChildAtStart(circle.get());
            }
            if (circleContainer.container() != this) {
                AddChild(&circleContainer);
            }
            SetHasShadow(!Asset::IsPassive(type));
            if (showCount && isTweeningCountUpdate &&
                ((!wasShowingTop && !wasReservedAssetApplied) || previousVisual < logicalCount)) {
                Thump();
            }
        }
    } else {
        // Nothing to pile up: the filled circle gives way to the outline at the pile's first
        // place.
        circleContainer.SetPosition(Vector2::Zero());
        if (circleContainer.container() != this) {
            AddChild(&circleContainer);
        }
        if (circle) {
            circle->RemoveFromContainer();
        }
        if (outline && outline->container() != &circleContainer) {
            circleContainer.AddChild(outline.get());
        }
        SetHasShadow(false);
    }
    // The first place to clear. Going from 3 to 2 starts at 2, the old top place, and clears that
    // one. If the disc had been dragged out, the start is 3, so nothing is animated a second time.
    // During the drag, with the count still 3, it is 2.
    int i = isAssetReserved ? logicalCount - 1 : (wasReservedAssetApplied ? logicalCount + 1 : logicalCount);
    bool ran = false;
    for (i = std::max(i, 0); i < MaxStackCount && i < previousVisual; ++i) {
        ran = true;
        StackedAsset& disc = *stack[static_cast<std::size_t>(i)];
        disc.RemoveFromContainer();
        if (isTweeningCountUpdate && alertOnNextUse) {
            // The disc that went flies to where it was used.
            alertOnNextUse = false;
            toolbar.FlyToCity(*this, alertPosition);
        } else if (isTweeningCountUpdate) {
            // The disc that went shrinks away where it was.
            Attach(disc);
            // The disc was detached just above, and was perhaps never shown, as the top place is
            // drawn by circleContainer. It is put back at full size to stand in for the top disc
            // while it shrinks.
            disc.SetDepth(0);
            disc.SetScale(activeRadius);
            StackedAsset* gone = &disc;
            TweenConfig config;
            config.SetTarget(gone->Watch(), gone)
                .FloatProp([gone] { return gone->scale(); }, [gone](float v) { gone->SetScale(v); }, 0.0f)
                .SetEaseType(EaseType::BackIn)
                .OnComplete([gone] { gone->RemoveFromContainer(); });
            TweenManager::Instance().To(0.3f, std::move(config));
        }
    }
    if (ran) {
        for (int k = std::max(previousVisual, 0); k < MaxStackCount; ++k) {
            stack[static_cast<std::size_t>(k)]->RemoveFromContainer();
        }
    }
    SetIsActive(logicalCount >= 1 && !Asset::IsPassive(type));
    UpdateColor();
    // Comes last, because everything above compares against the old value.
    visualCount = logicalCount;
}
