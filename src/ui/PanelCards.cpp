/*
 * Builds the carousel cards and hands them to AddCard, which takes ownership, connects the release
 * handler and puts the card into the body. Profile cards are constructed directly, while city and
 * saved-game cards come from makers shared by all panels, which must be installed before the adder
 * is called. None of these adders moves the cursor or the margin.
 */
#include "ui/Panel.h"

#include "base/Debug.h"
#include "save/AaProfileData.h"
#include "ui/CityScreenButton.h"
#include "ui/ProfileButton.h"

// The panel's adders of carousel cards.

namespace {

// A function-local static is constructed on first use, so a maker can be installed even during
// another file's static initialization. It starts empty.
Panel::CityButtonMaker& InstalledCityButtonMaker() {
    static Panel::CityButtonMaker maker;
    return maker;
}

Panel::ResumeGameButtonMaker& InstalledResumeGameButtonMaker() {
    static Panel::ResumeGameButtonMaker maker;
    return maker;
}

} // namespace

Panel::CityButtonMaker Panel::InstallCityButtonMaker(CityButtonMaker maker) {
    // The old maker is moved out before the slot is overwritten. Installing an empty function
    // uninstalls the maker.
    CityButtonMaker previous = std::move(InstalledCityButtonMaker());
    InstalledCityButtonMaker() = std::move(maker);
    return previous;
}

Panel::ResumeGameButtonMaker Panel::InstallResumeGameButtonMaker(ResumeGameButtonMaker maker) {
    ResumeGameButtonMaker previous = std::move(InstalledResumeGameButtonMaker());
    InstalledResumeGameButtonMaker() = std::move(maker);
    return previous;
}

bool Panel::HasCityButtonMaker() {
    return static_cast<bool>(InstalledCityButtonMaker());
}

ProfileButton* Panel::AddProfileButton(std::shared_ptr<AaProfileData> aaProfile, TouchEventDelegate signalDelegate) {
    AssertBuilding("AddProfileButton");
    // buttonContext starts out null, so this has to run before the pointer is passed to the card.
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
    return AddMadeCard(
        static_cast<bool>(maker), "city card", [&](ButtonContext* context) { return maker(theme, city, context); },
        std::move(signalDelegate));
}

CityScreenButton* Panel::AddResumeGameButton(const GameArchive& gameArchive, TouchEventDelegate signalDelegate) {
    AssertBuilding("AddResumeGameButton");
    const ResumeGameButtonMaker& maker = InstalledResumeGameButtonMaker();
    return AddMadeCard(
        static_cast<bool>(maker), "saved-game card",
        [&](ButtonContext* context) { return maker(theme, gameArchive, context); }, std::move(signalDelegate));
}

CityScreenButton* Panel::AddMadeCard(bool hasMaker, const char* kind, const CardMaking& make,
                                     TouchEventDelegate signalDelegate) {
    // Checked before EnsureContext, so that a missing maker costs no more than a warning.
    if (!hasMaker) {
        Veldra::Debug::LogWarning("Panel: no {0} maker is installed; the card is left out.", kind);
        return nullptr;
    }
    EnsureContext();
    std::unique_ptr<CityScreenButton> card = make(buttonContext);
    // A maker may decline by giving null, which callers must expect; AddCard would dereference it.
    if (!card) {
        return nullptr;
    }
    return AddCard(std::move(card), std::move(signalDelegate));
}
