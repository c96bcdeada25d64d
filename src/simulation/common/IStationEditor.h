#pragma once
// The game's view of its sandbox station editor, which is built above the simulation: the game calls it each
// frame and hands it the taps and touches of its edit mode. Made with the game by the factory the editing
// folder installs (`StationEditing::InstallFactory`); none installed: the game has no editor and its edit mode
// only pauses and shows the grid. Main thread only.

#include "engine/Vector2.h"

#include <functional>
#include <memory>

class Game;
class Link;
class Station;

class IStationEditor {
public:
    virtual ~IStationEditor() = default;
    // Any of its menus is open.
    virtual bool IsEditing() const = 0;
    virtual void Update(float deltaTime) = 0;
    // A touch ended as a tap that did nothing else; true when a station was placed.
    virtual bool HandleEmptyTap(Vector2 screenPosition) = 0;
    virtual void HandleStationTouchBegan(Station& station, Vector2 screenPosition) = 0;
    virtual void HandleLinkTouchBegan(Link& link) = 0;
    // Closes every menu and gives the camera back.
    virtual void HandleTouchCanceled() = 0;
    virtual void HandleTouchEnded() = 0;
};

namespace StationEditing {
using Factory = std::function<std::unique_ptr<IStationEditor>(Game&)>;
// Replaces the factory; an empty one uninstalls. Tests put the previous one back.
void InstallFactory(Factory factory);
const Factory& InstalledFactory();
} // namespace StationEditing
