#pragma once
// A container of numbered developer markers over a city: each marker is a sprite of its own under an id, set
// again (replaced) by the same id and removed by it; an id below 1 takes the next free number. Only the markers
// the game draws so far are here: filled squares (the planner's candidate points). Main thread only.

#include "engine/Color.h"
#include "engine/Vector2.h"
#include "framework/FContainer.h"

#include <map>
#include <memory>

class DebugView : public FContainer {
public:
    // Markers draw in `partitionId` (the scene's debug partition; -1: nowhere).
    explicit DebugView(int partitionId);
    ~DebugView() override;
    DebugView(const DebugView&) = delete;
    DebugView& operator=(const DebugView&) = delete;

    int PartitionId() const { return partitionId; }
    // A filled square of side `size` centred on `position`; returns the id used.
    int SetSquare(Vector2 position, float size, Color32 color, int id = -1);
    // Places `node` at `position` under `id` (below 1: the next number), replacing a marker of that id.
    int SetMarker(std::unique_ptr<FNode> node, Vector2 position, int id);
    // Nothing for an id not set.
    void RemoveMarker(int id);
    void RemoveAllMarkers();
    int MarkerCount() const { return static_cast<int>(markers.size()); }
    const FNode* Marker(int id) const;

private:
    int partitionId;
    int nextId = 1;
    std::map<int, std::unique_ptr<FNode>> markers;
};
