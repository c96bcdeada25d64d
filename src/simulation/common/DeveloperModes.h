#pragma once
// The game's six developer modes (audio, route search, lines, station service, achievements, trains), at most one
// on at a time: switching one on switches the others off first, then starts its overlay; switching it off stops
// the overlay. Setting a switch to the value it has does nothing. Releasing the game switches all but the trains
// mode off; unpausing it switches the route-search mode off.
//
// The overlays are development aids built only with the build option QUELMIR_DEVELOPER_VIEWS; the application
// installs them (`DeveloperViews::Install`). Without them the switches still keep their values and nothing draws.
// Main thread only.

#include "engine/EnumTable.h"

class Game;
class Peep;
class Station;
class Train;

enum class DeveloperMode : int { Audio = 0, Pathfind = 1, Lines = 2, StationService = 3, Achievements = 4, Trains = 5 };
inline constexpr int DeveloperModeCount = 6;

template <> struct EnumInfo<DeveloperMode> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<DeveloperMode> entries[] = {{DeveloperMode::Audio, "Audio"},
                                                           {DeveloperMode::Pathfind, "Pathfind"},
                                                           {DeveloperMode::Lines, "Lines"},
                                                           {DeveloperMode::StationService, "StationService"},
                                                           {DeveloperMode::Achievements, "Achievements"},
                                                           {DeveloperMode::Trains, "Trains"}};
};

// The overlays behind the switches.
class IDeveloperViews {
public:
    virtual void StartDebugging(DeveloperMode mode, Game& game) = 0;
    virtual void StopDebugging(DeveloperMode mode) = 0;
    // The game goes: the overlays forget its city.
    virtual void HandleGameReleased(Game& game) = 0;
    // The game's taps that pick what an overlay examines: a passenger (only found while the route-search mode is
    // on), a station tapped with Shift held, any car of a train.
    virtual void HandlePeepTapped(Game&, Peep&) {}
    virtual void HandleStationTapped(Game&, Station&) {}
    virtual void HandleTrainTapped(Game&, Train&) {}
    // A passenger is being destroyed: an overlay following it lets it go.
    virtual void HandlePeepDestroyed(const Peep&) {}

protected:
    ~IDeveloperViews() = default;
};

namespace DeveloperViews {

// Whether this build has the overlays (the build option).
bool IsBuilt();
// Not owned; Uninstall leaves another's installation alone.
void Install(IDeveloperViews* views);
void Uninstall(const IDeveloperViews* views);
IDeveloperViews* Installed();

} // namespace DeveloperViews

class DeveloperModes {
public:
    explicit DeveloperModes(Game& owner) : game(&owner) {}

    bool IsOn(DeveloperMode mode) const { return on[static_cast<int>(mode)]; }
    void Set(DeveloperMode mode, bool value);

    bool IsDebuggingAudio() const { return IsOn(DeveloperMode::Audio); }
    void SetIsDebuggingAudio(bool value) { Set(DeveloperMode::Audio, value); }
    bool IsDebuggingPathfind() const { return IsOn(DeveloperMode::Pathfind); }
    void SetIsDebuggingPathfind(bool value) { Set(DeveloperMode::Pathfind, value); }
    bool IsDebuggingLines() const { return IsOn(DeveloperMode::Lines); }
    void SetIsDebuggingLines(bool value) { Set(DeveloperMode::Lines, value); }
    bool IsDebuggingStationService() const { return IsOn(DeveloperMode::StationService); }
    void SetIsDebuggingStationService(bool value) { Set(DeveloperMode::StationService, value); }
    bool IsDebuggingAchievements() const { return IsOn(DeveloperMode::Achievements); }
    void SetIsDebuggingAchievements(bool value) { Set(DeveloperMode::Achievements, value); }
    bool IsDebuggingTrains() const { return IsOn(DeveloperMode::Trains); }
    void SetIsDebuggingTrains(bool value) { Set(DeveloperMode::Trains, value); }

    void HandleGameReleased();
    void HandleGameUnpaused() { SetIsDebuggingPathfind(false); }

private:
    Game* game; // the owner
    bool on[DeveloperModeCount] = {};
};
