/*
 * Draws a fixed number of coloured quads as one mesh on one device object. The provider keeps each
 * slot's matrix, position, custom parameter and colour in one array and marks it dirty when a
 * value changes. The layer passes that array on at its next Update: whole to the shader where the
 * device supports it, otherwise as vertices computed on the CPU. The node owns the layer while it
 * is on a stage and hands it its transform. Slots exist only between Initialise and Deinitialise.
 */
#include "framework/FBatchedGeo.h"

#include "base/Debug.h"
#include "framework/Corvane.h"
#include "framework/FAtlas.h"
#include "framework/FAtlasManager.h"
#include "framework/FStage.h"

#include "engine/EngineShaders.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

constexpr const char* BatchShaderName = "BatchedGeo";
constexpr const char* CpuShaderName = "Corvane/Basic";

std::string Lower(std::string text) {
    for (char& c : text) {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF, which plain char can hold.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

// --- Support ---

bool FBatchedGeoSprite::IsSupported(const std::string& deviceName, const std::string& vendorName) {
    const std::string name = Lower(deviceName);
    const std::string vendor = Lower(vendorName);
    // One matching part in either name is enough to refuse. The parts are lower case, as the names
    // now are, so "SGX" in a device name matches too; that part is not looked for in the vendor
    // name.
    bool supported = true;
    for (const char* part : {"vivante", "broadcom", "videocore", "sgx"}) {
        supported = supported && name.find(part) == std::string::npos;
    }
    for (const char* part : {"vivante", "broadcom", "videocore"}) {
        supported = supported && vendor.find(part) == std::string::npos;
    }
    static std::string loggedName;
    static std::string loggedVendor;
    static bool logged = false;
    // Logs again only when the pair of names differs from the last one logged, since the check
    // runs each time a layer with the shader allowed and few enough instances is initialised.
    if (!logged || loggedName != deviceName || loggedVendor != vendorName) {
        logged = true;
        loggedName = deviceName;
        loggedVendor = vendorName;
        Veldra::Debug::Log("GPU {0}, vendor {1} supports FBatchedGeoSprite? {2}", deviceName, vendorName, supported);
    }
    return supported;
}

bool FBatchedGeoSprite::IsSupported(IGraphicsDevice& device) {
    return IsSupported(device.DeviceName(), device.VendorName()) &&
           device.IsShaderSupported(device.FindShader(BatchShaderName));
}

// --- Slots ---

void FBatchedGeoProvider::Initialise(int maxInstances, float extent) {
    if (maxInstances > InstancesWarning) {
        Veldra::Debug::Log("Warning, number of instances specified could cause issues with some devices");
    }
    // A negative count becomes zero, which leaves a provider that hands out no slots. A count over
    // the warning limit is kept as it is.
    numInstances = std::max(0, maxInstances);
    quadExtent = extent;
    allocated = 0;
    instanceData.assign(static_cast<std::size_t>(numInstances * VectorsPerInstance), Vector4{0, 0, 0, 0});
    freeSlots.assign(static_cast<std::size_t>(numInstances), true);
    // Each slot starts parked, so the whole mesh can be drawn from the beginning without unused
    // quads showing.
    for (int i = 0; i < numInstances; ++i) {
        Park(i);
    }
    dirty = true;
}

void FBatchedGeoProvider::Deinitialise() {
    instanceData.clear();
    instanceData.shrink_to_fit();
    freeSlots.clear();
    numInstances = 0;
    allocated = 0;
}

// Hands out the lowest free slot, or -1 when all are taken, by a scan that grows with the number
// of slots. Only the colour is reset, to opaque white: the slot stays at its parked position until
// the caller sets a matrix, and its custom parameter keeps its last value.
int FBatchedGeoProvider::AllocateInstance() {
    if (numInstances == 0) {
        Veldra::Debug::Assert(false, "BatchedGeoProvider was not initialised before calling AllocateInstance()");
        return -1;
    }
    for (int i = 0; i < numInstances; ++i) {
        if (freeSlots[static_cast<std::size_t>(i)]) {
            freeSlots[static_cast<std::size_t>(i)] = false;
            ++allocated;
            SetSlotColor(i, Color32(255, 255, 255, 255));
            return i;
        }
    }
    return -1;
}

void FBatchedGeoProvider::DeallocateInstance(int index) {
    // Freeing a slot twice is ignored; otherwise the allocated count would drop too far and the
    // layer could hide while slots are in use.
    if (!ValidSlot(index) || freeSlots[static_cast<std::size_t>(index)]) {
        return;
    }
    Park(index);
    freeSlots[static_cast<std::size_t>(index)] = true;
    --allocated;
}

// An index out of range counts as free.
bool FBatchedGeoProvider::IsSlotFree(int index) const {
    return !ValidSlot(index) || freeSlots[static_cast<std::size_t>(index)];
}

// The mesh keeps a quad for each slot whether used or not, so a free slot has to be made invisible
// through its data.
void FBatchedGeoProvider::Park(int index) {
    FMatrix parked;
    parked.tx = ParkedPosition;
    parked.ty = ParkedPosition;
    SetSlotMatrix(index, parked);
    // Transparent as well as far off: the device leaves such a slot out when it merges batches.
    SetSlotColor(index, Color32(255, 255, 255, 0));
}

void FBatchedGeoProvider::SetSlotColor(int index, Color32 c) {
    if (!ValidSlot(index)) {
        return;
    }
    // Channels go from 0 .. 255 to 0 .. 1, so 51 is stored as 0.2. Writing the same colour again
    // leaves the data clean and costs no upload.
    const Vector4 value{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
    Vector4& slot = instanceData[static_cast<std::size_t>(index * VectorsPerInstance + 2)];
    if (slot != value) {
        slot = value;
        dirty = true;
    }
}

void FBatchedGeoProvider::SetSlotMatrix(int index, const FMatrix& m) {
    if (!ValidSlot(index)) {
        return;
    }
    const std::size_t base = static_cast<std::size_t>(index * VectorsPerInstance);
    const Vector4 abcd{m.a, m.b, m.c, m.d};
    Vector4& first = instanceData[base];
    Vector4& second = instanceData[base + 1];
    // The slot's second vector also carries the custom parameter in its third component, so only
    // the two position components are compared and written.
    if (first != abcd || second[0] != m.tx || second[1] != m.ty) {
        first = abcd;
        second[0] = m.tx;
        second[1] = m.ty;
        dirty = true;
    }
}

void FBatchedGeoProvider::SetSlotCustomParam1(int index, float value) {
    if (!ValidSlot(index)) {
        return;
    }
    // On the CPU path WriteVertices reads this value as the number of the slot's atlas cell.
    float& param = instanceData[static_cast<std::size_t>(index * VectorsPerInstance + 1)][2];
    if (param != value) {
        param = value;
        dirty = true;
    }
}

// --- The engine object ---

FBatchedGeoLayer::FBatchedGeoLayer(std::shared_ptr<IGraphicsDevice> owner, GfxHandle atlasTexture, int cells)
    : device(std::move(owner)), texture(atlasTexture), gridSize(std::max(1, cells)) {}

// Takes the layer off the stage's renderer, which would otherwise keep a pointer to it.
FBatchedGeoLayer::~FBatchedGeoLayer() {
    Deinitialise();
}

void FBatchedGeoLayer::Initialise(int instances, float quadExtent, FStage& onStage, bool allowShader) {
    // Lets a layer be initialised again: the old device objects and the renderer entry go before
    // new ones are made.
    Deinitialise();
    stage = &onStage;
    provider.Initialise(instances, quadExtent);
    IGraphicsDevice& d = *device;
    // The shader path needs all three: the caller's leave, a count within the shader's limit and a
    // capable device. Otherwise the same slots are drawn through CPU vertices.
    usesShader = allowShader && provider.MaxInstances() <= BatchedGeoMaxInstances && FBatchedGeoSprite::IsSupported(d);
    material = d.CreateMaterial(d.FindShader(usesShader ? BatchShaderName : CpuShaderName), texture);
    d.SetMaterialColor(material, d.PropertyToId("_Color"), ::Color(1.0f, 1.0f, 1.0f, 1.0f));
    mesh = d.CreateMesh(!usesShader);
    // Two triangles a slot; the indices never change.
    std::vector<std::int32_t> indices;
    indices.reserve(static_cast<std::size_t>(provider.MaxInstances()) * 6);
    // Slot 2 owns vertices 8 to 11 and gets the indices 8, 9, 10, 10, 11, 8. WriteInstanceMesh and
    // WriteVertices must keep this order of corners.
    for (std::int32_t i = 0; i < provider.MaxInstances(); ++i) {
        const std::int32_t v = i * 4;
        indices.insert(indices.end(), {v, v + 1, v + 2, v + 2, v + 3, v});
    }
    if (usesShader) {
        instanceDataId = d.PropertyToId("_InstanceData");
        fringeScaleId = d.PropertyToId("_fringeScale");
        d.SetMaterialFloat(material, d.PropertyToId("_AtlasGrid"), static_cast<float>(gridSize));
        d.SetMaterialFloat(material, d.PropertyToId("_QuadExtent"), provider.DefaultQuadExtent());
        // A starting value only; UpdateTransform replaces it with one taken from the node's
        // scales.
        d.SetMaterialFloat(material, fringeScaleId, Corvane::displayScaleInverse);
        // Needs the mesh, the material and instanceDataId set above, since it also sends the first
        // copy of the slot data.
        WriteInstanceMesh();
    } else {
        const std::size_t count = static_cast<std::size_t>(provider.MaxInstances()) * 4;
        // WriteVertices writes by index into these arrays and never resizes them, so they get
        // their full size here.
        vertices.assign(count, Vector3(0, 0, 0));
        uvs.assign(count, Vector2(0, 0));
        colors.assign(count, Color32(255, 255, 255, 255));
        WriteVertices();
    }
    d.SetMeshIndices(mesh, indices.data(), static_cast<int>(indices.size()));
    object = d.CreateObject(stage->transform(), layer);
    d.SetObjectMesh(object, mesh);
    d.SetObjectMaterial(object, material);
    // Starts hidden, with `shown` set to match, because no slot is allocated yet. The depth of -1
    // makes the first Update with a real depth set the render queue.
    d.SetObjectActive(object, false);
    shown = false;
    depth = -1;
    if (_partitionId != -1) {
        stage->renderer().AddRenderableLayer(_partitionId, this);
    }
    UpdateVisibility();
}

// Without a stage there is nothing to release, so a repeated call returns at once. The layer
// leaves the renderer before its device objects go, and the object goes before the mesh and
// material it uses. The partition id and layer number are kept for the next Initialise.
void FBatchedGeoLayer::Deinitialise() {
    if (!stage) {
        return;
    }
    if (_partitionId != -1) {
        stage->renderer().RemoveRenderableLayer(_partitionId, this);
    }
    device->DestroyObject(object);
    device->DestroyMesh(mesh);
    device->DestroyMaterial(material);
    object = mesh = material = 0;
    provider.Deinitialise();
    vertices.clear();
    uvs.clear();
    colors.clear();
    usesShader = false;
    stage = nullptr;
    shown = false;
}

// Before Initialise the id is only stored, and Initialise does the registering. On a stage the
// layer leaves its old partition before it joins the new one, so it is not listed in both.
void FBatchedGeoLayer::SetPartitionId(int value) {
    if (value == _partitionId) {
        return;
    }
    if (stage) {
        if (_partitionId != -1) {
            stage->renderer().RemoveRenderableLayer(_partitionId, this);
        }
        stage->renderer().AddRenderableLayer(value, this);
    }
    _partitionId = value;
}

void FBatchedGeoLayer::SetLayer(int value) {
    layer = value;
    // Without an object the number just waits for Initialise, which passes it to CreateObject.
    if (object) {
        device->SetObjectLayer(object, value);
    }
}

void FBatchedGeoLayer::SetColor(Color32 value) {
    if (value != color) {
        color = value;
        if (material) {
            device->SetMaterialColor(material, device->PropertyToId("_Color"),
                                     ::Color(value.r / 255.0f, value.g / 255.0f, value.b / 255.0f, value.a / 255.0f));
        }
        if (!usesShader) {
            provider.MarkDirty(); // the batch colour is in every vertex
        }
        UpdateVisibility();
    }
}

void FBatchedGeoLayer::UpdateVisibility() {
    // An object that would show nothing is switched off whole. After Deinitialise both the result
    // and `shown` are false, so the device is not called with a zero handle.
    const bool value = stage && color.a != 0 && provider.AllocatedInstances() > 0;
    if (value != shown) {
        shown = value;
        device->SetObjectActive(object, value);
    }
}

void FBatchedGeoLayer::UpdateTransform(FNode& transformNode) {
    if (!object) {
        return;
    }
    const FMatrix& m = transformNode.concatenatedMatrix();
    float rotation = 0.0f;
    const FNode* onStage = transformNode.stage();
    // Rotations add up from the node to its outermost container below the stage, which is left out
    // because the object is created under the stage's transform. A node turned by 30 in a
    // container turned by 15 is placed at -45.
    for (const FNode* n = &transformNode; n && n != onStage; n = n->container()) {
        rotation += n->rotation();
    }
    device->SetObjectPlacement(object, m.tx, m.ty, -rotation, m.GetScaleX(), m.GetScaleY());
    if (usesShader) {
        float scale = 1.0f;
        // Unlike the rotation, this product runs past the stage to the root, so it takes in the
        // stage's own scale.
        for (const FNode* n = &transformNode; n; n = n->container()) {
            scale *= n->scale();
        }
        // The fringe scale is the inverse of the total scale, capped at 2: a scale of 4 gives 0.25
        // and a scale of 0.25 gives 2 instead of 4. The test keeps zero from being divided by and
        // gives 2 for negative scales as well.
        device->SetMaterialFloat(material, fringeScaleId, scale > 0.0f ? std::min(1.0f / scale, 2.0f) : 2.0f);
    }
}

void FBatchedGeoLayer::Update(FRenderPartition& partition, int newDepth) {
    if (!object) {
        return;
    }
    device->SetObjectMaskUse(object, partition.MaskUseFor(layer));
    if (newDepth != depth) {
        depth = newDepth;
        device->SetMaterialRenderQueue(material, depth + Corvane::baseRenderQueueDepth);
    }
    // However many slots changed since the last Update, they go to the device in one upload.
    if (provider.IsDirty()) {
        if (usesShader) {
            // The device keeps the array with the material: it goes again only when a slot changed.
            const auto& data = provider.PerInstanceData();
            device->SetMaterialVectorArray(material, instanceDataId, data.data(), static_cast<int>(data.size()));
            provider.ClearDirty();
            ++uploads;
        } else {
            WriteVertices();
        }
    }
    // Allocating or freeing a slot in the provider does not touch the object, so the first slot
    // taken or the last one freed takes effect here.
    UpdateVisibility();
}

// Each slot gets the same untransformed quad, and the second UV set carries the slot's number so
// that a vertex can be matched to its data. This geometry is written once per Initialise; later
// changes send only the array.
void FBatchedGeoLayer::WriteInstanceMesh() {
    const float e = provider.DefaultQuadExtent();
    const std::size_t count = static_cast<std::size_t>(provider.MaxInstances()) * 4;
    std::vector<Vector3> quadVertices(count);
    std::vector<Vector2> quadUvs(count);
    std::vector<GfxVector4> slotIndices(count);
    const Vector3 corners[4] = {{-e, -e, 0}, {-e, e, 0}, {e, e, 0}, {e, -e, 0}};
    const Vector2 cornerUvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (std::size_t v = 0; v < count; ++v) {
        // The remainder picks the corner and the quotient the slot: vertex 9 is corner 1 of slot
        // 2.
        quadVertices[v] = corners[v % 4];
        quadUvs[v] = cornerUvs[v % 4];
        slotIndices[v] = GfxVector4{static_cast<float>(v / 4), 0.0f, 0.0f, 0.0f};
    }
    const int n = static_cast<int>(count);
    device->SetMeshVertices(mesh, quadVertices.data(), n);
    device->SetMeshUVs(mesh, quadUvs.data(), n);
    device->SetMeshUV2s(mesh, slotIndices.data(), n);
    const auto& data = provider.PerInstanceData();
    device->SetMaterialVectorArray(material, instanceDataId, data.data(), static_cast<int>(data.size()));
    provider.ClearDirty();
    ++uploads;
}

// Rebuilds the vertices of all slots, parked ones included, even if a single slot changed.
void FBatchedGeoLayer::WriteVertices() {
    const float e = provider.DefaultQuadExtent();
    const float cell = 1.0f / static_cast<float>(gridSize);
    const auto& data = provider.PerInstanceData();
    const Vector2 corners[4] = {{-e, -e}, {-e, e}, {e, e}, {e, -e}};
    const Vector2 cornerUvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < provider.MaxInstances(); ++i) {
        const auto& abcd = data[static_cast<std::size_t>(i * 3)];
        const auto& t = data[static_cast<std::size_t>(i * 3 + 1)];
        const auto& rgba = data[static_cast<std::size_t>(i * 3 + 2)];
        // The parameter is cut to a whole number and held inside the grid: with a grid of 4 the
        // cells are 0 to 15, so 20 becomes 15.
        const int cellIndex = std::clamp(static_cast<int>(t[2]), 0, gridSize * gridSize - 1);
        // Cells count along a row first, and rows go up from v = 0. In a grid of 4, cell 6 is
        // column 2 of row 1, with its origin at (0.5, 0.25).
        const Vector2 origin(cell * static_cast<float>(cellIndex % gridSize),
                             cell * static_cast<float>(cellIndex / gridSize));
        // Adding 0.5 rounds to the nearest byte instead of cutting off. The slot's alpha is also
        // multiplied by the batch's: 128 with 128 gives 64.
        const Color32 c(static_cast<std::uint8_t>(rgba[0] * 255.0f + 0.5f),
                        static_cast<std::uint8_t>(rgba[1] * 255.0f + 0.5f),
                        static_cast<std::uint8_t>(rgba[2] * 255.0f + 0.5f),
                        static_cast<std::uint8_t>(rgba[3] * color.a / 255.0f * 255.0f + 0.5f));
        for (int k = 0; k < 4; ++k) {
            const std::size_t v = static_cast<std::size_t>(i * 4 + k);
            const Vector2 p = corners[k];
            // Applies the slot's matrix to the corner. With a = d = 2, b = c = 0 and tx = 10, a
            // corner at x = -5 lands at 0.
            vertices[v] = Vector3(abcd[0] * p.x + abcd[2] * p.y + t[0], abcd[1] * p.x + abcd[3] * p.y + t[1], 0.0f);
            uvs[v] = Vector2(origin.x + cornerUvs[k].x * cell, origin.y + cornerUvs[k].y * cell);
            colors[v] = c;
        }
    }
    const int count = static_cast<int>(vertices.size());
    device->SetMeshVertices(mesh, vertices.data(), count);
    device->SetMeshUVs(mesh, uvs.data(), count);
    device->SetMeshColors(mesh, colors.data(), count);
    provider.ClearDirty();
    ++uploads;
}

// --- The node ---

FBatchedGeoNode::FBatchedGeoNode(std::string texture, int cells, int slots, float extent, int partition, int order)
    : textureName(std::move(texture)), gridSize(cells), instances(slots), quadExtent(extent), _partitionId(partition),
      sortOrder(order) {}

// The layer is let go while the node's other members still exist.
FBatchedGeoNode::~FBatchedGeoNode() {
    batch.reset();
}

void FBatchedGeoNode::SetPartitionId(int value) {
    // Kept on the node as well, because each entry to a stage makes a new layer that takes its
    // settings from here.
    _partitionId = value;
    if (batch) {
        batch->SetPartitionId(value);
    }
}

void FBatchedGeoNode::HandleAddedToStage() {
    // The container's handling runs first, since the stage is read right after it.
    FContainer::HandleAddedToStage();
    if (!_stage || batch) {
        return;
    }
    GfxHandle texture = 0;
    // Without a manager, a texture name or a loadable image the handle stays 0, and the batch is
    // still made. LoadImage answers true for an image already loaded, so several nodes can use one
    // texture.
    if (Corvane::atlasManager && !textureName.empty() && Corvane::atlasManager->LoadImage(textureName)) {
        if (const FAtlas* atlas = Corvane::atlasManager->GetAtlasWithName(textureName)) {
            texture = atlas->texture();
        }
    }
    batch = std::make_unique<FBatchedGeoLayer>(_stage->DevicePtr(), texture, gridSize);
    // Sort order and partition are set before Initialise because Initialise registers the layer
    // with the renderer.
    batch->SetSortOrder(sortOrder);
    batch->SetPartitionId(_partitionId);
    batch->Initialise(instances, quadExtent, *_stage, allowsShader);
    // Matrix updates that came before the layer existed were not passed on, so the current
    // placement is set now. It has to follow Initialise, which makes the object.
    batch->UpdateTransform(*this);
}

void FBatchedGeoNode::HandleRemovedFromStage() {
    FContainer::HandleRemovedFromStage();
    // The slots go with the layer. Slot numbers from before mean nothing after the node returns to
    // a stage, where all slots start free again.
    batch.reset();
}

void FBatchedGeoNode::HandleMatrixUpdated() {
    // The container's own update comes first, then the layer reads the node's matrix.
    FContainer::HandleMatrixUpdated();
    if (batch) {
        batch->UpdateTransform(*this);
    }
}
