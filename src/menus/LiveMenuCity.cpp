/*
 * Chooses which city stands behind the menu and wraps the real one. Create asks the installed
 * factory first and falls back to LiveMenuCity, whose methods pass straight through to the
 * ::MenuCity it owns. A factory must therefore be installed before the menu is constructed to have
 * any effect on it.
 */
#include "menus/LiveMenuCity.h"

#include "menus/MenuCity.h"
#include "music/AudioSystem.h"

namespace {

// The static sits inside the function so that it is built on the first call, which lets Install
// run even during another file's static initialisation.
MenuCityFactory::Factory& InstalledFactory() {
    static MenuCityFactory::Factory factory;
    return factory;
}

} // namespace

namespace MenuCityFactory {

// Returns the factory that was in place, so a caller can put it back later. Installing an empty
// one brings back the live city.
Factory Install(Factory factory) {
    Factory previous = std::move(InstalledFactory());
    InstalledFactory() = std::move(factory);
    return previous;
}

// A factory may decline by returning null, and the live city is then built as if none were
// installed.
std::unique_ptr<IMenuCity> Create(Menu& menu, IMenuCityOwner& owner) {
    if (InstalledFactory()) {
        if (std::unique_ptr<IMenuCity> made = InstalledFactory()(menu, owner)) {
            return made;
        }
    }
    return std::make_unique<LiveMenuCity>(menu, owner);
}

} // namespace MenuCityFactory

// The audio system is looked up once, here, so the one active at construction is the one handed to
// the city.
LiveMenuCity::LiveMenuCity(Menu&, IMenuCityOwner& owner)
    : city(std::make_unique<::MenuCity>(owner, AudioSystem::Active())) {}

// Defaulted here rather than in the header, where ::MenuCity is only declared and unique_ptr could
// not delete it.
LiveMenuCity::~LiveMenuCity() = default;

void LiveMenuCity::Start() {
    city->Start();
}

void LiveMenuCity::Release() {
    city->Release();
}

void LiveMenuCity::Update(const TimeInterval& time) {
    city->Update(time);
}

void LiveMenuCity::Pulse(const TimeInterval& time) {
    city->Pulse(time);
}

City& LiveMenuCity::GetCity() {
    return city->GetCity();
}

GameLayer& LiveMenuCity::GetGameLayer() {
    return city->GetGameLayer();
}

Vector2 LiveMenuCity::Position() const {
    return city->Position();
}

void LiveMenuCity::SetPosition(Vector2 value) {
    city->SetPosition(value);
}

float LiveMenuCity::Rotation() const {
    return city->Rotation();
}

void LiveMenuCity::SetRotation(float value) {
    city->SetRotation(value);
}

float LiveMenuCity::Scale() const {
    return city->Scale();
}

void LiveMenuCity::SetScale(float value) {
    city->SetScale(value);
}

void LiveMenuCity::HandleThemeChanged() {
    city->HandleThemeChanged();
}

bool LiveMenuCity::StartTransition(const std::string& id, bool reverse, Vector2 targetPosition, float targetRotation,
                                   float targetScale) {
    return city->StartTransition(id, reverse, targetPosition, targetRotation, targetScale);
}

// The game goes by reference so the city can take it. Menu::StartGame drops out on true and still
// uses the game on false.
bool LiveMenuCity::TransitionToGame(MenuOption fromOption, std::unique_ptr<Game>& game) {
    return city->TransitionToGame(fromOption, game);
}

bool LiveMenuCity::StartTransition(const std::string& id, std::unique_ptr<Game>& game) {
    return city->StartTransition(id, game);
}

bool LiveMenuCity::IsTransitioning() const {
    return city->IsTransitioning();
}

const std::vector<Vector2>& LiveMenuCity::CityButtonLocations() const {
    return city->GetCityButtonLocations();
}

Line* LiveMenuCity::ModeLine() const {
    return city->GetLine(MenuLine::MODE);
}

const std::vector<Vector2>& LiveMenuCity::ProfileCityButtonLocations() const {
    return city->GetProfileCityButtonLocations();
}

const Station* LiveMenuCity::HostStation(MenuOption option) const {
    return city->GetHostStation(option);
}
