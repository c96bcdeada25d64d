#pragma once
// A container of numbered developer markers over a city: each marker is a sprite of its own under an id, set
// again (replaced) by the same id and removed by it; an id below 1 takes the next free number. Every setter returns
// the id it used. Colours are RGBA. The planner's candidate points and the developer overlays draw here. Main
// thread only.

#include "engine/Color.h"
#include "engine/Vector2.h"
#include "framework/FContainer.h"

#include "engine/Rect.h"

#include <map>
#include <memory>
#include <string>

class FGeo;
class FLabel;

class DebugView : public FContainer {
public:
    // Markers draw in `partitionId` (the scene's debug partition; -1: nowhere).
    explicit DebugView(int partitionId);
    ~DebugView() override;
    DebugView(const DebugView&) = delete;
    DebugView& operator=(const DebugView&) = delete;

    int PartitionId() const { return partitionId; }
    // A ring of CIRCLE_RESOLUTION points, stroked 1 wide on its centre line with an alpha fringe.
    int SetCircle(Vector2 position, float radius, Color32 color, int id = -1);
    // A filled square of side `size` centred on `position`.
    int SetSquare(Vector2 position, float size, Color32 color, int id = -1);
    // A filled width x height rectangle centred on `position`.
    int SetRectangle(Vector2 position, float width, float height, Color32 color, int id = -1);
    // A segment stroked 3 wide on its centre line, no fringe.
    int SetLine(Vector2 start, Vector2 end, Color32 color, int id = -1);
    // The rectangle's outline, stroked 3 wide inside it with an alpha fringe.
    int SetRect(const Rect& rectangle, Color32 color, int id = -1);
    // A text in the 18-point face as the fallback locale draws it, half size, its top-left corner at `position`.
    int SetText(Vector2 position, const std::string& text, Color32 color, int id = -1);
    int SetMarker(std::shared_ptr<FGeo> mesh, Vector2 position, Color32 color, int id);
    int SetMarker(std::unique_ptr<FLabel> label, Vector2 position, Color32 color, int id);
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
