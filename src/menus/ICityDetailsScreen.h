#pragma once
// A front-end screen about one city, such as its leaderboard or its achievements: the city screen hands it the
// selected city and then makes it the menu's current screen. The folder that builds such a screen implements
// this beside `MenuScreen` and registers its factory for the slot; the city screen leads only to slots whose
// screen takes a city this way, so that none of its buttons opens an empty slot.

class CityDefinition;

class ICityDetailsScreen {
public:
    virtual ~ICityDetailsScreen() = default;
    // The city shown next; null before one is handed over. The city is the database's.
    virtual const CityDefinition* City() const = 0;
    virtual void SetCity(const CityDefinition* city) = 0;
};
