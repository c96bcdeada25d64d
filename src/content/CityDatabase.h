#pragma once
// The registry of every city definition of a run: the built-in cities, read once at start-up in a fixed order,
// and the user-made cities of content folders. The database owns the definitions for the whole run.

#include "content/CityDefinition.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CityDatabase {
public:
    static CityDatabase& Instance();
    // Drops every city (tests).
    static void ReleaseInstance();

    // The built-in file names in load order; `mobile` picks the menu city's layout. The game, the tools and the
    // tests all load the same list (the edition's: the phone menu).
    static std::vector<std::string> BuiltInFileNames(bool mobile);

    // Reads the built-in cities; a missing or damaged one is skipped with its warning. `loadCache` has no
    // effect. A database reads them once: a later call (a second start of the application) changes nothing.
    // True.
    bool Load(bool loadCache = true);
    // Reads the given user-made folders. A folder whose city file is refused or fails to load is logged, reported
    // through the failure notice (with the folder's name) and skipped; one whose city this database already
    // holds is passed over. True.
    bool LoadUgc(const std::vector<std::string>& ugcPaths);
    // Base64 of 16 bytes summed from the characters of the folder's city.json and trains.json (each read bounded;
    // a file that cannot be read adds nothing).
    static std::string GenerateLeaderboardHash(const std::string& ugcPath);

    // Playable built-in city at a display position; std::out_of_range outside 0..Count-1.
    CityDefinition& operator[](int index) const { return *playableCities.at(static_cast<std::size_t>(index)); }
    // The first built-in city of that id, else the first user-made one, else null.
    CityDefinition* Item(std::string_view id) const;
    CityDefinition* operator[](std::string_view id) const { return Item(id); }
    CityDefinition& GetUgcCity(int index) const { return *ugcPlayableCities.at(static_cast<std::size_t>(index)); }
    CityDefinition* GetUgcCity(std::string_view id) const;
    int Count() const { return static_cast<int>(playableCities.size()); }
    int UgcCount() const { return static_cast<int>(ugcPlayableCities.size()); }
    bool HasUgc() const { return !ugcPlayableCities.empty(); }
    const std::vector<CityDefinition*>& PlayableCities() const { return playableCities; }
    // Every built-in city that loaded, in load order.
    const std::vector<std::unique_ptr<CityDefinition>>& Cities() const { return cities; }

    // Adds a built-in city as Load does (display order, later first among equals); for the loader and tests.
    void AddCity(std::unique_ptr<CityDefinition> city);
    // Links alternate cities to their base cities (logged when a base is missing).
    void LinkAlternateCities();
    // Whether the player subscribes to the workshop item of a folder id; folders outside "mod" load only then.
    // Set by the platform that has subscriptions; none by default.
    void SetSubscriptionCheck(std::function<bool(const std::string&)> check) { subscribedToUgc = std::move(check); }
    // Called with the folder's name when a user-made city fails to load; the application installs one that shows
    // the player an in-game notification. None by default.
    void SetUgcFailureNotice(std::function<void(const std::string& ugcId)> notice) {
        failureNotice = std::move(notice);
    }

private:
    std::vector<std::unique_ptr<CityDefinition>> cities;
    std::vector<CityDefinition*> playableCities;
    std::vector<std::unique_ptr<CityDefinition>> ugcCities;
    std::vector<CityDefinition*> ugcPlayableCities;
    std::function<bool(const std::string&)> subscribedToUgc;
    std::function<void(const std::string&)> failureNotice;
    bool builtInLoaded = false;
    std::vector<std::string> ugcFoldersLoaded; // the folders of ugcCities, as LoadUgc named them
};
