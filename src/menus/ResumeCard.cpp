/*
 * Builds one carousel card from a saved game and restyles it as its focus or theme changes. The
 * constructor turns the archive's city, mode and score into labels, then runs the theme and focus
 * handlers once so the card starts out coloured and scaled. Those handlers work from the labels
 * and stored fields without reading the archive again. Score labels may be absent, so each loop
 * over the labels tests for null.
 */
#include "menus/ResumeCard.h"

#include "base/Format.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "engine/TweenConfig.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "save/CityArchive.h"
#include "save/GameArchive.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/Label.h"

#include <algorithm>

const Vector2 ResumeCard::Size(140.0f, 318.0f);

namespace {

// Modes without a case of their own are shown as classic.
StringId ModeName(GameMode mode) {
    switch (mode) {
    case GameMode::ZEN:
        return StringId::ZEN;
    case GameMode::EXTREME:
        return StringId::EXTREME;
    case GameMode::SANDBOX:
        return StringId::SANDBOX;
    default:
        return StringId::CLASSIC;
    }
}

// Null when the archive holds no city or the database finds no definition for its id; the
// constructor then shows the raw id as the name.
const CityDefinition* CityOf(const GameArchive& archive) {
    const CityArchive* city = archive.City();
    return city ? CityDatabase::Instance().Item(city->DefinitionId()) : nullptr;
}

int DetailPartition() {
    return Scene::Current() ? Scene::Current()->MenuDetailPartitionId() : 0;
}

} // namespace

// The rectangle is centred on the card's origin, from -70 to 70 across and -159 to 159 up. The
// archive is kept by address, so it is not kept alive by the card.
ResumeCard::ResumeCard(const Theme* theme, const GameArchive& gameArchive, ButtonContext* context)
    : CityScreenButton(Rect(-Size.x / 2.0f, -Size.y / 2.0f, Size.x, Size.y), context), archive(&gameArchive) {
    const CityDefinition* city = CityOf(gameArchive);
    cityId = gameArchive.City() ? gameArchive.City()->DefinitionId() : std::string();
    isAlternate = city && city->BaseCityId() && !city->BaseCityId()->empty();
    background = std::make_unique<FInstancedGeoSprite>(
        GeoFactory::Instance().UnitSquare(), Scene::Current() ? Scene::Current()->MenuGeoPartitionId() : 0, 0);
    background->SetScaleX(Size.x / 2.0f);
    background->SetScaleY(Size.y / 2.0f);
    AddChild(background.get());

    const float left = -Size.x / 2.0f + 10.0f;
    const LocalizedString name =
        city ? city->LocalizedName()
             : LocalizedString(LocaleDatabase::Instance().FallbackLocale(),
                               gameArchive.City() ? gameArchive.City()->DefinitionId() : std::string());
    // The text parameter is generic because callers pass either a string key or a finished
    // localized string. The card's member owns the label; AddChild gets only the raw pointer.
    auto label = [&](auto text, Font* font, float y) {
        auto made = std::make_unique<Label>(theme, text, font, UI::Constants::BLACK, TextJustification::DontBreak,
                                            -1.0f, DetailPartition(), 1);
        made->SetAnchorX(0.0f);
        made->SetPosition(left, y);
        AddChild(made.get());
        return made;
    };
    cityName = label(name, FontDatabase::Helvetica28, Size.y / 2.0f - 30.0f);
    modeHeading = label(StringKey(StringId::MODE), FontDatabase::Helvetica14, -70.0f);
    modeValue = label(StringKey(ModeName(gameArchive.Mode())), FontDatabase::Helvetica18Bold, -90.0f);
    // Sandbox games leave both score labels null. Zen games show their peak rolling score in place
    // of the ordinary one.
    if (gameArchive.Mode() != GameMode::SANDBOX) {
        const int score = gameArchive.Mode() == GameMode::ZEN ? gameArchive.PeakRollingScore() : gameArchive.Score();
        const std::shared_ptr<const Locale>& current = LocaleDatabase::Instance().CurrentLocale();
        const std::string digits = current ? current->FormatNumber(score) : std::to_string(score);
        scoreHeading = label(StringKey(StringId::DAILY_CHALLENGE_SCORE), FontDatabase::Helvetica14, -120.0f);
        scoreValue = label(LocalizedString(LocaleDatabase::Instance().FallbackLocale(), digits),
                           FontDatabase::Helvetica18Bold, -140.0f);
    }
    // Both calls touch the background and labels, so they come after all of those have been made.
    HandleThemeChanged(theme);
    UpdateFocus();
}

ResumeCard::~ResumeCard() = default;

std::string ResumeCard::ToString() const {
    return Veldra::Format("[UI.CityButton: City={0}]", {cityId});
}

void ResumeCard::OnFocusChanged(float focalScale, float progress) {
    // Far from the focus the scale is 0.85; at the focus it reaches 1, and full docking lifts it
    // to 1.05. Opacity runs from 89 to 255 as AlphaScale goes from 0 to 1.
    SetScale(0.85f + 0.15f * focalScale + 0.05f * progress);
    const int alpha = static_cast<int>(std::lround(255.0f * (0.35f + 0.65f * AlphaScale())));
    for (FNode* node : {static_cast<FNode*>(background.get()), static_cast<FNode*>(cityName.get()),
                        static_cast<FNode*>(modeHeading.get()), static_cast<FNode*>(modeValue.get()),
                        static_cast<FNode*>(scoreHeading.get()), static_cast<FNode*>(scoreValue.get())}) {
        if (node) {
            node->SetAlpha(alpha);
        }
    }
    // The details show as the card docks.
    const int details = static_cast<int>(std::lround(255.0f * progress));
    // Overrides the alpha just set, taking the lower of the two values. With AlphaScale 0.2 and
    // progress 0.5 the card has 122 and the docking 128, so the details get 122.
    for (Label* detail : {modeHeading.get(), modeValue.get(), scoreHeading.get(), scoreValue.get()}) {
        if (detail) {
            detail->SetAlpha(std::min(alpha, details));
        }
    }
}

void ResumeCard::HandleThemeChanged(const Theme* newTheme) {
    CityScreenButton::HandleThemeChanged(newTheme);
    background->SetColor(
        (isAlternate ? UI::Constants::ALTERNATE_CITY_BACKGROUND : UI::Constants::CITY_BACKGROUND).GetColor(newTheme));
    for (Label* label : {cityName.get(), modeHeading.get(), modeValue.get(), scoreHeading.get(), scoreValue.get()}) {
        if (label) {
            label->HandleThemeChanged(newTheme);
        }
    }
}

void ResumeCard::HandleTransitionedIn() {
    UpdateFocus();
}

void ResumeCard::HandleTransitionOut() {
    StopDocking();
}
