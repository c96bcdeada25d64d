/*
 * Writes the texts under an offered upgrade as one or two labels stacked downwards from the
 * container's origin. The constructor picks each text either from the user-made city's own tables
 * or from the string keys that the two key methods choose by kind, and it places the description
 * by the measured height of the title. Both labels may stay null, so code that uses them later has
 * to test them. A change of language goes back through the same key methods with the stored count.
 */
#include "ingame/AssetDescriptor.h"

#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "simulation/City.h"
#include "text/LocaleDatabase.h"
#include "ui/Label.h"

#include <algorithm>

namespace {

Font* TitleFont() {
    return FontDatabase::Helvetica40Bold;
}

Font* DescriptionFont() {
    return FontDatabase::Helvetica18;
}

} // namespace

AssetDescriptor::AssetDescriptor(const City& ownerCity, AssetType kind, bool includeDescription, int assetCount)
    : city(ownerCity), type(kind), count(assetCount) {
    const CityDefinition& definition = city.Definition();
    const Theme* theme = definition.GetTheme();
    const Scene* scene = Scene::Current();
    const int partition = scene ? scene->MenuDetailPartitionId() : -1;
    // Both label pointers stay null on this path, and the container remains empty.
    if (!TitleFont() || !DescriptionFont()) {
        return; // no fonts loaded (headless tools): nothing to write with
    }
    const auto& titles = definition.CustomAssetTitles();
    // For a city that is not user-made the lookup yields end() straight away, so one comparison
    // covers both "no custom titles here" and "none for this kind".
    const auto custom = definition.IsUgc() ? titles.find(type) : titles.end();
    if (custom != titles.end()) {
        titleLabel = std::make_unique<Label>(
            theme, LocalizedString(LocaleDatabase::Instance().CurrentLocale(), custom->second), TitleFont(),
            UI::Constants::BLACK, TextJustification::Center, LabelWidth, partition, 1);
    } else {
        titleLabel = std::make_unique<Label>(theme, GetTitleKey(count), TitleFont(), UI::Constants::BLACK,
                                             TextJustification::Center, LabelWidth, partition, 1);
    }
    titleLabel->SetAnchorX(0.5f);
    titleLabel->SetAnchorY(1.0f);
    // A title without a measured height counts as one line of 40 points, so that the offsets below
    // don't collapse to zero.
    const float titleLine = titleLabel->textRect().height > 0.0f ? titleLabel->textRect().height : 40.0f;
    titleLabel->SetY(-0.5f * titleLine);
    AddChild(titleLabel.get());

    const auto& forced = definition.CustomAssetForceDescription();
    // A user-made city can insist on the description of certain kinds, even when the caller did
    // not ask for it.
    const bool forcedByCity = definition.IsUgc() && std::find(forced.begin(), forced.end(), type) != forced.end();
    if (!includeDescription && !forcedByCity) {
        return;
    }
    const auto& descriptions = definition.CustomAssetDescriptions();
    const auto text = definition.IsUgc() ? descriptions.find(type) : descriptions.end();
    if (text != descriptions.end()) {
        descriptionLabel = std::make_unique<Label>(
            theme, LocalizedString(LocaleDatabase::Instance().CurrentLocale(), text->second), DescriptionFont(),
            UI::Constants::BLACK, TextJustification::Left, LabelWidth, partition, 1);
    } else {
        descriptionLabel = std::make_unique<Label>(theme, GetDescriptionKey(), DescriptionFont(), UI::Constants::BLACK,
                                                   TextJustification::Left, LabelWidth, partition, 1);
    }
    descriptionLabel->SetAnchorX(0.5f);
    descriptionLabel->SetAnchorY(1.0f);
    // The gap is a fifth of the title's height. With a title 40 high its y is -20, and the
    // description's is -20 - (8 + 40) = -68.
    descriptionLabel->SetY(titleLabel->y() - (0.2f * titleLine + titleLabel->textRect().height));
    AddChild(descriptionLabel.get());
}

AssetDescriptor::~AssetDescriptor() {
    // The labels belong to the members, which are destroyed before the base container, so the
    // container must let go of them first.
    RemoveAllChildren();
}

// The count goes into the key for trains, trams, ferries and crossings; carriages, interchanges
// and the default take a key without one. Kinds not listed, lines among them, get the route title.
StringKey AssetDescriptor::GetTitleKey(int titleCount) const {
    switch (type) {
    case AssetType::Locomotive:
        return StringKey(StringId::LOCOMOTIVE_UPGRADE_TITLE, titleCount);
    case AssetType::Shinkansen:
        return StringKey(StringId::SHINKANSEN_UPGRADE_TITLE, titleCount);
    case AssetType::Tram:
        return StringKey(StringId::TRAM_UPGRADE_TITLE, titleCount);
    case AssetType::Ferry:
        return StringKey(StringId::FERRY_UPGRADE_TITLE, titleCount);
    case AssetType::Carriage:
        return StringKey(StringId::CARRIAGE_UPGRADE_TITLE);
    case AssetType::Crossing:
        // A crossing is titled as a bridge or a tunnel after the city's style, while its
        // description below is the same for both.
        return StringKey(city.Definition().CrossingStyle() == CrossingStyle::Bridge ? StringId::BRIDGE_UPGRADE_TITLE
                                                                                    : StringId::TUNNEL_UPGRADE_TITLE,
                         titleCount);
    case AssetType::Interchange:
        return StringKey(StringId::INTERCHANGE_UPGRADE_TITLE);
    default:
        return StringKey(StringId::ROUTE_UPGRADE_TITLE);
    }
}

StringKey AssetDescriptor::GetDescriptionKey() const {
    switch (type) {
    case AssetType::Locomotive:
        return StringKey(StringId::LOCOMOTIVE_UPGRADE_DESCRIPTION);
    case AssetType::Shinkansen:
        return StringKey(StringId::SHINKANSEN_UPGRADE_DESCRIPTION);
    case AssetType::Tram:
        return StringKey(StringId::TRAM_UPGRADE_DESCRIPTION);
    case AssetType::Ferry:
        return StringKey(StringId::FERRY_UPGRADE_DESCRIPTION);
    case AssetType::Carriage:
        return StringKey(StringId::CARRIAGE_UPGRADE_DESCRIPTION);
    case AssetType::Crossing:
        return StringKey(StringId::CROSSING_UPGRADE_DESCRIPTION);
    case AssetType::Interchange:
        return StringKey(StringId::INTERCHANGE_UPGRADE_DESCRIPTION);
    default:
        return StringKey(StringId::ROUTE_UPGRADE_DESCRIPTION);
    }
}

void AssetDescriptor::HandleLocaleChanged(const Locale&) {
    // The title is rebuilt with the count given at construction. Either label may be missing: both
    // without fonts, the description also when it was not wanted.
    if (titleLabel) {
        titleLabel->SetStringKey(GetTitleKey(count));
    }
    if (descriptionLabel) {
        descriptionLabel->SetStringKey(GetDescriptionKey());
    }
}
