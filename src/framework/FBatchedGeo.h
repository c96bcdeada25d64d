#pragma once
// Many small textured quads of one kind drawn as one engine mesh: a batch holds a fixed number of slots, each
// one quad of +-extent with its own 2x2 matrix and translation (relative to the node the batch follows), a cell
// of the batch's texture and a colour. A station's waiting passengers are one batch: the whole queue costs one
// draw call, and moving, fading or recolouring a passenger rewrites only its slot.
//
// The slots' data (three 4-float vectors a slot: matrix a, b, c, d; tx, ty, cell, 0; colour r, g, b, a in 0..1)
// is kept on the CPU. Where the device runs the "BatchedGeo" shader (FBatchedGeoSprite::IsSupported) the mesh is
// made once, quad i carrying i in its second UV, and the slots go to the material as its "_InstanceData" array,
// which the shader applies to the quads; elsewhere (the recording device, GPUs that fail the support test, more
// slots than the shader holds) the data is turned into the mesh's vertices on the CPU. Either way it is sent at
// the frame's render pass only when it changed, so a frame in which nothing moved uploads nothing. The streams
// are sized when the batch is initialised: steady drawing allocates nothing. Free slots are parked, transparent,
// far outside any view.
//
// FBatchedGeoNode is a container that owns a batch and keeps it in step with the stage: initialised when it joins
// one, torn down when it leaves, and following the node's transform. Main thread only.

#include "engine/Color.h"
#include "engine/GraphicsDevice.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "framework/FContainer.h"
#include "framework/FMatrix.h"
#include "framework/FRenderer.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class FStage;

// Whether a GPU can draw batched passengers with the "BatchedGeo" shader.
class FBatchedGeoSprite {
public:
    // False for the devices named "vivante", "broadcom", "videocore" or "sgx" and the vendors named "vivante",
    // "broadcom" or "videocore" (in any letter case); logs its answer the first time it is asked of a name.
    static bool IsSupported(const std::string& deviceName, const std::string& vendorName);
    // The GPU's names, and the device runs the shader.
    static bool IsSupported(IGraphicsDevice& device);
};

class FBatchedGeoProvider {
public:
    static constexpr int VectorsPerInstance = 3;
    // More slots than this may be too many for some devices' uniform room; the batch is still built.
    static constexpr int InstancesWarning = 20;
    static constexpr float ParkedPosition = -9999.0f;
    using Vector4 = std::array<float, 4>;

    // `maxInstances` slots, all free and parked.
    void Initialise(int maxInstances, float quadExtent);
    void Deinitialise();
    bool IsInitialised() const { return numInstances > 0; }

    // The lowest free slot, or -1 when all are taken (an assertion, and -1, before Initialise).
    int AllocateInstance();
    // Out-of-range slots are ignored.
    void DeallocateInstance(int index);
    void SetSlotColor(int index, Color32 color);
    void SetSlotMatrix(int index, const FMatrix& matrix);
    void SetSlotCustomParam1(int index, float value);
    bool IsSlotFree(int index) const;

    const std::vector<Vector4>& PerInstanceData() const { return instanceData; }
    int AllocatedInstances() const { return allocated; }
    int MaxInstances() const { return numInstances; }
    float DefaultQuadExtent() const { return quadExtent; }
    // Set by every slot write; cleared by whoever turns the data into vertices.
    bool IsDirty() const { return dirty; }
    void ClearDirty() { dirty = false; }
    void MarkDirty() { dirty = true; }

private:
    bool ValidSlot(int index) const { return index >= 0 && index < numInstances; }
    void Park(int index);

    std::vector<Vector4> instanceData;
    std::vector<bool> freeSlots;
    int numInstances = 0;
    int allocated = 0;
    float quadExtent = 7.5f;
    bool dirty = false;
};

// The engine object of a batch: one dynamic mesh of all slots' quads in a texture, a loose layer of its partition.
class FBatchedGeoLayer : public FRenderableLayerInterface {
public:
    // The batch's texture cells: a square grid of `gridSize` cells a side, cell 0 bottom left, row by row up.
    FBatchedGeoLayer(std::shared_ptr<IGraphicsDevice> device, GfxHandle texture, int gridSize);
    ~FBatchedGeoLayer() override;
    FBatchedGeoLayer(const FBatchedGeoLayer&) = delete;
    FBatchedGeoLayer& operator=(const FBatchedGeoLayer&) = delete;

    // Makes the provider and the object under the stage's transform; joins the partition when one is set. The
    // shader draws the slots where the device supports it and `allowShader`.
    void Initialise(int instances, float quadExtent, FStage& stage, bool allowShader = true);
    void Deinitialise();
    bool IsInitialised() const { return stage != nullptr; }

    FBatchedGeoProvider& Provider() { return provider; }
    const FBatchedGeoProvider& Provider() const { return provider; }

    void Update(FRenderPartition& partition, int depth) override;
    int SortOrder() const override { return sortOrder; }
    void SetSortOrder(int value) { sortOrder = value; }
    int partitionId() const { return _partitionId; }
    void SetPartitionId(int value);
    int Layer() const { return layer; }
    void SetLayer(int value);
    // The batch's own colour (multiplies every slot); alpha 0 hides it.
    Color32 Color() const { return color; }
    void SetColor(Color32 value);
    // Follows the node: its concatenated position, the sum of its and its containers' rotations, its scale.
    void UpdateTransform(FNode& transformNode);

    // Whether the object draws: the colour is not transparent and a slot is taken.
    bool IsShown() const { return shown; }
    // Whether the "BatchedGeo" shader places the quads (else the CPU writes them).
    bool UsesShader() const { return usesShader; }
    GfxHandle Object() const { return object; }
    GfxHandle Material() const { return material; }
    GfxHandle Mesh() const { return mesh; }
    int Uploads() const { return uploads; }

private:
    void UpdateVisibility();
    void WriteVertices();
    void WriteInstanceMesh();

    std::shared_ptr<IGraphicsDevice> device;
    GfxHandle texture = 0;
    int gridSize = 1;
    FStage* stage = nullptr;
    FBatchedGeoProvider provider;
    GfxHandle object = 0;
    GfxHandle mesh = 0;
    GfxHandle material = 0;
    int _partitionId = -1;
    int layer = 0;
    int sortOrder = 0;
    int depth = -1;
    int uploads = 0;
    int instanceDataId = -1;
    int fringeScaleId = -1;
    Color32 color{255, 255, 255, 255};
    bool shown = false;
    bool usesShader = false;
    std::vector<Vector3> vertices;
    std::vector<Vector2> uvs;
    std::vector<Color32> colors;
};

class FBatchedGeoNode : public FContainer {
public:
    // `textureName`: an image the atlas manager loads (none found: the quads draw untextured).
    FBatchedGeoNode(std::string textureName, int gridSize, int instances, float quadExtent, int partitionId,
                    int sortOrder);
    ~FBatchedGeoNode() override;

    // Null while off stage.
    FBatchedGeoLayer* Batch() const { return batch.get(); }
    int Instances() const { return instances; }
    int partitionId() const { return _partitionId; }
    void SetPartitionId(int value);
    // Off: the batch writes its vertices on the CPU even where the shader runs (takes effect on joining a stage).
    void SetAllowsShader(bool value) { allowsShader = value; }

    void HandleAddedToStage() override;
    void HandleRemovedFromStage() override;
    void HandleMatrixUpdated() override;

private:
    std::string textureName;
    int gridSize;
    int instances;
    float quadExtent;
    int _partitionId;
    int sortOrder;
    bool allowsShader = true;
    std::unique_ptr<FBatchedGeoLayer> batch;
};
