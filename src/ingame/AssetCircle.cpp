/*
 * Assembles one upgrade's disc out of child sprites coloured from the city's theme: the disc
 * first, the icon above it, and a number when the count calls for one. The constructor does all
 * the building, and the disc is the one child that is made in every case, so icon and label have
 * to be tested before use. Pulse animates the disc's scale through the shared TweenManager, and
 * the destructor has to clear those tweens again.
 */
#include "ingame/AssetCircle.h"

#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "engine/TweenManager.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FSpriteGroup.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "geometry/IconFactory.h"
#include "simulation/City.h"
#include "simulation/network/Asset.h"
#include "text/LocaleDatabase.h"
#include "ui/Label.h"

#include <string>

AssetCircle::AssetCircle(const City& city, AssetType kind, int count, float size, bool useNaturalColour) : type(kind) {
    if (size <= 0.0f) {
        size = Size / 2.0f;
    }
    const CityDefinition& definition = city.Definition();
    const Theme* theme = definition.GetTheme();
    // There may be no current scene; partition -1 then stands in for the menu's partitions.
    const Scene* scene = Scene::Current();
    const Color32 colour = useNaturalColour && Asset::IsPassive(kind) ? theme->UiGreyColor().GetColor(theme)
                                                                      : UI::Constants::BLACK.GetColor(theme);
    circle = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircleLarge(),
                                                   scene ? scene->MenuGeoPartitionId() : -1, 1);
    circle->SetScale(size);
    circle->SetColor(colour);
    AddChild(circle.get());
    AssetType iconType = kind;
    if (kind == AssetType::Crossing && definition.CrossingStyle() == CrossingStyle::Bridge) {
        iconType = AssetType::Bridge;
    }
    icon = IconFactory::Instance().GetAssetIcon(iconType, size, UI::Constants::WHITE.GetColor(theme), colour,
                                                scene ? scene->MenuDetailPartitionId() : -1, 1);
    if (icon) {
        AddChild(icon.get());
    }
    if (count >= 2 && FontDatabase::Helvetica60Bold) {
        countLabel = std::make_unique<Label>(
            theme, LocalizedString(LocaleDatabase::Instance().CurrentLocale(), std::to_string(count)),
            FontDatabase::Helvetica60Bold, UI::Constants::BLACK, TextJustification::DontBreak, -1.0f,
            scene ? scene->MenuDetailPartitionId() : -1, 1);
        // Both offsets come from the constant Size, not from `size`: 142 * 0.5 * 1.2727273 gives x
        // of about 90.4, and y is about 32.3.
        const float x = Size * 0.5f * 1.2727273f;
        countLabel->SetPosition(x, x * 0.35714287f);
        AddChild(countLabel.get());
    }
}

AssetCircle::~AssetCircle() {
    // The tweens of Pulse hold a raw pointer to the disc, so they must stop before it is freed.
    // The children are owned by this class's members, which die before the base does, so they are
    // detached here too.
    TweenManager::Instance().StopTweensOf(circle.get());
    RemoveAllChildren();
}

void AssetCircle::Pulse() {
    FInstancedGeoSprite* disc = circle.get();
    const float rest = disc->scale();
    TweenManager::Instance().StopTweensOf(disc);
    TweenConfig up;
    up.SetTarget(disc->Watch(), disc)
        .FloatProp([disc] { return disc->scale(); }, [disc](float v) { disc->SetScale(v); }, rest * 1.2f)
        .SetEaseType(EaseType::BackOut);
    TweenManager::Instance().To(0.25f, std::move(up));
    TweenConfig back;
    // The second tween waits out the 0.25 s of the first, so that the two never drive the scale at
    // once; the whole beat lasts 0.75 s.
    back.SetTarget(disc->Watch(), disc)
        .FloatProp([disc] { return disc->scale(); }, [disc](float v) { disc->SetScale(v); }, rest)
        .SetEaseType(EaseType::ElasticOut)
        .SetDelay(0.25f);
    TweenManager::Instance().To(0.5f, std::move(back));
}
