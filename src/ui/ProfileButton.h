#pragma once
// The two carousel cards of the play-time profile selection: a saved sub-profile (a square in its colour with the
// picture of its icon) and the card that starts a new one (a plain square with a plus sign). Neither overrides a
// card operation; the carousel that shows them does the rest.

#include "ui/CityScreenButton.h"

#include <memory>

class AaProfileData;
class FInstancedGeoSprite;
class Icon;
class Theme;

class ProfileButton : public CityScreenButton {
public:
    static const Vector2 HeaderDimensions;
    static const Vector2 HeaderPosition;
    static const Vector2 ProfileIconPosition;
    static const Vector2 ActiveIconPosition;

    // `profile` is held for as long as the button lives.
    ProfileButton(const Theme* theme, std::shared_ptr<AaProfileData> profile, ButtonContext* context);
    ~ProfileButton() override;

    const std::shared_ptr<AaProfileData>& AaProfile() const { return aaProfile; }
    // The tick mark stays hidden: the card never marks the active sub-profile.
    void UpdateActiveIcon();
    void HandleThemeChanged(const Theme* newTheme) override;
    std::string ToString() const override { return "[UI.ProfileButton]"; }

    const FInstancedGeoSprite& Header() const { return *header; }
    const Icon* ProfileIcon() const { return profileIcon.get(); }
    const Icon& ActiveIcon() const { return *activeIcon; }

private:
    std::shared_ptr<AaProfileData> aaProfile;
    std::unique_ptr<FInstancedGeoSprite> header;
    std::unique_ptr<Icon> profileIcon; // none for an icon kind without a picture
    std::unique_ptr<Icon> activeIcon;
};

class CreateProfileButton : public CityScreenButton {
public:
    static const Vector2 HeaderDimensions;
    static const Vector2 HeaderPosition;
    static const Vector2 PlusIconPosition;

    CreateProfileButton(const Theme* theme, ButtonContext* context);
    ~CreateProfileButton() override;

    void HandleThemeChanged(const Theme* newTheme) override;
    std::string ToString() const override { return "[UI.CreateProfileButton]"; }

    const FInstancedGeoSprite& Header() const { return *header; }
    const FInstancedGeoSprite* PlusIcon() const { return plusIcon.get(); }

private:
    void UpdateColors();

    const Theme* theme;
    std::unique_ptr<FInstancedGeoSprite> header;
    std::unique_ptr<FInstancedGeoSprite> plusIcon;
};
