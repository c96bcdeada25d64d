#pragma once
// The menu's city while no live menu city is installed: the built-in "menu" city with its tagged stations,
// simulated under the camera at the place the menu asks for, in a game layer of its own. It builds no lines and
// flies no camera paths, so every change of place is immediate.

#include "menus/IMenuCity.h"

#include <memory>

class PlainMenuCity : public IMenuCity {
public:
    // Throws ContentError when the city database has no "menu" city.
    explicit PlainMenuCity(Menu& menu);
    ~PlainMenuCity() override;

    void Start() override;
    void Release() override;
    void Update(const TimeInterval& time) override;
    void Pulse(const TimeInterval& time) override;

    City& GetCity() override { return *city; }
    GameLayer& GetGameLayer() override { return *layer; }

    Vector2 Position() const override { return position; }
    void SetPosition(Vector2 value) override;
    float Rotation() const override { return rotation; }
    void SetRotation(float value) override;
    float Scale() const override { return scale; }
    void SetScale(float value) override;
    void HandleThemeChanged() override;

    bool StartTransition(const std::string&, bool, Vector2, float, float) override { return false; }
    bool TransitionToGame(MenuOption, std::unique_ptr<Game>&) override { return false; }
    bool StartTransition(const std::string&, Game&) override { return false; }
    bool IsTransitioning() const override { return false; }

private:
    // The city layer placed so that `position` shows at the centre.
    void UpdateTransform();

    std::unique_ptr<City> city;
    std::unique_ptr<GameLayer> layer;
    Vector2 position;
    float rotation = 0.0f;
    float scale = 0.0f; // 0 until first set
    bool released = false;
};
