/*
 * Shows an asset button's count and derives from that count whether the button is active and which
 * colour it has. The base class holds two numbers: logicalCount, the true one, and visualCount,
 * the one last shown, which UpdateLabel brings level. UpdateCount either starts a thump, leaving
 * the refresh to OnThump, or refreshes at once.
 */
#include "ingame/CountAssetButton.h"

#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "ingame/AssetToolbar.h"
#include "simulation/network/Asset.h"
#include "text/LocaleDatabase.h"
#include "ui/Label.h"

namespace {

// Inside the circle container, whose scale is the radius: offset and size in points over the active radius.
const Vector2 LabelOffset{28.0f, 10.0f};
constexpr float LabelScale = 0.75f;

std::string FormatCount(int count) {
    const auto& locale = LocaleDatabase::Instance().CurrentLocale();
    return locale ? locale->FormatNumber(count) : std::to_string(count);
}

} // namespace

CountAssetButton::CountAssetButton(AssetToolbar& owner, Game& ownerGame, AssetType kind, ButtonContext* context,
                                   bool countShown)
    : AssetButton(owner, ownerGame, kind, context, countShown) {
    Initialise();
    if (FontDatabase::HelveticaNeue24) {
        const Scene* scene = Scene::Current();
        countLabel = std::make_unique<Label>(
            GetTheme(), LocalizedString(LocaleDatabase::Instance().CurrentLocale(), ""), FontDatabase::HelveticaNeue24,
            UI::Constants::BLACK, TextJustification::DontBreak, -1.0f, scene ? scene->MenuDetailPartitionId() : -1, 1);
        // The container multiplies by the radius, so dividing by activeRadius cancels it at full
        // size: with a radius of 20 the x offset 28 becomes 1.4 and still lands 28 points out.
        countLabel->SetPosition(LabelOffset / activeRadius);
        countLabel->SetScale(LabelScale / activeRadius);
        circleContainer.AddChild(countLabel.get());
    }
    UpdateLabel();
}

CountAssetButton::~CountAssetButton() {
    // circleContainer belongs to the base class and outlives the label, so the label must leave it
    // before being freed.
    if (countLabel) {
        countLabel->RemoveFromContainer();
    }
}

void CountAssetButton::UpdateLabel() {
    visualCount = logicalCount;
    countText = showCount ? FormatCount(logicalCount) : std::string();
    if (countLabel) {
        countLabel->SetText(LocalizedString(LocaleDatabase::Instance().CurrentLocale(), countText));
    }
    // Judged by the count itself and not by the text, so hiding the number does not disable the
    // button.
    SetIsActive(logicalCount >= 1 && !Asset::IsPassive(type));
    UpdateColor();
}

void CountAssetButton::HideCount() {
    showCount = false;
    countText.clear();
    if (countLabel) {
        countLabel->SetText(LocalizedString(LocaleDatabase::Instance().CurrentLocale(), ""));
    }
}

void CountAssetButton::ShowCount() {
    showCount = true;
    UpdateLabel();
}

void CountAssetButton::OnThump() {
    UpdateLabel();
}

void CountAssetButton::HandleColorChanged() {
    AssetButton::HandleColorChanged();
    if (countLabel) {
        countLabel->SetColor(color);
    }
}

void CountAssetButton::UpdateColor() {
    const Theme* cityTheme = GetTheme();
    if (!cityTheme) {
        return;
    }
    const Color32 circleColor = (Asset::IsPassive(type) || logicalCount == 0)
                                    ? cityTheme->UiGreyColor().GetColor(cityTheme)
                                    : UI::Constants::BLACK.GetColor(cityTheme);
    SetColor(circleColor, false);
    ColorIcon(UI::Constants::WHITE.GetColor(cityTheme), circleColor);
}

void CountAssetButton::UpdateCount() {
    // With 2 shown and 3 held, the button thumps and visualCount stays at 2 until OnThump; a
    // pending alert also waits for a later call. A fall from 3 to 2 skips the beat.
    if (showCount && visualCount < logicalCount && IsUp()) {
        Thump(); // the number changes at the beat's peak
        return;
    }
    if (alertOnNextUse) {
        alertOnNextUse = false;
        toolbar.FlyToCity(*this, alertPosition);
    }
    UpdateLabel();
}
