#pragma once
// The title under an offered upgrade and, until the player has once chosen the kind, its description. A
// user-made city may name and describe its upgrades itself.

#include "content/AssetType.h"
#include "framework/FContainer.h"
#include "text/StringKey.h"

#include <memory>

class City;
class Label;
class Locale;

class AssetDescriptor final : public FContainer {
public:
    // Line-break width of both labels (mobile).
    static constexpr float LabelWidth = 230.0f;

    AssetDescriptor(const City& city, AssetType type, bool includeDescription, int count);
    ~AssetDescriptor() override;

    AssetType Type() const { return type; }
    // The key of the title; a count for the kinds whose title counts.
    StringKey GetTitleKey(int titleCount) const;
    StringKey GetDescriptionKey() const;
    Label* TitleLabel() const { return titleLabel.get(); }
    Label* DescriptionLabel() const { return descriptionLabel.get(); }
    void HandleLocaleChanged(const Locale& newLocale);

private:
    const City& city; // the game's, which outlives the offer
    AssetType type;
    int count;
    std::unique_ptr<Label> titleLabel;
    std::unique_ptr<Label> descriptionLabel;
};
