#pragma once
// The developer overlays behind a game's developer switches (simulation/common/DeveloperModes.h), built only with the
// build option QUELMIR_DEVELOPER_VIEWS; the application installs them while it runs. Markers over the city go to
// the city's own developer view (its debug layer, moving with the city); menus and screen-fixed drawings go to an
// overlay view on the scene's overlay stage, origin at the screen's centre, made on first use.
//
// The keys of a running game switch the modes (each key on, and again off): 'n' audio, 'd' route search, 'y'
// lines, 'o' station service, 'e' achievements, 't' trains; a key a button took this frame does nothing here.
// The audio and achievement overlays are drawn again every frame while on. Main thread only.

#include "simulation/common/DeveloperModes.h"

#include <memory>
#include <string>
#include <vector>

class City;
class DebugView;
class DevAchievementsView;
class DevAudioView;
class DevLineView;
class DevPathfindView;
class DevStationView;
class DevTrainView;
class Scene;

class DevViews final : public IDeveloperViews {
public:
    static DevViews& Instance();

    // Installs the overlays as the game's developer views and the audio overlay as the line loops' monitor.
    void Install();
    void StartDebugging(DeveloperMode mode, Game& game) override;
    void StopDebugging(DeveloperMode mode) override;
    void HandleGameReleased(Game& game) override;
    // A tapped passenger is picked out by the route-search overlay; a Shift-tapped station is examined by the
    // station overlay and a tapped car's train by the train overlay, each let go when tapped again.
    void HandlePeepTapped(Game& game, Peep& peep) override;
    void HandleStationTapped(Game& game, Station& station) override;
    void HandleTrainTapped(Game& game, Train& train) override;
    void HandlePeepDestroyed(const Peep& peep) override;
    // Each frame, with the running game (null in the menus): the mode keys, then the overlay that is on.
    void Update(Game* game);
    // Uninstalls, and forgets every overlay and the overlay view (before the scene goes).
    void Release();

    // Null without a scene.
    DebugView* OverlayView();

    DevAudioView& AudioView();
    DevAchievementsView& AchievementsView();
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
    std::unique_ptr<DevAudioView> audio;
    std::unique_ptr<DevAchievementsView> achievements;
    std::unique_ptr<DevStationView> station;
    std::unique_ptr<DevLineView> line;
    std::unique_ptr<DevPathfindView> pathfind;
    std::unique_ptr<DevTrainView> train;
};
