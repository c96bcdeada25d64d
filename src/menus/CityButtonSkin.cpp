/*
 * Builds one face of a city card and restyles it as the card moves, gains focus and docks. Both
 * public constructors set the plain fields, let Initialize make the shared parts, add either a
 * description or the saved game's rows, and finish with PositionElements. UpdateLockState then
 * decides which parts are attached, and UpdateFocus reads that state to work out colours, scales
 * and opacities, so a change of lock state needs a focus pass after it. Widgets are owned by the
 * face's own pointers and merely attached to the container; Labels() gathers the existing ones for
 * changes they share.
 */
#include "menus/CityButtonSkin.h"

#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/Color32Extensions.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/text/FFont.h"
#include "framework/text/Font.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "menus/CityPreview.h"
#include "save/CityArchive.h"
#include "save/GameArchive.h"
#include "save/Profile.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "text/LocaleTypes.h"
#include "text/StringKey.h"
#include "ui/IconCircleButton.h"
#include "ui/Label.h"
#include "ui/ScenePartition.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool IsRightToLeft(const Label& label) {
    return label.GetDirection() == TextDirection::RIGHT_TO_LEFT;
}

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

// Can still be null when there is neither a current nor a fallback locale, so callers check it.
std::shared_ptr<const Locale> ShownLocale() {
    const LocaleDatabase& locales = LocaleDatabase::Instance();
    return locales.CurrentLocale() ? locales.CurrentLocale() : locales.FallbackLocale();
}

// A label's line step: its font's line height in the label's locale times the font's line-height scale.
float LineStep(const Label& label) {
    const std::shared_ptr<const Locale> locale = ShownLocale();
    Font* font = label.GetFont();
    FFont* face = font && locale ? font->GetFFont(*locale) : nullptr;
    // Zero without a font, a locale or a face; rows stepped by it then share one height.
    return face ? face->lineHeight() * face->LineHeightScale : 0.0f;
}

// Null both when the archive has no city record and when the database does not know its id.
const CityDefinition* CityOf(const GameArchive& archive) {
    const CityArchive* city = archive.City();
    return city ? CityDatabase::Instance().Item(city->DefinitionId()) : nullptr;
}

} // namespace

namespace {

// The face's table: each value as (desktop, mobile).
CityButtonSkin::Layout MakeLayout(bool desktop) {
    // Both values of a pair must have one type, hence the V and F wrappers around them.
    auto pick = [desktop](auto onDesktop, auto onMobile) { return desktop ? onDesktop : onMobile; };
    using V = Vector2;
    using F = Font* const*;
    CityButtonSkin::Layout layout{};
    layout.isDesktop = desktop;
    // y grows upwards, so places further down the card are more negative. The Right variants serve
    // right-to-left text.
    layout.lockPositionLeft = pick(V(39.0f, -60.0f), V(30.0f, -85.0f));
    layout.lockPositionRight = pick(V(39.0f, -60.0f), V(180.0f, -85.0f));
    layout.lockSize = pick(1.58f, 2.26f);
    layout.lineOffsetLeft = pick(V(14.0f, -245.0f), V(-2.0f, -4.0f));
    layout.lineOffsetRight = pick(V(204.0f, -245.0f), V(213.0f, -4.0f));
    layout.lineSize = pick(9.8f, 11.5f);
    layout.lineMargin = pick(4.0f, 4.75f);
    layout.newIndicatorScale = pick(7.0f, 14.0f);
    layout.newIndicatorPosition = pick(V(0.0f, 27.0f), V(-35.0f, 38.0f));
    layout.rightNewIndicatorPosition = pick(V(220.0f, 27.0f), V(247.0f, 38.0f));
    layout.previewDimensions = pick(V(208.0f, 208.0f), V(233.0f, 233.0f));
    layout.previewPosition = pick(V(110.0f, -125.0f), V(109.0f, -153.0f));
    // The table holds the address of the database's font pointer, not the font itself. It is
    // followed when a face is built, so the cached table does not freeze the pointer's value.
    layout.localizedCityNameFont = pick(F(&FontDatabase::Helvetica30Bold), F(&FontDatabase::Helvetica38Bold));
    layout.localizedCityNamePosition = pick(V(10.0f, 10.0f), V(-14.0f, 14.0f));
    layout.localizedCityNameWidth = pick(180.0f, 215.0f);
    layout.localizedCityNameRightOffset = pick(20.0f, 22.0f);
    layout.cityNameFont = pick(F(&FontDatabase::Helvetica18), F(&FontDatabase::Helvetica19));
    layout.descriptionFont = pick(F(&FontDatabase::Helvetica15), F(&FontDatabase::Helvetica22));
    layout.descriptionFontSmall = pick(F(&FontDatabase::Helvetica14), F(&FontDatabase::Helvetica18));
    layout.descriptionPosition = pick(V(5.0f, -265.0f), V(-10.0f, -286.0f));
    layout.descriptionWidth = pick(205.0f, 233.0f);
    // Added to descriptionWidth for wrapping only: 205 - 20 = 185 on desktop, 233 + 12 = 245 on
    // mobile. Right-to-left placement uses the plain width.
    layout.descriptionBuffer = pick(-20.0f, 12.0f);
    layout.metadataLabelFont = pick(F(&FontDatabase::Helvetica18), F(&FontDatabase::Helvetica22));
    layout.metadataValueFont = pick(F(&FontDatabase::Helvetica18Bold), F(&FontDatabase::Helvetica22Bold));
    layout.lockedTextFont = F(&FontDatabase::Helvetica22);
    layout.lockedTextPosition = pick(V(10.0f, -115.0f), V(-14.0f, -155.0f));
    return layout;
}

} // namespace

// Built on the first call and kept for the program's life, so faces may hold its address.
const CityButtonSkin::Layout& CityButtonSkin::Layout::Desktop() {
    static const Layout desktop = MakeLayout(true);
    return desktop;
}

const CityButtonSkin::Layout& CityButtonSkin::Layout::Mobile() {
    static const Layout mobile = MakeLayout(false);
    return mobile;
}

const CityButtonSkin::Layout& CityButtonSkin::Layout::Current() {
    return BuildFlags::IsMobile ? Mobile() : Desktop();
}

// Sets fields only. The public constructors delegate here first, because Initialize already reads
// theme, city and layout.
CityButtonSkin::CityButtonSkin(const Theme* skinTheme, const CityDefinition* skinCity, bool alternate, bool savedGame,
                               const Layout& skinLayout)
    : theme(skinTheme), city(skinCity), layout(&skinLayout), isAlternate(alternate), isSavedGame(savedGame),
      textColor(UI::Constants::BLACK), backgroundColor(UI::Constants::CITY_BACKGROUND) {}

CityButtonSkin::CityButtonSkin(const Theme* skinTheme, const CityDefinition& skinCity, bool alternate, int layer,
                               const Layout& skinLayout)
    : CityButtonSkin(skinTheme, &skinCity, alternate, false, skinLayout) {
    Initialize(layer);
    BuildDescription(layer);
    // Runs after the description is built, so that it gets the background colour along with the
    // shared labels.
    for (Label* label : Labels()) {
        label->SetBackgroundColor(backgroundColor);
    }
    PositionElements();
}

CityButtonSkin::CityButtonSkin(const Theme* skinTheme, const GameArchive& archive, bool alternate,
                               const Layout& skinLayout)
    : CityButtonSkin(skinTheme, CityOf(archive), alternate, true, skinLayout) {
    // The saved id stands in for the city, both as the name on the card and in CityId(). It is
    // empty when the archive has no city record.
    if (!city) {
        unknownCityId = archive.City() ? archive.City()->DefinitionId() : std::string();
    }
    Initialize(0);
    BuildMetadata(archive);
    for (Label* label : Labels()) {
        label->SetBackgroundColor(backgroundColor);
    }
    PositionElements();
}

const std::string& CityButtonSkin::CityId() const {
    return city ? city->Id() : unknownCityId;
}

CityButtonSkin::~CityButtonSkin() {
    // No null check is needed: Initialize makes the padlock on every face, saved games included.
    lockedIcon->Release();
}

// Makes the parts both kinds of face share. With a null city the name shows the saved id, and
// there is no second name line, no line dot and no preview.
void CityButtonSkin::Initialize(int layer) {
    const int detail = CurrentPartition(&Scene::MenuDetailPartitionId);
    const LocalizedString name = city ? city->LocalizedName() : LocalizedString(ShownLocale(), unknownCityId);
    localizedCityName = std::make_unique<Label>(theme, name, *layout->localizedCityNameFont, textColor,
                                                TextJustification::Left, layout->localizedCityNameWidth, detail, layer);
    // Only the vertical anchor is set here; the horizontal one depends on the text's direction and
    // is left to PositionElements.
    localizedCityName->SetAnchorY(0.0f);
    AddChild(localizedCityName.get());
    // The city's name in its own language is a desktop card's second line; a phone card has no room for it.
    if (layout->isDesktop && city) {
        cityName = std::make_unique<Label>(theme, city->LocalName(), *layout->cityNameFont, textColor,
                                           TextJustification::DontBreak, -1.0f, detail, layer);
        cityName->SetAnchor(0.0f, 0.0f);
        cityName->SetPosition(10.0f, -10.0f);
        AddChild(cityName.get());
        ShowCityName();
    }

    // The lock parts are built even for a saved game, which does not show them, because
    // PositionElements and HandleThemeChanged use them unchecked. They stay unattached until
    // UpdateLockState.
    lockedIcon =
        std::make_unique<IconCircleButton>(theme, Icon::Type::PADLOCK, UI::Constants::WHITE, nullptr, true, layer);
    lockedIcon->SetScale(layout->lockSize);
    lockedIcon->SetColor(UI::Constants::BLACK.GetColor(theme), false);
    lockedIcon->SetIsEnabled(false);
    lockedText = std::make_unique<Label>(theme, LocalizedString(nullptr, ""), *layout->lockedTextFont, textColor,
                                         TextJustification::Left, layout->descriptionWidth + layout->descriptionBuffer,
                                         detail, layer);
    lockedText->SetAnchorY(1.0f);

    if (city && city->GetTheme()) {
        const std::vector<bool>* editable = city->CanEditTrains();
        for (int i = 0; i < city->LineCount(); ++i) {
            if (city->IsUgc() && city->HidePermanentLines() && editable && i < static_cast<int>(editable->size()) &&
                !(*editable)[static_cast<std::size_t>(i)]) {
                continue;
            }
            lineIcons.push_back(
                std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircleTiny(), detail, layer));
            // Skipped lines leave gaps, so each dot remembers its line number; UpdateFocus looks
            // up the colour by it and not by the dot's place.
            playerLineColors.push_back(i);
        }
    }

    newIndicator = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircleTiny(), detail, layer);
    newIndicator->SetColor(UI::Constants::BLACK.GetColor(theme));
    newIndicator->SetScale(layout->newIndicatorScale);

    if (city) {
        preview = std::make_unique<CityPreview>(*city, layout->previewDimensions, layer);
        // The preview hangs in a panel of its own, so UpdateLockState can show or hide the panel
        // without asking whether a preview exists.
        previewPanel.AddChild(preview.get());
    }
    previewPanel.SetPosition(layout->previewPosition);
}

// Needs a city; it is called only from the constructor that takes one by reference.
void CityButtonSkin::BuildDescription(int layer) {
    description = std::make_unique<Label>(theme, StringKey(city->DescriptionId()), *layout->descriptionFont, textColor,
                                          TextJustification::Left, layout->descriptionWidth + layout->descriptionBuffer,
                                          CurrentPartition(&Scene::MenuDetailPartitionId), layer);
    // The custom text replaces the keyed one before FitDescription, which measures whatever text
    // is set.
    if (city->IsUgc() && city->CustomDescription()) {
        description->SetText(*city->CustomDescription());
    }
    description->SetAnchorY(1.0f);
    FitDescription();
    AddChild(description.get());
}

void CityButtonSkin::BuildMetadata(const GameArchive& archive) {
    const GameMode savedMode = archive.Mode();
    // Zen keeps its peak rolling score, the other modes their plain score. The value is stored so
    // the text can be formatted again when the locale changes.
    savedScore = savedMode == GameMode::ZEN ? archive.PeakRollingScore() : archive.Score();
    const int detail = CurrentPartition(&Scene::MenuDetailPartitionId);
    auto row = [&](StringKey key, Font* font) {
        auto label = std::make_unique<Label>(theme, std::move(key), font, textColor, TextJustification::DontBreak,
                                             -1.0f, detail, 0);
        AddChild(label.get());
        return label;
    };
    modeHeading = row(StringKey(StringId::MODE), *layout->metadataLabelFont);
    modeValue = row(StringKey(ModeName(savedMode)), *layout->metadataValueFont);
    // A sandbox game gets no score row; scoreHeading and scoreValue stay null together.
    if (savedMode != GameMode::SANDBOX) {
        scoreHeading = row(StringKey(StringId::DAILY_CHALLENGE_SCORE), *layout->metadataLabelFont);
        // The number is formatted for a locale rather than looked up by key, so the label starts
        // empty and SetScoreText fills it.
        scoreValue = std::make_unique<Label>(theme, LocalizedString(nullptr, ""), *layout->metadataValueFont, textColor,
                                             TextJustification::DontBreak, -1.0f, detail, 0);
        AddChild(scoreValue.get());
        SetScoreText();
    }
}

// Does nothing on a face without a score row. Without a locale the digits are written plainly.
void CityButtonSkin::SetScoreText() {
    if (!scoreValue) {
        return;
    }
    const std::shared_ptr<const Locale> locale = ShownLocale();
    scoreValue->SetText(
        LocalizedString(locale, locale ? locale->FormatNumber(savedScore) : std::to_string(savedScore)));
}

// Leaves out the labels this face does not have, so callers can treat both kinds of face alike.
std::vector<Label*> CityButtonSkin::Labels() const {
    std::vector<Label*> labels;
    for (Label* label : {localizedCityName.get(), cityName.get(), description.get(), lockedText.get(),
                         modeHeading.get(), modeValue.get(), scoreHeading.get(), scoreValue.get()}) {
        if (label) {
            labels.push_back(label);
        }
    }
    return labels;
}

// Can be repeated freely: a node is added only when it is not yet in the parent and removed only
// when it is. The visible flag is set as well, and HandleLocaleChanged relies on it for the lock
// text.
void CityButtonSkin::Show(FContainer& parent, FNode& node, bool show) {
    node.SetIsVisible(show);
    if (show && node.container() != &parent) {
        parent.AddChild(&node);
    } else if (!show && node.container() == &parent) {
        parent.RemoveChild(&node);
    }
}

void CityButtonSkin::ShowCityName() {
    if (cityName) {
        // cityName is made only when there is a city, so the pointer needs no check of its own.
        cityName->SetIsVisible(city->HasLocalizedName());
    }
}

void CityButtonSkin::FitDescription() {
    // The larger font is put back before measuring. Otherwise a text once shrunk would be measured
    // in the small font, and a shorter translation might not return to the larger one.
    description->SetBaseFont(*layout->descriptionFont);
    if (description->textRect().height > MaxDescriptionHeight) {
        description->SetBaseFont(*layout->descriptionFontSmall);
    }
}

// Follows the direction of the lock text, not of the name. On desktop both places are (39, -60);
// on mobile x moves from 30 to 180.
Vector2 CityButtonSkin::LockPosition() const {
    return IsRightToLeft(*lockedText) ? layout->lockPositionRight : layout->lockPositionLeft;
}

// Each block is placed by its own label's direction, so this must run again whenever a text
// changes. For right-to-left text the anchor goes to the right edge and x is moved by the width.
void CityButtonSkin::PositionElements() {
    const Vector2 namePosition = layout->localizedCityNamePosition;
    if (IsRightToLeft(*localizedCityName)) {
        localizedCityName->SetAnchorX(1.0f);
        // On desktop the right edge comes to 10 + 180 + 20 = 210, on mobile to -14 + 215 + 22 =
        // 223.
        localizedCityName->SetPosition(
            namePosition.x + layout->localizedCityNameWidth + layout->localizedCityNameRightOffset, namePosition.y);
        newIndicator->SetPosition(layout->rightNewIndicatorPosition);
    } else {
        localizedCityName->SetAnchorX(0.0f);
        localizedCityName->SetPosition(namePosition);
        newIndicator->SetPosition(layout->newIndicatorPosition);
    }
    const Vector2 d = layout->descriptionPosition;
    const float width = layout->descriptionWidth;
    if (modeHeading) {
        // The mode row, and the score row one line below it; each value a third of a line after its heading.
        const float h = LineStep(*modeHeading);
        // With a line step of 20 on desktop the gap is 6 and the rows stand at y = -275 and -295.
        // A heading 40 wide starts at x = 5 and its value at 51; right to left, their right edges
        // are at 210 and 164.
        const float g = 0.3f * h;
        float y = d.y - 10.0f;
        for (auto [heading, value] :
             {std::pair(modeHeading.get(), modeValue.get()), std::pair(scoreHeading.get(), scoreValue.get())}) {
            // The value is made together with its heading, so this one check covers both.
            if (!heading) {
                continue;
            }
            const float headingWidth = heading->textRect().width;
            if (IsRightToLeft(*heading)) {
                heading->SetAnchorX(1.0f);
                value->SetAnchorX(1.0f);
                heading->SetPosition(d.x + width, y);
                value->SetPosition(d.x + width - (g + headingWidth), y);
            } else {
                heading->SetAnchorX(0.0f);
                value->SetAnchorX(0.0f);
                heading->SetPosition(d.x, y);
                value->SetPosition(d.x + g + headingWidth, y);
            }
            y -= h;
        }
    }
    if (description) {
        if (IsRightToLeft(*description)) {
            description->SetAnchorX(1.0f);
            description->SetPosition(d.x + width, d.y);
        } else {
            description->SetAnchorX(0.0f);
            description->SetPosition(d);
        }
    }
    lockedIcon->SetPosition(LockPosition());
    if (IsRightToLeft(*lockedText)) {
        lockedText->SetAnchorX(1.0f);
        lockedText->SetPosition(layout->lockedTextPosition.x + width, layout->lockedTextPosition.y);
    } else {
        lockedText->SetAnchorX(0.0f);
        lockedText->SetPosition(layout->lockedTextPosition);
    }
}

void CityButtonSkin::UpdateLockState(GameMode mode) {
    // The saved-game test comes first because such a face may have no city; a face that is not a
    // saved game has one.
    isLocked = !isSavedGame && !city->IsUnlocked(mode);
    Show(*this, *lockedIcon, isLocked);
    Show(*this, *lockedText, isLocked);
    if (isLocked) {
        lockedText->SetText(city->UnlockRequirements(mode));
        // The new requirement may read in the other direction, so the lock and its text are placed
        // again.
        PositionElements();
    }
    if (description) {
        // The description stays attached and is merely made invisible, unlike the parts passed to
        // Show.
        description->SetIsVisible(!isLocked);
    }
    Show(*this, previewPanel, !isLocked);
    // Here too the saved-game test keeps a null city from being followed.
    ShowNewIndicator(!isSavedGame && Profile::Instance().GetCityProfile(city->Id()).IsNewlyUnlocked(mode));
}

void CityButtonSkin::ShowNewIndicator(bool show) {
    Show(*this, *newIndicator, show);
}

void CityButtonSkin::ApplyColors() {
    for (Label* label : Labels()) {
        label->SetBackgroundColor(backgroundColor);
        label->SetTextColor(textColor);
    }
}

// Recomputes the look from its arguments and the lock state, adding nothing up from call to call,
// so it can run at any point of a movement. The examples below take alphaScale and dockProgress as
// running from 0 to 1.
void CityButtonSkin::UpdateFocus(float textScale, float alphaScale, float focalScale, float dockProgress) {
    const float a = alphaScale;
    const float d = dockProgress;
    // An alternate face fades from black on the normal background to white on the alternate one as
    // alphaScale rises; other faces keep their colours.
    if (isAlternate) {
        CircadianColor::LerpInto(backgroundColor, UI::Constants::CITY_BACKGROUND,
                                 UI::Constants::ALTERNATE_CITY_BACKGROUND, a);
        CircadianColor::LerpInto(textColor, UI::Constants::BLACK, UI::Constants::WHITE, a);
        ApplyColors();
    }
    if (d >= 1.0f) {
        ShowNewIndicator(false);
    }
    // The larger of the two scales wins; they are not multiplied. At rest, a hover scale of 1.05
    // shows as 1.05, while a focused and docked name stands at 1.10 and hovering adds nothing.
    localizedCityName->SetScale(std::max(1.0f + 0.05f * focalScale + 0.05f * d, textScale));

    // The name fades only halfway, the other texts completely: an alphaScale of 0, 0.5 and 1 gives
    // 127, 191 and 255 for o1, and 0, 127 and 255 for o2.
    const int o1 = static_cast<int>((0.5f * a + 0.5f) * 255.0f);
    const int o2 = static_cast<int>(a * 255.0f);
    localizedCityName->SetOpacity(o1);
    if (cityName) {
        cityName->SetScale(1.0f + 0.05f * d);
        cityName->SetAlpha(o2);
        cityName->UpdateColor();
    }
    for (Label* text : {description.get(), modeHeading.get(), modeValue.get(), scoreHeading.get(), scoreValue.get()}) {
        if (text) {
            text->SetOpacity(o2);
            // The opacity carries the fade; alpha is just a switch that turns the text off once
            // the opacity reaches 0.
            text->SetAlpha(o2 != 0 ? 255 : 0);
        }
    }

    // The line dots.
    Vector2 o = IsRightToLeft(*localizedCityName) ? layout->lineOffsetRight : layout->lineOffsetLeft;
    float t, u, m;
    // t drives colour and alpha, u the size, and m dims a locked card. Unlocked at full
    // alphaScale, docking takes t from 0.75 to 1 and the size factor c from 0.97 to 1.
    if (!isLocked) {
        t = 0.75f * a * (1.0f + d / 3.0f);
        u = 0.12f * a * (1.0f + 0.25f * d);
        m = 1.0f;
    } else {
        t = 0.75f * a;
        u = 0.15f * a;
        m = 0.8f;
        if (layout->isDesktop) {
            // Keeps the dots below a long lock text. With the text's top at -115 and a height of
            // 120 they move from -245 down to -255; with a height of 90 they stay at -245.
            o.y = std::min(o.y, lockedText->GetPosition().y - lockedText->textRect().height - 20.0f);
        }
    }
    const float lineSize = layout->lineSize;
    const float c = u + 0.85f;
    // The radius lost by shrinking. Moving a dot left and up by it keeps its left and top edges in
    // place: a desktop dot at c = 0.97 loses about 0.29.
    const float e = (1.0f - c) * lineSize;
    const int count = static_cast<int>(lineIcons.size());
    // From ten dots on, the steps shrink so that the row is as long as one of nine dots: ten dots
    // have nine steps of 8/9 each, eight full steps in all.
    const float b = city && city->IsUgc() && count >= 10 ? 8.0f / static_cast<float>(count - 1) : 1.0f;
    const float s = IsRightToLeft(*localizedCityName) ? -1.0f : 1.0f;
    const Theme* cityTheme = city ? city->GetTheme() : nullptr;
    const float alpha = m * t * 255.0f;
    for (int i = 0; i < count; ++i) {
        FInstancedGeoSprite& dot = *lineIcons[static_cast<std::size_t>(i)];
        const Color32 line = cityTheme ? cityTheme->GetLineColor(playerLineColors[static_cast<std::size_t>(i)], false)
                                       : Color32(0, 0, 0, 255);
        Color32 colour = CircadianColor::LerpColor32(Color32Extensions::GetGrayscale(line), line, t);
        // Clamped before the cast, as a float outside the byte's range must not be converted. A
        // locked card at full alphaScale gets 0.8 * 0.75 * 255 = 153.
        colour.a = static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 255.0f));
        dot.SetColor(colour);
        dot.SetScale(c * lineSize);
        // At full size one desktop step is 2 * 9.8 + 4 = 23.6. Right-to-left rows run the other
        // way from their own start.
        dot.SetPosition(o.x - e + s * static_cast<float>(i) * (2.0f * c * b * lineSize + b * layout->lineMargin),
                        o.y + e);
    }
    // An alpha below 1 would be cut to 0, so such dots are detached altogether. The flag limits
    // the work to the moment the state changes.
    const bool showDots = alpha >= 1.0f;
    if (count > 0 && showDots != lineIconsShown) {
        lineIconsShown = showDots;
        for (auto& dot : lineIcons) {
            Show(*this, *dot, showDots);
        }
    }

    if (isLocked) {
        lockedIcon->SetCircleAlpha(static_cast<int>(static_cast<float>(o1) * 0.8f));
        // The padlock grows from 0.85 of its size to 0.97 at full alphaScale, and to 1 when docked
        // as well.
        const float f = 0.85f + 0.12f * a * (1.0f + 0.25f * d);
        const float lockSize = layout->lockSize;
        lockedIcon->SetScale(f * lockSize);
        // Starts from LockPosition() each time, so the shift does not build up. At f = 0.85 on
        // desktop it is 0.15 * 1.58 * 20 = 4.74 to the left and up.
        lockedIcon->SetPosition(LockPosition() +
                                Vector2((1.0f - f) * lockSize * -20.0f, (1.0f - f) * lockSize * 20.0f));
        lockedText->SetOpacity(o2);
        lockedText->SetAlpha(o2 != 0 ? 255 : 0);
    }
    if (preview) {
        preview->SetTopographyAlpha(a);
        // The lines keep a quarter of their strength when alphaScale is 0, while the topography
        // fades out completely.
        preview->SetLineAlpha(0.75f * a + 0.25f);
    }
    newIndicator->SetAlpha(o1);
    // Shrinks to nothing as docking completes: on desktop 7, then 3.5 halfway, then 0.
    newIndicator->SetScale((1.0f - d) * layout->newIndicatorScale);
}

// The padlock and the new mark were given colours already resolved from the old theme, so they
// must be set again. The line dots are left alone, as UpdateFocus colours them from the city's own
// theme.
void CityButtonSkin::HandleThemeChanged(const Theme* newTheme) {
    theme = newTheme;
    if (preview) {
        preview->HandleThemeChanged();
    }
    for (Label* label : Labels()) {
        label->HandleThemeChanged(newTheme);
    }
    lockedIcon->HandleThemeChanged(newTheme);
    lockedIcon->SetColor(UI::Constants::BLACK.GetColor(newTheme), false);
    newIndicator->SetColor(UI::Constants::BLACK.GetColor(newTheme));
}

// Texts are replaced first, then the description is fitted, and the placing comes last because it
// depends on the new widths and directions. A face without a city keeps the saved id as its name.
void CityButtonSkin::HandleLocaleChanged(const Locale& newLocale) {
    if (city) {
        localizedCityName->SetText(city->LocalizedName());
    }
    if (cityName) {
        cityName->SetText(city->LocalName());
        ShowCityName();
    }
    // A hidden lock text can be skipped, since UpdateLockState writes it afresh when the card
    // locks.
    if (lockedText->isVisible() && !isSavedGame) {
        lockedText->SetText(city->UnlockRequirements(Profile::Instance().GetGameMode()));
    }
    if (description) {
        description->HandleLocaleChanged(newLocale);
        FitDescription();
    }
    // scoreValue is missing here on purpose: it has no key to translate, and SetScoreText formats
    // its number again below.
    for (Label* label : {modeHeading.get(), modeValue.get(), scoreHeading.get()}) {
        if (label) {
            label->HandleLocaleChanged(newLocale);
        }
    }
    SetScoreText();
    PositionElements();
}

// The lock text is aligned to pixels only from the end of the transition in to the start of the
// transition out.
void CityButtonSkin::HandleTransitionedIn() {
    lockedText->SetAlignToPixel(true);
}

void CityButtonSkin::HandleTransitionOut() {
    lockedText->SetAlignToPixel(false);
}

// Detaches the new mark without touching the profile; a later UpdateLockState brings it back if
// the city is still marked as newly unlocked.
void CityButtonSkin::OnDockTweenComplete() {
    ShowNewIndicator(false);
}
