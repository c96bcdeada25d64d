/*
 * Prepares the city for the drawing of its obstacle mask and restores it afterwards.
 * BeginObstacleImage hides layers and obstacles, notes what it changed, saves the view's zoom and
 * offset and then sets the mask's own. EndObstacleImage reverses this from those notes, so a Begin
 * must be followed by an End before the city is shown normally again. ObstacleMaskArea uses the
 * same zoom, so area and picture agree.
 */
#include "simulation/CityObstacleMask.h"

#include "cityview/CityGrid.h"
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Obstacle.h"

CityObstacleMask::CityObstacleMask(City& maskedCity, CityView& cityView) : city(maskedCity), view(cityView) {}

float CityObstacleMask::MaskZoom() const {
    return city.Definition().EndZoom() - 0.05f;
}

// Works from MaskZoom rather than the view's current zoom, so it can be asked for before or after
// a picture as well.
Rect CityObstacleMask::ObstacleMaskArea() const {
    return view.GetSafeVisibleArea(MaskZoom());
}

void CityObstacleMask::BeginObstacleImage(bool exclusivelyInvertedObstacles) {
    // A picture still open is ended first; otherwise the zoom and offset saved below would be the
    // mask's, and the player's would be lost.
    if (isDrawing) {
        EndObstacleImage();
    }
    isDrawing = true;
    CityLayer& layers = city.GetCityLayer();
    auto hide = [this](FNode& node) {
        // Just the nodes visible now are noted, so one that was already hidden stays hidden after
        // EndObstacleImage.
        if (node.isVisible()) {
            node.SetIsVisible(false);
            hiddenNodes.push_back(&node);
        }
    };
    hide(layers.BackgroundLayer());
    hide(layers.TerminatorLayer());
    hide(layers.TrainLayer());
    hide(layers.StationWarningLayer());
    hide(layers.StationHighlightLayer());
    hide(layers.TimerLayer());
    hide(layers.StationLayer());
    hide(layers.MessageLayer());
    hide(layers.LineLayer());
    hide(layers.MenuLayer());
    if (CityGrid* grid = city.GetCityGrid()) {
        hide(*grid);
    }
    shownObstacles.clear();
    for (const auto& obstacle : city.Obstacles()) {
        if (obstacle->IsTransitional() || !obstacle->IsVisible()) {
            continue;
        }
        // Noted before the hiding below, since EndObstacleImage needs the full order, including
        // obstacles that stay visible. The pointers are not owned, so these obstacles must live
        // until then.
        shownObstacles.push_back(obstacle.get());
        if (obstacle->IsDecoration() || (exclusivelyInvertedObstacles && !obstacle->IsInverted())) {
            obstacle->SetIsVisible(false);
        }
    }
    zoom = view.Zoom();
    offsetX = view.Offset().x;
    offsetY = view.Offset().y;
    view.SetZoom(MaskZoom());
    view.SetOffset(Vector2(0.0f, 0.0f));
}

void CityObstacleMask::EndObstacleImage() {
    if (!isDrawing) {
        return;
    }
    isDrawing = false;
    // Every obstacle that was shown is hidden and shown again in the city's order, so that one shown again
    // lies where it lay among the others (an island over its water), not on top of them.
    for (Obstacle* obstacle : shownObstacles) {
        obstacle->SetIsVisible(false);
        obstacle->SetIsVisible(true);
    }
    shownObstacles.clear();
    for (FNode* node : hiddenNodes) {
        node->SetIsVisible(true);
    }
    hiddenNodes.clear();
    view.SetZoom(zoom);
    view.SetOffset(Vector2(offsetX, offsetY));
}
