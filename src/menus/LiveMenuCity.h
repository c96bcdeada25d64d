#pragma once
// The menu's city: the live menu city (its lines, trains and flights) behind the interface the menu and its
// screens use. Tests derive from it to watch or refuse the flights.

#include "menus/IMenuCity.h"

#include <memory>

class MenuCity;
class IMenuCityOwner;

class LiveMenuCity : public IMenuCity {
public:
    LiveMenuCity(Menu& menu, IMenuCityOwner& owner);
    ~LiveMenuCity() override;

    void Start() override;
    void Release() override;
    void Update(const TimeInterval& time) override;
    void Pulse(const TimeInterval& time) override;

    City& GetCity() override;
    GameLayer& GetGameLayer() override;

    Vector2 Position() const override;
    void SetPosition(Vector2 value) override;
    float Rotation() const override;
    void SetRotation(float value) override;
    float Scale() const override;
    void SetScale(float value) override;
    void HandleThemeChanged() override;

    bool StartTransition(const std::string& id, bool reverse, Vector2 targetPosition, float targetRotation,
                         float targetScale) override;
    bool TransitionToGame(MenuOption fromOption, std::unique_ptr<Game>& game) override;
    bool StartTransition(const std::string& id, std::unique_ptr<Game>& game) override;
    bool IsTransitioning() const override;
    const std::vector<Vector2>& CityButtonLocations() const override;
    const std::vector<Vector2>& ProfileCityButtonLocations() const override;
    const Station* HostStation(MenuOption option) const override;
    Line* ModeLine() const override;

    ::MenuCity& Live() { return *city; }

private:
    std::unique_ptr<::MenuCity> city;
};
