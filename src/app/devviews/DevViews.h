#pragma once
// The developer overlays behind a game's developer switches (simulation/DeveloperModes.h), built only with the
// build option QUELMIR_DEVELOPER_VIEWS; the application installs them while it runs. Markers over the city go to
// the city's own developer view (its debug layer, moving with the city); menus and screen-fixed drawings go to an
// overlay view on the scene's overlay stage, origin at the screen's centre, made on first use. Main thread only.

#include "simulation/DeveloperModes.h"

#include <memory>
#include <string>
#include <vector>

class City;
class DebugView;
class DevLineView;
class DevPathfindView;
class DevStationView;
class DevTrainView;
class Scene;

class DevViews final : public IDeveloperViews {
public:
    static DevViews& Instance();

    void StartDebugging(DeveloperMode mode, Game& game) override;
    void StopDebugging(DeveloperMode mode) override;
    void HandleGameReleased(Game& game) override;
    // Forgets every overlay and the overlay view (before the scene goes).
    void Release();

    // Null without a scene.
    DebugView* OverlayView();

    DevStationView& StationView();
    DevLineView& LineView();
    DevPathfindView& PathfindView();
    DevTrainView& TrainView();

    // A menu's hint lines in black at the bottom-left corner of the screen: line i at x = 20 - half the width,
    // y = 20 - half the height + offsets[i]. Their ids are appended to `ids`.
    static void WriteHints(DebugView& view, const std::vector<std::string>& lines, const std::vector<float>& offsets,
                           std::vector<int>& ids);
    // Removes the markers of `ids` from `view` and empties the list.
    static void RemoveMarkers(DebugView* view, std::vector<int>& ids);

private:
    DevViews();
    ~DevViews();

    const Scene* overlayScene = nullptr; // the scene the overlay view stands in
    std::unique_ptr<DebugView> overlay;
    std::unique_ptr<DevStationView> station;
    std::unique_ptr<DevLineView> line;
    std::unique_ptr<DevPathfindView> pathfind;
    std::unique_ptr<DevTrainView> train;
};
