#pragma once
// The containers of one city on screen: three nested containers that carry the city's camera (root: position
// and zoom; rotation container: turn about the rotation origin; offset container: back by the origin) and, in
// the offset container, the seventeen named layers the city's objects go into (Constants::BACKGROUND_Z ..
// DEBUG_Z). Layers only group objects for showing, hiding and moving; draw order is the scene's partitions'.
// Layer 13 (messages) keeps its children at screen size whatever the zoom.
//
// While IsTransformingStage is on, the camera moves the whole stage the city is on instead of the root (a city
// that fills the stage: the game, the menu city, the replay), so objects put directly on the stage follow it.
// The city layer owns its containers; it must not outlive the container it is attached to.

#include "base/Constants.h"
#include "engine/Vector2.h"
#include "framework/FContainer.h"

#include <array>
#include <memory>

class FStage;

class CityLayer {
public:
    static constexpr float Margin = 65.0f; // as STATION_MARGIN

    CityLayer();
    ~CityLayer();
    CityLayer(const CityLayer&) = delete;
    CityLayer& operator=(const CityLayer&) = delete;

    FContainer& Layer(int index) const { return *layers.at(static_cast<std::size_t>(index)); }
    FContainer& BackgroundLayer() const { return Layer(Constants::BACKGROUND_Z); }
    FContainer& ObstacleLayer() const { return Layer(1); }
    FContainer& LineLayer() const { return Layer(2); }
    FContainer& TerminatorLayer() const { return Layer(3); }
    FContainer& TrainLayer() const { return Layer(4); }
    FContainer& SuperLineLayer() const { return Layer(5); }
    FContainer& DanglingLineLayer() const { return Layer(6); }
    FContainer& LineErrorLayer() const { return Layer(7); }
    FContainer& TimerLayer() const { return Layer(8); }
    FContainer& StationWarningLayer() const { return Layer(9); }
    FContainer& StationHighlightLayer() const { return Layer(10); }
    FContainer& StationLayer() const { return Layer(11); }
    FContainer& DynamicStationLayer() const { return Layer(12); }
    FDescaleContainer& MessageLayer() const { return *messageLayer; }
    FContainer& MenuLayer() const { return Layer(14); }
    FContainer& AssetLayer() const { return Layer(15); }
    FContainer& DebugLayer() const { return Layer(16); }

    // The parent of the root; setting one adds the root to it, null removes the root from its parent.
    FContainer* container() const { return root.container(); }
    void SetContainer(FContainer* value);
    void Release();

    bool IsTransformingStage() const { return isTransformingStage; }
    void SetIsTransformingStage(bool value);

    void SetPosition(float x, float y);
    void SetPosition(Vector2 position) { SetPosition(position.x, position.y); }
    Vector2 GetPosition() const;
    float scale() const;
    float scaleX() const;
    float scaleY() const;
    // The root transform's scale as given (SetScale applies the zoom).
    void SetRootScale(float value);
    void SetScaleX(float value);
    void SetScaleY(float value);
    // Root scale = the application's aspect scale x zoom; message-layer children get 1 / zoom (0 near 0 zoom).
    void SetScale(float zoom);
    // The same with the aspect scale given.
    void SetScale(float zoom, float aspectScale);
    // The zoom last given to SetScale (1 until then): what sizes meant to look the same at any zoom divide by.
    float Zoom() const { return zoom; }
    float rotation() const;
    void SetRotation(float value);
    void SetRotationOrigin(float x, float y);

    // Screen (stage) point to city point and back through the offset container; unchanged off stage.
    Vector2 GlobalToLocal(Vector2 point);
    Vector2 LocalToGlobal(Vector2 point);

    // The largest rectangle of the default aspect ratio that fits the screen, in points.
    static float NativeWidth();
    static float NativeHeight();
    // The city extent seen in that rectangle.
    float Width() const { return NativeWidth() / scaleX(); }
    float Height() const { return NativeHeight() / scaleY(); }

    // Inspection.
    FContainer& Root() { return root; }
    FContainer& RotationContainer() { return rotationContainer; }
    FContainer& OffsetContainer() { return offsetContainer; }

private:
    // The root, or its stage while transforming the stage.
    FNode& RootTransform();
    const FNode& RootTransform() const;

    FContainer root;
    FContainer rotationContainer;
    FContainer offsetContainer;
    std::array<std::unique_ptr<FContainer>, Constants::NUM_CITY_LAYERS> layers;
    FDescaleContainer* messageLayer = nullptr;
    float zoom = 1.0f;
    bool isTransformingStage = false;
};

// The root container of a game's or a screen's scene content.
class GameLayer : public FContainer {
public:
    GameLayer() = default;
    // Off its parent now, or with `tween` after the default tween-out (0.45 s); a layer destroyed before then
    // is not touched.
    void Release(bool tween);
};
