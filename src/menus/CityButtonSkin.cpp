#include "menus/CityButtonSkin.h"

#include "base/BuildFlags.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/Color32Extensions.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "menus/CityPreview.h"
#include "save/Profile.h"
#include "text/LocaleTypes.h"
#include "text/StringKey.h"
#include "ui/IconCircleButton.h"
#include "ui/Label.h"
#include "ui/ScenePartition.h"

#include <algorithm>
#include <cmath>

namespace {

Font* NameFont() {
    return ByDeviceClass(FontDatabase::Helvetica30Bold, FontDatabase::Helvetica38Bold);
}
Font* DescriptionFont() {
    return ByDeviceClass(FontDatabase::Helvetica15, FontDatabase::Helvetica22);
}
Font* DescriptionFontSmall() {
    return ByDeviceClass(FontDatabase::Helvetica14, FontDatabase::Helvetica18);
}
Font* LockedTextFont() {
    return FontDatabase::Helvetica22;
}

bool IsRightToLeft(const Label& label) {
    return label.GetDirection() == TextDirection::RIGHT_TO_LEFT;
}

} // namespace

const Vector2 CityButtonSkin::LockPositionLeft = ByDeviceClass(Vector2(39.0f, -60.0f), Vector2(30.0f, -85.0f));
const Vector2 CityButtonSkin::LockPositionRight = ByDeviceClass(Vector2(39.0f, -60.0f), Vector2(180.0f, -85.0f));
const float CityButtonSkin::LockSize = ByDeviceClass(1.58f, 2.26f);
const Vector2 CityButtonSkin::LineOffsetLeft = ByDeviceClass(Vector2(14.0f, -245.0f), Vector2(-2.0f, -4.0f));
const Vector2 CityButtonSkin::LineOffsetRight = ByDeviceClass(Vector2(204.0f, -245.0f), Vector2(213.0f, -4.0f));
const float CityButtonSkin::LineSize = ByDeviceClass(9.8f, 11.5f);
const float CityButtonSkin::LineMargin = ByDeviceClass(4.0f, 4.75f);
const float CityButtonSkin::NewIndicatorScale = ByDeviceClass(7.0f, 14.0f);
const Vector2 CityButtonSkin::NewIndicatorPosition = ByDeviceClass(Vector2(0.0f, 27.0f), Vector2(-35.0f, 38.0f));
const Vector2 CityButtonSkin::RightNewIndicatorPosition = ByDeviceClass(Vector2(220.0f, 27.0f), Vector2(247.0f, 38.0f));
const Vector2 CityButtonSkin::PreviewDimensions = ByDeviceClass(Vector2(208.0f, 208.0f), Vector2(233.0f, 233.0f));
const Vector2 CityButtonSkin::PreviewPosition = ByDeviceClass(Vector2(110.0f, -125.0f), Vector2(109.0f, -153.0f));
const Vector2 CityButtonSkin::LocalizedCityNamePosition = ByDeviceClass(Vector2(10.0f, 10.0f), Vector2(-14.0f, 14.0f));
const float CityButtonSkin::LocalizedCityNameWidth = ByDeviceClass(180.0f, 215.0f);
const float CityButtonSkin::LocalizedCityNameRightOffset = ByDeviceClass(20.0f, 22.0f);
const Vector2 CityButtonSkin::DescriptionPosition = ByDeviceClass(Vector2(5.0f, -265.0f), Vector2(-10.0f, -286.0f));
const float CityButtonSkin::DescriptionWidth = ByDeviceClass(205.0f, 233.0f);
const float CityButtonSkin::DescriptionBuffer = ByDeviceClass(-20.0f, 12.0f);
const Vector2 CityButtonSkin::LockedTextPosition = ByDeviceClass(Vector2(10.0f, -115.0f), Vector2(-14.0f, -155.0f));

CityButtonSkin::CityButtonSkin(const Theme* skinTheme, const CityDefinition& skinCity, bool alternate, int layer)
    : theme(skinTheme), city(&skinCity), isAlternate(alternate), textColor(UI::Constants::BLACK),
      backgroundColor(UI::Constants::CITY_BACKGROUND) {
    const int detail = CurrentPartition(&Scene::MenuDetailPartitionId);
    localizedCityName = std::make_unique<Label>(theme, city->LocalizedName(), NameFont(), textColor,
                                                TextJustification::Left, LocalizedCityNameWidth, detail, layer);
    localizedCityName->SetAnchorY(0.0f);
    AddChild(localizedCityName.get());
    // The city's name in its own language is a desktop card's second line; a phone card has no room for it.

    lockedIcon =
        std::make_unique<IconCircleButton>(theme, Icon::Type::PADLOCK, UI::Constants::WHITE, nullptr, true, layer);
    lockedIcon->SetScale(LockSize);
    lockedIcon->SetColor(UI::Constants::BLACK.GetColor(theme), false);
    lockedIcon->SetIsEnabled(false);
    const float textWidth = DescriptionWidth + DescriptionBuffer;
    lockedText = std::make_unique<Label>(theme, LocalizedString(nullptr, ""), LockedTextFont(), textColor,
                                         TextJustification::Left, textWidth, detail, layer);
    lockedText->SetAnchorY(1.0f);

    if (const Theme* cityTheme = city->GetTheme()) {
        (void)cityTheme;
        for (int i = 0; i < city->LineCount(); ++i) {
            const std::vector<bool>* editable = city->CanEditTrains();
            if (city->IsUgc() && city->HidePermanentLines() && editable && i < static_cast<int>(editable->size()) &&
                !(*editable)[static_cast<std::size_t>(i)]) {
                continue;
            }
            lineIcons.push_back(
                std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircleTiny(), detail, layer));
            playerLineColors.push_back(i);
        }
    }

    newIndicator = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircleTiny(), detail, layer);
    newIndicator->SetColor(UI::Constants::BLACK.GetColor(theme));
    newIndicator->SetScale(NewIndicatorScale);

    preview = std::make_unique<CityPreview>(*city, PreviewDimensions, layer);
    previewPanel.AddChild(preview.get());
    previewPanel.SetPosition(PreviewPosition);

    description = std::make_unique<Label>(theme, StringKey(city->DescriptionId()), DescriptionFont(), textColor,
                                          TextJustification::Left, textWidth, detail, layer);
    if (city->IsUgc() && city->CustomDescription()) {
        description->SetText(*city->CustomDescription());
    }
    description->SetAnchorY(1.0f);
    FitDescription();
    AddChild(description.get());
    for (Label* label : {localizedCityName.get(), description.get(), lockedText.get()}) {
        label->SetBackgroundColor(backgroundColor);
    }
    PositionElements();
}

CityButtonSkin::~CityButtonSkin() {
    lockedIcon->Release();
}

void CityButtonSkin::Show(FContainer& parent, FNode& node, bool show) {
    node.SetIsVisible(show);
    if (show && node.container() != &parent) {
        parent.AddChild(&node);
    } else if (!show && node.container() == &parent) {
        parent.RemoveChild(&node);
    }
}

void CityButtonSkin::FitDescription() {
    description->SetBaseFont(DescriptionFont());
    if (description->textRect().height > MaxDescriptionHeight) {
        description->SetBaseFont(DescriptionFontSmall());
    }
}

Vector2 CityButtonSkin::LockPosition() const {
    return IsRightToLeft(*lockedText) ? LockPositionRight : LockPositionLeft;
}

void CityButtonSkin::PositionElements() {
    const bool nameRight = IsRightToLeft(*localizedCityName);
    if (nameRight) {
        localizedCityName->SetAnchorX(1.0f);
        localizedCityName->SetPosition(LocalizedCityNamePosition.x + LocalizedCityNameWidth +
                                           LocalizedCityNameRightOffset,
                                       LocalizedCityNamePosition.y);
        newIndicator->SetPosition(RightNewIndicatorPosition);
    } else {
        localizedCityName->SetAnchorX(0.0f);
        localizedCityName->SetPosition(LocalizedCityNamePosition);
        newIndicator->SetPosition(NewIndicatorPosition);
    }
    const Vector2 d = DescriptionPosition;
    if (IsRightToLeft(*description)) {
        description->SetAnchorX(1.0f);
        description->SetPosition(d.x + DescriptionWidth, d.y);
    } else {
        description->SetAnchorX(0.0f);
        description->SetPosition(d);
    }
    lockedIcon->SetPosition(LockPosition());
    if (IsRightToLeft(*lockedText)) {
        lockedText->SetAnchorX(1.0f);
        lockedText->SetPosition(LockedTextPosition.x + DescriptionWidth, LockedTextPosition.y);
    } else {
        lockedText->SetAnchorX(0.0f);
        lockedText->SetPosition(LockedTextPosition);
    }
}

void CityButtonSkin::UpdateLockState(GameMode mode) {
    isLocked = !city->IsUnlocked(mode);
    Show(*this, *lockedIcon, isLocked);
    Show(*this, *lockedText, isLocked);
    if (isLocked) {
        lockedText->SetText(city->UnlockRequirements(mode));
        PositionElements();
    }
    description->SetIsVisible(!isLocked);
    Show(*this, previewPanel, !isLocked);
    ShowNewIndicator(Profile::Instance().GetCityProfile(city->Id()).IsNewlyUnlocked(mode));
}

void CityButtonSkin::ShowNewIndicator(bool show) {
    Show(*this, *newIndicator, show);
}

void CityButtonSkin::ApplyColors() {
    for (Label* label : {localizedCityName.get(), description.get(), lockedText.get()}) {
        label->SetBackgroundColor(backgroundColor);
        label->SetTextColor(textColor);
    }
}

void CityButtonSkin::UpdateFocus(float textScale, float alphaScale, float focalScale, float dockProgress) {
    const float a = alphaScale;
    const float d = dockProgress;
    if (isAlternate) {
        CircadianColor::LerpInto(backgroundColor, UI::Constants::CITY_BACKGROUND,
                                 UI::Constants::ALTERNATE_CITY_BACKGROUND, a);
        CircadianColor::LerpInto(textColor, UI::Constants::BLACK, UI::Constants::WHITE, a);
        ApplyColors();
    }
    if (d >= 1.0f) {
        ShowNewIndicator(false);
    }
    localizedCityName->SetScale(std::max(1.0f + 0.05f * focalScale + 0.05f * d, textScale));

    const int o1 = static_cast<int>((0.5f * a + 0.5f) * 255.0f);
    const int o2 = static_cast<int>(a * 255.0f);
    localizedCityName->SetOpacity(o1);
    description->SetOpacity(o2);
    description->SetAlpha(o2 != 0 ? 255 : 0);

    // The line dots.
    Vector2 o = IsRightToLeft(*localizedCityName) ? LineOffsetRight : LineOffsetLeft;
    float t, u, m;
    if (!isLocked) {
        t = 0.75f * a * (1.0f + d / 3.0f);
        u = 0.12f * a * (1.0f + 0.25f * d);
        m = 1.0f;
    } else {
        t = 0.75f * a;
        u = 0.15f * a;
        m = 0.8f;
        if (!BuildFlags::IsMobile) {
            o.y = std::min(o.y, lockedText->GetPosition().y - lockedText->textRect().height - 20.0f);
        }
    }
    const float c = u + 0.85f;
    const float e = (1.0f - c) * LineSize;
    const int count = static_cast<int>(lineIcons.size());
    const float b = city->IsUgc() && count >= 10 ? 8.0f / static_cast<float>(count - 1) : 1.0f;
    const float s = IsRightToLeft(*localizedCityName) ? -1.0f : 1.0f;
    const Theme* cityTheme = city->GetTheme();
    const float alpha = m * t * 255.0f;
    for (int i = 0; i < count; ++i) {
        FInstancedGeoSprite& dot = *lineIcons[static_cast<std::size_t>(i)];
        const Color32 line = cityTheme ? cityTheme->GetLineColor(playerLineColors[static_cast<std::size_t>(i)], false)
                                       : Color32(0, 0, 0, 255);
        Color32 colour = CircadianColor::LerpColor32(Color32Extensions::GetGrayscale(line), line, t);
        colour.a = static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 255.0f));
        dot.SetColor(colour);
        dot.SetScale(c * LineSize);
        dot.SetPosition(o.x - e + s * static_cast<float>(i) * (2.0f * c * b * LineSize + b * LineMargin), o.y + e);
    }
    const bool showDots = alpha >= 1.0f;
    if (count > 0 && showDots != lineIconsShown) {
        lineIconsShown = showDots;
        for (auto& dot : lineIcons) {
            Show(*this, *dot, showDots);
        }
    }

    if (isLocked) {
        lockedIcon->SetCircleAlpha(static_cast<int>(static_cast<float>(o1) * 0.8f));
        const float f = 0.85f + 0.12f * a * (1.0f + 0.25f * d);
        lockedIcon->SetScale(f * LockSize);
        lockedIcon->SetPosition(LockPosition() +
                                Vector2((1.0f - f) * LockSize * -20.0f, (1.0f - f) * LockSize * 20.0f));
        lockedText->SetOpacity(o2);
        lockedText->SetAlpha(o2 != 0 ? 255 : 0);
    }
    preview->SetTopographyAlpha(a);
    preview->SetLineAlpha(0.75f * a + 0.25f);
    newIndicator->SetAlpha(o1);
    newIndicator->SetScale((1.0f - d) * NewIndicatorScale);
}

void CityButtonSkin::HandleThemeChanged(const Theme* newTheme) {
    theme = newTheme;
    preview->HandleThemeChanged();
    for (Label* label : {localizedCityName.get(), description.get(), lockedText.get()}) {
        label->HandleThemeChanged(newTheme);
    }
    lockedIcon->HandleThemeChanged(newTheme);
    lockedIcon->SetColor(UI::Constants::BLACK.GetColor(newTheme), false);
    newIndicator->SetColor(UI::Constants::BLACK.GetColor(newTheme));
}

void CityButtonSkin::HandleLocaleChanged(const Locale& newLocale) {
    localizedCityName->SetText(city->LocalizedName());
    if (lockedText->isVisible()) {
        lockedText->SetText(city->UnlockRequirements(Profile::Instance().GetGameMode()));
    }
    description->HandleLocaleChanged(newLocale);
    FitDescription();
    PositionElements();
}

void CityButtonSkin::HandleTransitionedIn() {
    lockedText->SetAlignToPixel(true);
}

void CityButtonSkin::HandleTransitionOut() {
    lockedText->SetAlignToPixel(false);
}

void CityButtonSkin::OnDockTweenComplete() {
    ShowNewIndicator(false);
}
