#pragma once
// Shapes drawn many times that move or recolour often (stations, railcars, the pointer ring). The shape's mesh
// stays on the GPU, one engine mesh per geometry shared by every sprite of it (FGeoMeshes); each sprite draws it
// through an engine object of its own, taken from a pool while the sprite is on a stage, whose placement,
// colours and draw order are set in the frame. Moving a sprite changes its placement only, and only when its
// matrix changed; a sprite that is hidden or fully transparent costs no draw call.
//
// The engine objects enter the sprite's partition as loose layers, ordered by SortOrder when they are added.
// Pools are class-wide and hold layers of the device they were made on; the framework empties them when it goes.
// Main thread only.

#include "engine/Color.h"
#include "engine/GraphicsDevice.h"
#include "framework/FInstancedLayer.h"
#include "framework/FNode.h"

#include <memory>
#include <vector>

class FGeo;
class FShader;
class FStage;

// The engine meshes of geometries drawn by instanced sprites, made on first use and kept while the geometry
// lives. Positions, fringe normals and indices come from the built geometry; the colour stream is white with the
// vertex alphas; the UV stream's x is 1 for the first `secondaryVertexCount` vertices (drawn in a sprite's
// secondary colour) and 0 for the rest.
class FGeoMeshes {
public:
    // The mesh of the geometry on the device; 0 for none (no geometry, or no device).
    static GfxHandle Get(const std::shared_ptr<FGeo>& geo, const std::shared_ptr<IGraphicsDevice>& device,
                         int secondaryVertexCount);
    // Destroys every mesh (the framework going away, or a test).
    static void Clear();
    static int Count();
};

class FInstancedGeoSprite : public FNode {
public:
    class FInstancedGeoLayer : public FInstancedLayer {
    public:
        explicit FInstancedGeoLayer(std::shared_ptr<IGraphicsDevice> device);

        // Back to the base shader, object inactive.
        void Reset();
        void AssignNewShader(GfxHandle shader);
        void Initialise(const std::shared_ptr<FGeo>& shape, int secondaryCount, FStage& stage);
        void EnableSecondaryColor();
        void SetFringeScale(float value);
        Color32 SecondaryColor() const { return secondaryColor; }
        void SetSecondaryColor(Color32 value);
        GfxHandle Shader() const { return currentShader; }

    private:
        GfxHandle shader = 0; // the base shader
        GfxHandle currentShader = 0;
        int fringeScaleId = -1;
        int secondaryColorId = -1;
        float fringeScale = -1.0f;
        Color32 secondaryColor{255, 255, 255, 255};
    };

    FInstancedGeoSprite(std::shared_ptr<FGeo> geo, int partitionId, int layer);
    ~FInstancedGeoSprite() override;

    const std::shared_ptr<FGeo>& Geo() const { return geo; }
    // Re-initialises the engine object with the new geometry when there is one.
    void SetGeo(std::shared_ptr<FGeo> value);
    // How many of the geometry's first vertices take the secondary colour (a combined two-colour geometry).
    int SecondaryVertexCount() const { return secondaryVertexCount; }
    void SetSecondaryVertexCount(int value);
    int SortOrder() const { return sortOrder; }
    // Passed on to the engine object; its place among the loose layers is decided when it joins a stage.
    void SetSortOrder(int value);
    int partitionId() const { return _partitionId; }
    void SetPartitionId(int value);
    Color32 color() const { return _color; }
    void SetColor(Color32 value);
    Color32 secondaryColor() const { return _secondaryColor; }
    void SetSecondaryColor(Color32 value);
    int layer() const { return _layer; }
    void SetLayer(int value);
    // Draws the first SecondaryVertexCount vertices in the secondary colour from the next time it joins a stage.
    void EnableSecondaryColor();
    bool IsSecondaryColorEnabled() const { return isSecondaryColorEnabled; }
    // Only while on a stage.
    void AssignNewShader(GfxHandle shader);
    void AssignNewShader(const FShader* fshader);
    // The engine object's draw state: false without one.
    bool Renderer() const { return geoLayer && geoLayer->Renderer(); }
    bool HasGeoLayer() const { return geoLayer != nullptr; }
    const FInstancedGeoLayer* GeoLayer() const { return geoLayer.get(); }

    void HandleAddedToStage() override;
    void HandleRemovedFromStage() override;
    void Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) override;
    void HandleMatrixUpdated() override { updateTransform = true; }

    // The pool of free engine objects (class-wide).
    static int PooledLayerCount() { return static_cast<int>(geoLayers.size()); }
    static void ClearLayerPool() { geoLayers.clear(); }

private:
    std::shared_ptr<FGeo> geo;
    std::unique_ptr<FInstancedGeoLayer> geoLayer;
    int _partitionId;
    int _layer;
    int secondaryVertexCount = 0;
    int sortOrder = 0;
    Color32 _color{255, 255, 255, 255};
    Color32 _secondaryColor{255, 255, 255, 255};
    bool updateTransform = true;
    bool isSecondaryColorEnabled = false;

    static std::vector<std::unique_ptr<FInstancedGeoLayer>> geoLayers;
};
