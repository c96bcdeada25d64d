/*
 * Keeps a toolbar button's asset count and defers its display: setters record the new value and
 * mark it dirty, and Update refreshes once per frame however many changes came in. While the
 * button is frozen a new count is stored but not marked, and unfreezing marks it. A logicalCount
 * of -1 means that no count is known, so the next one appears without a tween.
 */
#include "ingame/AssetButton.h"

#include "base/Format.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/FGeo.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FPath.h"
#include "framework/FSolidBrush.h"
#include "framework/FSpriteGroup.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "geometry/IconFactory.h"
#include "ingame/AssetToolbar.h"
#include "simulation/City.h"
#include "simulation/Game.h"

namespace {

int MenuMeshPartition() {
    const Scene* scene = Scene::Current();
    return scene ? scene->MenuGeoPartitionId() : -1;
}

// The used-up ring: a unit circle stroked on its inside, shared by every button.
const std::shared_ptr<FGeo>& OutlineGeo() {
    static const std::shared_ptr<FGeo> geo = [] {
        FPath path(true);
        path.AddCircle(Vector2::Zero(), 1.0f, 1.0f);
        return path.Stroke(FSolidBrush(25.0f / 192.0f, -1.0f, -1.0f), FStrokePosition::INNER, true, 0.0f, std::nullopt,
                           true);
    }();
    return geo;
}

} // namespace

AssetButton::AssetButton(AssetToolbar& owner, Game& ownerGame, AssetType kind, ButtonContext* context, bool countShown)
    : AssetToolbarButton(owner, context, false), game(ownerGame), type(kind), iconType(kind), showCount(countShown) {
    SetAudioProfile(UIAudioProfile::Asset);
    // Only the icon changes to a bridge; type stays Crossing, so counts are still looked up under
    // that kind.
    if (type == AssetType::Crossing && game.GetCity().Definition().CrossingStyle() == CrossingStyle::Bridge) {
        iconType = AssetType::Bridge;
    }
}

AssetButton::~AssetButton() {
    if (icon) {
        icon->RemoveFromContainer();
    }
    if (outline) {
        outline->RemoveFromContainer();
    }
}

void AssetButton::Initialise() {
    const Theme* cityTheme = GetTheme();
    // Passive kinds read the grey from the theme itself, so for them the theme must not be null
    // here.
    const Color32 background = Asset::IsPassive(type) ? cityTheme->UiGreyColor().GetColor(cityTheme)
                                                      : UI::Constants::BLACK.GetColor(cityTheme);
    icon = IconFactory::Instance().GetAssetIcon(iconType, 1.0f, UI::Constants::WHITE.GetColor(cityTheme), background,
                                                MenuMeshPartition(), 1);
    if (icon) {
        circleContainer.AddChild(icon.get());
    }
    outline = std::make_unique<FInstancedGeoSprite>(OutlineGeo(), MenuMeshPartition(), 1);
    SetCount(game.Assets().GetAvailableAssets(type));
    BuildExtraGeometry();
    // Comes last, since it colours the outline, which must exist by then.
    HandleThemeChanged(cityTheme);
}

void AssetButton::SetCount(int value) {
    if (value == logicalCount) {
        return;
    }
    // Tweens only from a known count: going from 2 to 3 is animated, going from -1 to 3 is not.
    isTweeningCountUpdate = logicalCount >= 0;
    logicalCount = value;
    if (!isFrozen) {
        isCountDirty = true;
    }
}

void AssetButton::SnapCount(int newCount) {
    // Passing -1 stops here and just forgets the count, which makes the next SetCount take effect
    // even for the same number.
    logicalCount = -1;
    if (newCount == -1) {
        return;
    }
    isTweeningCountUpdate = false;
    logicalCount = newCount;
    if (!isFrozen) {
        isCountDirty = true;
    }
}

void AssetButton::SetIsAssetReserved(bool value) {
    if (value == isAssetReserved) {
        return;
    }
    isAssetReserved = value;
    isCountDirty = true;
}

void AssetButton::AlertToPosition(Vector2 position) {
    alertPosition = position;
    alertOnNextUse = true;
}

void AssetButton::Restart() {
    logicalCount = -1;
    AssetToolbarButton::Restart();
}

void AssetButton::Update(const TimeInterval& time) {
    AssetToolbarButton::Update(time);
    if (isCountDirty) {
        UpdateCount();
        isCountDirty = false;
    }
}

// Shows what arrived during the freeze: a count set from 2 to 3 meanwhile is picked up by the next
// Update.
void AssetButton::HandleFrozenChanged(bool frozen) {
    if (!frozen) {
        isCountDirty = true;
    }
}

void AssetButton::HandleThemeChanged(const Theme* newTheme) {
    CircleButton::HandleThemeChanged(newTheme);
    UpdateColor();
    if (outline && GetTheme()) {
        outline->SetColor(GetTheme()->UiGreyColor().GetColor(GetTheme()));
    }
}

void AssetButton::UpdateRadius() {
    SetRadius(IsActive() && IsOver() ? overRadius : activeRadius);
}

// Moves the point into the circle container's frame, so the touch area follows the disc: with the
// container at (0, 10), a touch at (3, 12) is tested as (3, 2).
bool AssetButton::ContainsPoint(Vector2 point) {
    return AssetToolbarButton::ContainsPoint(point - circleContainer.GetPosition());
}

std::string AssetButton::ToString() const {
    return Veldra::Format("[AssetButton: Type={0}, Count={1}]", {type, logicalCount});
}

// The first part gets its own colour and the others share one; parts that are not instanced
// sprites keep theirs.
void AssetButton::ColorIcon(Color32 first, Color32 others) {
    if (!icon) {
        return;
    }
    for (int i = 0; i < icon->PartCount(); ++i) {
        if (auto* part = dynamic_cast<FInstancedGeoSprite*>(icon->Part(i))) {
            part->SetColor(i == 0 ? first : others);
        }
    }
}
