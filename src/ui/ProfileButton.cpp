/*
 * Builds the two cards from sprites that each card owns through unique_ptr and passes to AddChild
 * as raw pointers. Both constructors start from the same square helper and then lay a picture over
 * it in the menu detail partition. Colours are resolved against a theme at the moment they are
 * set, so a new theme shows once HandleThemeChanged has repainted the parts. The profile card
 * looks its colour up in the profile again at that point, while the create card stores the theme
 * and repaints through UpdateColors.
 */
#include "ui/ProfileButton.h"

#include "base/BuildFlags.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/FInstancedGeoSprite.h"
#include "geometry/GeoFactory.h"
#include "geometry/IconFactory.h"
#include "save/AaProfileData.h"
#include "ui/Icon.h"
#include "ui/ScenePartition.h"

#include <algorithm>

namespace {

// The scale is half the wanted size, so a 208 by 208 header gets 104 on each axis. The caller owns
// the result and still has to colour it and add it as a child.
std::unique_ptr<FInstancedGeoSprite> HeaderSquare(Vector2 dimensions, Vector2 position) {
    auto square = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitSquare(),
                                                        CurrentPartition(&Scene::MenuGeoPartitionId), 0);
    // The unit square spans -1 .. 1.
    square->SetScaleX(dimensions.x * 0.5f);
    square->SetScaleY(dimensions.y * 0.5f);
    square->SetPosition(position);
    return square;
}

// An index outside the palette is pulled to its nearest end: -1 gives the first colour, one past
// the end gives the last. The palette must not be empty, since std::clamp requires an upper bound
// no lower than the lower one.
const CircadianColor& ProfileColor(const AaProfileData& profile) {
    const auto& colors = UI::Constants::PROFILE_COLORS;
    const int index = std::clamp(profile.ProfileColorIndex(), 0, static_cast<int>(colors.size()) - 1);
    return colors[static_cast<std::size_t>(index)];
}

} // namespace

const Vector2 ProfileButton::HeaderDimensions = ByDeviceClass(Vector2(208.0f, 208.0f), Vector2(233.0f, 233.0f));
const Vector2 ProfileButton::HeaderPosition = ByDeviceClass(Vector2(110.0f, 10.0f), Vector2(109.0f, -80.0f));
const Vector2 ProfileButton::ProfileIconPosition = ByDeviceClass(Vector2(110.0f, 10.0f), Vector2(109.0f, -80.0f));
const Vector2 ProfileButton::ActiveIconPosition = ByDeviceClass(Vector2(110.0f, -100.0f), Vector2(210.0f, -180.0f));
// These copies rely on the constants above being initialised first, which holds because
// definitions in one source file are initialised in order. Keep them below.
const Vector2 CreateProfileButton::HeaderDimensions = ProfileButton::HeaderDimensions;
const Vector2 CreateProfileButton::HeaderPosition = ProfileButton::HeaderPosition;
const Vector2 CreateProfileButton::PlusIconPosition = ProfileButton::ProfileIconPosition;

ProfileButton::ProfileButton(const Theme* theme, std::shared_ptr<AaProfileData> profile, ButtonContext* context)
    : CityScreenButton(context), aaProfile(std::move(profile)) {
    const CircadianColor& color = aaProfile ? ProfileColor(*aaProfile) : UI::Constants::CITY_BACKGROUND;
    header = HeaderSquare(HeaderDimensions, HeaderPosition);
    header->SetColor(color.GetColor(theme));
    AddChild(header.get());
    // A card without a profile ends up with None here and gets no picture, so profileIcon stays
    // null and has to be tested before use.
    const AssetType icon = aaProfile ? aaProfile->ProfileIcon() : AssetType::None;
    // Only the upgrade kinds have pictures; a stored profile without an icon shows its colour alone.
    if (icon != AssetType::None && icon != AssetType::Count) {
        profileIcon = std::make_unique<Icon>(theme, icon, UI::Constants::WHITE, color, 100.0f, 1);
        profileIcon->SetPartitionId(CurrentPartition(&Scene::MenuDetailPartitionId));
        profileIcon->SetPosition(ProfileIconPosition);
        AddChild(profileIcon.get());
    }
    activeIcon = std::make_unique<Icon>(theme, Icon::Type::TICK, UI::Constants::BLACK, false, 20.0f, 1);
    activeIcon->SetPartitionId(CurrentPartition(&Scene::MenuDetailPartitionId));
    activeIcon->SetPosition(ActiveIconPosition);
    AddChild(activeIcon.get());
    // Must come after activeIcon is created, because UpdateActiveIcon dereferences it without a
    // check.
    UpdateActiveIcon();
}

// Defined here, where the sprite and icon types are complete: the header forward-declares them,
// and unique_ptr needs the full type to delete its object.
ProfileButton::~ProfileButton() = default;

void ProfileButton::UpdateActiveIcon() {
    activeIcon->SetIsVisible(false);
}

void ProfileButton::HandleThemeChanged(const Theme* newTheme) {
    CityScreenButton::HandleThemeChanged(newTheme);
    const CircadianColor& color = aaProfile ? ProfileColor(*aaProfile) : UI::Constants::CITY_BACKGROUND;
    header->SetColor(color.GetColor(newTheme));
    if (profileIcon) {
        profileIcon->HandleThemeChanged(newTheme);
    }
    activeIcon->HandleThemeChanged(newTheme);
}

CreateProfileButton::CreateProfileButton(const Theme* buttonTheme, ButtonContext* context)
    : CityScreenButton(context), theme(buttonTheme) {
    header = HeaderSquare(HeaderDimensions, HeaderPosition);
    AddChild(header.get());
    plusIcon = IconFactory::Instance().GetPlus(100.0f, UI::Constants::BLACK.GetColor(theme),
                                               CurrentPartition(&Scene::MenuDetailPartitionId), 1);
    if (plusIcon) {
        plusIcon->SetPosition(PlusIconPosition);
        AddChild(plusIcon.get());
    }
    // The square has no colour of its own until this call.
    UpdateColors();
}

CreateProfileButton::~CreateProfileButton() = default;

void CreateProfileButton::UpdateColors() {
    header->SetColor(UI::Constants::CITY_BACKGROUND.GetColor(theme));
    if (plusIcon) {
        plusIcon->SetColor(UI::Constants::BLACK.GetColor(theme));
    }
}

void CreateProfileButton::HandleThemeChanged(const Theme* newTheme) {
    CityScreenButton::HandleThemeChanged(newTheme);
    // Stored before UpdateColors runs, since that reads the member and would otherwise repaint
    // with the old theme.
    theme = newTheme;
    UpdateColors();
}
