#include "ui/Panel.h"

#include "base/Debug.h"
#include "save/AaProfileData.h"
#include "ui/CityScreenButton.h"
#include "ui/ProfileButton.h"

// The panel's adders of carousel cards.

namespace {

Panel::CityButtonMaker& InstalledCityButtonMaker() {
    static Panel::CityButtonMaker maker;
    return maker;
}

} // namespace

Panel::CityButtonMaker Panel::InstallCityButtonMaker(CityButtonMaker maker) {
    CityButtonMaker previous = std::move(InstalledCityButtonMaker());
    InstalledCityButtonMaker() = std::move(maker);
    return previous;
}

bool Panel::HasCityButtonMaker() {
    return static_cast<bool>(InstalledCityButtonMaker());
}

ProfileButton* Panel::AddProfileButton(std::shared_ptr<AaProfileData> aaProfile, TouchEventDelegate signalDelegate) {
    AssertBuilding("AddProfileButton");
    EnsureContext();
    return AddCard(std::make_unique<ProfileButton>(theme, std::move(aaProfile), buttonContext),
                   std::move(signalDelegate));
}

CreateProfileButton* Panel::AddCreateProfileButton(TouchEventDelegate signalDelegate) {
    AssertBuilding("AddCreateProfileButton");
    EnsureContext();
    return AddCard(std::make_unique<CreateProfileButton>(theme, buttonContext), std::move(signalDelegate));
}

CityScreenButton* Panel::AddCityButton(const CityDefinition& city, TouchEventDelegate signalDelegate) {
    AssertBuilding("AddCityButton");
    const CityButtonMaker& maker = InstalledCityButtonMaker();
    if (!maker) {
        Veldra::Debug::LogWarning("Panel: no city card maker is installed; the card is left out.");
        return nullptr;
    }
    EnsureContext();
    std::unique_ptr<CityScreenButton> card = maker(theme, city, buttonContext);
    if (!card) {
        return nullptr;
    }
    return AddCard(std::move(card), std::move(signalDelegate));
}
