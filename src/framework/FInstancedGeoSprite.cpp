/*
 * Draws each sprite through an engine object of its own, whose mesh comes from a static table
 * keyed by geometry id. Going on stage takes a layer from the static pool, initialises it and
 * registers it with the renderer; Redraw then sends transform, colours and fringe scale; leaving
 * the stage unregisters the layer, resets it and returns it to the pool. The sprite keeps
 * geometry, colours, layer and sort order itself, so these can be set off stage and reach the
 * layer once it is there.
 */
#include "framework/FInstancedGeoSprite.h"

#include "base/Debug.h"
#include "framework/Corvane.h"
#include "framework/FContainer.h"
#include "framework/FGeo.h"
#include "framework/FLayerPool.h"
#include "framework/FShader.h"
#include "framework/FStage.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

constexpr const char* BaseShaderName = "AlphaFringeInstanced";
constexpr const char* SecondaryShaderName = "AlphaFringeInstancedSecondary";

// Both references are weak, so a cached mesh does not prolong the life of its geometry. The handle
// means something only while its device lives.
struct GeoMesh {
    std::weak_ptr<FGeo> geo;
    std::weak_ptr<IGraphicsDevice> device;
    GfxHandle mesh = 0;
};

// By geometry id (ids are never reused within a run).
std::unordered_map<int, GeoMesh>& GeoMeshTable() {
    static std::unordered_map<int, GeoMesh> table;
    return table;
}

std::size_t& SweepThreshold() {
    static std::size_t threshold = 64;
    return threshold;
}

void DestroyEntry(GeoMesh& entry) {
    // With the device gone there is nothing to call and the handle is just forgotten. Callers
    // erase the entry afterwards; if it stayed in the table, Get would go on returning mesh 0 for
    // it.
    if (auto device = entry.device.lock()) {
        device->DestroyMesh(entry.mesh);
    }
    entry.mesh = 0;
}

// Drops the meshes of geometries that are gone, once the table has doubled since the last sweep.
void SweepDeadMeshes() {
    auto& table = GeoMeshTable();
    if (table.size() < SweepThreshold()) {
        return;
    }
    for (auto it = table.begin(); it != table.end();) {
        if (it->second.geo.expired() || it->second.device.expired()) {
            DestroyEntry(it->second);
            it = table.erase(it);
        } else {
            ++it;
        }
    }
    // Each sweep walks the whole table, so the next one waits until it has grown: 50 survivors set
    // the threshold to 100, 20 leave it at 64.
    SweepThreshold() = std::max<std::size_t>(64, table.size() * 2);
}

std::shared_ptr<IGraphicsDevice> DeviceOf(FStage& stage) {
    return stage.DevicePtr();
}

} // namespace

// Returns the cached mesh or uploads a new one; 0 without a geometry or device. The secondary
// count is baked into the UVs at creation and is not part of the key, so for the same geometry and
// device the count of the first call holds. Vertices edited in place later are not uploaded again
// either.
GfxHandle FGeoMeshes::Get(const std::shared_ptr<FGeo>& geo, const std::shared_ptr<IGraphicsDevice>& owner,
                          int secondaryVertexCount) {
    if (!geo || !owner) {
        return 0;
    }
    geo->Build();
    auto& table = GeoMeshTable();
    auto found = table.find(geo->Id());
    if (found != table.end()) {
        GeoMesh& entry = found->second;
        // An expired reference locks to null and so cannot match. A geometry asked for on another
        // device loses its old mesh here, which means it has one mesh at a time.
        if (entry.geo.lock() == geo && entry.device.lock() == owner) {
            return entry.mesh;
        }
        DestroyEntry(entry);
        table.erase(found);
    }
    SweepDeadMeshes();
    const auto& positions = geo->vertices();
    const auto& normals = geo->fringeNormals();
    const auto& alphas = geo->alphas();
    const auto& indices = geo->indices();
    const std::size_t count = positions.size();
    std::vector<Vector3> vertices(count);
    std::vector<Vector3> fringe(count);
    std::vector<Vector2> uvs(count);
    std::vector<Color32> colors(count, Color32(255, 255, 255, 255));
    for (std::size_t i = 0; i < count; ++i) {
        vertices[i] = Vector3(positions[i].x, positions[i].y, 0.0f);
        // Normals or alphas that do not match the vertex count are ignored as a whole, leaving
        // zero normals and full alpha.
        if (normals.size() == count) {
            fringe[i] = Vector3(normals[i].x, normals[i].y, 0.0f);
        }
        if (alphas.size() == count) {
            colors[i].a = static_cast<std::uint8_t>(std::clamp(alphas[i], 0, 255));
        }
        // The u coordinate carries the split between the two colours: with a count of 4, vertices
        // 0 to 3 get 1 and the rest 0.
        uvs[i] = Vector2(static_cast<int>(i) < secondaryVertexCount ? 1.0f : 0.0f, 0.0f);
    }
    // A quad geometry lists four vertices a facet: two triangles each.
    std::vector<std::int32_t> triangles;
    if (geo->facetType() == FFacetType::Quad) {
        for (std::size_t q = 0; q + 3 < indices.size(); q += 4) {
            const std::int32_t* f = &indices[q];
            // Split along the diagonal from the first to the third corner, which keeps the
            // winding: 4 5 6 7 becomes 4 5 6 and 4 6 7.
            triangles.insert(triangles.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
        }
    } else {
        // Whole triangles only: of 8 indices, 8 / 3 * 3 = 6 are used.
        triangles.assign(indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(indices.size() / 3 * 3));
    }
    // An index outside the vertices would read past the streams when drawn: such triangles are left out.
    std::vector<std::int32_t> safe;
    safe.reserve(triangles.size());
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        bool ok = true;
        for (std::size_t k = 0; k < 3; ++k) {
            ok = ok && triangles[t + k] >= 0 && static_cast<std::size_t>(triangles[t + k]) < count;
        }
        if (ok) {
            safe.insert(safe.end(), triangles.begin() + static_cast<std::ptrdiff_t>(t),
                        triangles.begin() + static_cast<std::ptrdiff_t>(t + 3));
        }
    }
    const int n = static_cast<int>(count);
    IGraphicsDevice& device = *owner;
    GfxHandle mesh = device.CreateMesh(false);
    device.SetMeshVertices(mesh, vertices.data(), n);
    device.SetMeshNormals(mesh, fringe.data(), n);
    device.SetMeshUVs(mesh, uvs.data(), n);
    device.SetMeshColors(mesh, colors.data(), n);
    device.SetMeshIndices(mesh, safe.data(), static_cast<int>(safe.size()));
    GeoMesh entry;
    entry.geo = geo;
    entry.device = owner; // weakly: the table never keeps a device alive
    entry.mesh = mesh;
    table[geo->Id()] = entry;
    return mesh;
}

// Handles given out earlier are dead after this. The next Get for a geometry makes a new mesh.
void FGeoMeshes::Clear() {
    for (auto& [id, entry] : GeoMeshTable()) {
        DestroyEntry(entry);
    }
    GeoMeshTable().clear();
    SweepThreshold() = 64;
}

int FGeoMeshes::Count() {
    return static_cast<int>(GeoMeshTable().size());
}

// --- The engine object ---

FInstancedGeoSprite::FInstancedGeoLayer::FInstancedGeoLayer(std::shared_ptr<IGraphicsDevice> owner)
    : FInstancedLayer(owner, owner->FindShader(BaseShaderName)) {
    IGraphicsDevice& d = *device;
    // This handle stays the base shader that Reset goes back to, while currentShader follows what
    // the material really uses. A missing shader leaves 0, which AssignNewShader ignores.
    shader = d.FindShader(BaseShaderName);
    if (!shader) {
        Veldra::Debug::LogWarning("FInstancedGeoSprite: no engine shader '{0}'.", BaseShaderName);
    }
    currentShader = shader;
    fringeScaleId = d.PropertyToId("_fringeScale");
    secondaryColorId = d.PropertyToId("_SecondaryColor");
}

void FInstancedGeoSprite::FInstancedGeoLayer::Reset() {
    // Puts the base shader back, so that the next sprite to take this layer from the pool does not
    // inherit the secondary one.
    AssignNewShader(shader);
    device->SetObjectActive(object, false);
    rendererEnabled = false;
}

// Does nothing for shader 0 or the one in use, which avoids making a material for no change.
void FInstancedGeoSprite::FInstancedGeoLayer::AssignNewShader(GfxHandle newShader) {
    if (newShader == currentShader || !newShader) {
        return;
    }
    // A new material of the shader with the old one's values and draw position.
    GfxHandle replacement = device->CreateMaterial(newShader, 0);
    device->SetMaterialColor(replacement, colorId, ToColor(color));
    device->SetMaterialColor(replacement, secondaryColorId, ToColor(secondaryColor));
    // A negative fringe scale is not copied, and the new material keeps its own default.
    if (fringeScale >= 0.0f) {
        device->SetMaterialFloat(replacement, fringeScaleId, Corvane::displayScaleInverse * fringeScale);
    }
    ReplaceMaterial(replacement);
    currentShader = newShader;
}

void FInstancedGeoSprite::FInstancedGeoLayer::Initialise(const std::shared_ptr<FGeo>& shape, int secondaryCount,
                                                         FStage& stage) {
    // A pooled layer may still carry another sprite's scale. Field and material are set together,
    // because SetFringeScale skips the upload when the field already has the value.
    fringeScale = 1.0f;
    device->SetMaterialFloat(material, fringeScaleId, Corvane::displayScaleInverse);
    PlaceUnder(stage, FGeoMeshes::Get(shape, device, secondaryCount));
}

void FInstancedGeoSprite::FInstancedGeoLayer::EnableSecondaryColor() {
    if (GfxHandle secondary = device->FindShader(SecondaryShaderName)) {
        AssignNewShader(secondary);
    } else {
        Veldra::Debug::LogWarning("FInstancedGeoSprite: no engine shader '{0}'.", SecondaryShaderName);
    }
}

void FInstancedGeoSprite::FInstancedGeoLayer::SetFringeScale(float value) {
    if (value != fringeScale) {
        fringeScale = value;
        // The stored value leaves out the display scale, which is multiplied in only on upload:
        // 0.25 at an inverse display scale of 0.5 sends 0.125.
        device->SetMaterialFloat(material, fringeScaleId, Corvane::displayScaleInverse * value);
    }
}

void FInstancedGeoSprite::FInstancedGeoLayer::SetSecondaryColor(Color32 value) {
    if (value != secondaryColor) {
        secondaryColor = value;
        device->SetMaterialColor(material, secondaryColorId, ToColor(value));
        UpdateVisibility();
    }
}

// --- The sprite ---

std::vector<std::unique_ptr<FInstancedGeoSprite::FInstancedGeoLayer>> FInstancedGeoSprite::geoLayers;

FInstancedGeoSprite::FInstancedGeoSprite(std::shared_ptr<FGeo> shape, int partitionId, int layerIndex)
    : geo(std::move(shape)), _partitionId(partitionId), _layer(layerIndex) {
    if (geo) {
        geo->Build();
    }
}

FInstancedGeoSprite::~FInstancedGeoSprite() {
    // The renderer was given a bare pointer to the layer, so it must let go before the layer is
    // destroyed along with the sprite.
    if (geoLayer && _stage) {
        _stage->renderer().RemoveRenderableLayer(_partitionId, geoLayer.get());
    }
}

void FInstancedGeoSprite::SetGeo(std::shared_ptr<FGeo> value) {
    geo = std::move(value);
    if (geo) {
        geo->Build();
    }
    // On stage the new mesh goes in at once. Initialise puts the fringe scale back to 1, so a
    // redraw is needed to work out the real one. Off stage the geometry is only stored until
    // HandleAddedToStage.
    if (geoLayer && _stage) {
        geoLayer->Initialise(geo, secondaryVertexCount, *_stage);
        geoLayer->SetLayer(_layer);
        updateTransform = true;
        SetNeedsRedraw(true);
    }
}

void FInstancedGeoSprite::SetSecondaryVertexCount(int value) {
    // Only stored: it is read at the next Initialise, and matters there only if the mesh is not
    // cached yet. Set it before the sprite goes on stage.
    secondaryVertexCount = value;
}

void FInstancedGeoSprite::SetSortOrder(int value) {
    sortOrder = value;
    if (geoLayer) {
        geoLayer->SetSortOrder(value);
    }
}

void FInstancedGeoSprite::SetPartitionId(int value) {
    if (value != _partitionId && geoLayer && _stage) {
        FRenderer& renderer = _stage->renderer();
        // The layer is registered under the old id, so it has to be removed before _partitionId is
        // overwritten.
        renderer.RemoveRenderableLayer(_partitionId, geoLayer.get());
        renderer.AddRenderableLayer(value, geoLayer.get());
    }
    _partitionId = value;
}

void FInstancedGeoSprite::SetColor(Color32 value) {
    if (value != _color) {
        _color = value;
        SetNeedsRedraw(true);
    }
}

void FInstancedGeoSprite::SetSecondaryColor(Color32 value) {
    if (value != _secondaryColor) {
        _secondaryColor = value;
        SetNeedsRedraw(true);
    }
}

void FInstancedGeoSprite::SetLayer(int value) {
    if (value != _layer) {
        _layer = value;
        if (geoLayer) {
            geoLayer->SetLayer(value);
        }
    }
}

void FInstancedGeoSprite::EnableSecondaryColor() {
    isSecondaryColorEnabled = true;
    SetNeedsRedraw(true);
}

// Not remembered by the sprite: without a layer the call has no effect, and Reset undoes it when
// the layer returns to the pool. Assign the shader again after each time the sprite is added to a
// stage.
void FInstancedGeoSprite::AssignNewShader(GfxHandle shader) {
    if (geoLayer) {
        geoLayer->AssignNewShader(shader);
    }
}

void FInstancedGeoSprite::AssignNewShader(const FShader* fshader) {
    if (fshader) {
        AssignNewShader(fshader->shader);
    }
}

void FInstancedGeoSprite::HandleAddedToStage() {
    // A second call would take another layer and drop the one that the renderer still points to.
    if (_isOnStage) {
        return;
    }
    FNode::HandleAddedToStage();
    updateTransform = true;
    if (!_stage) {
        return;
    }
    std::shared_ptr<IGraphicsDevice> device = DeviceOf(*_stage);
    // The layer may have served another sprite, so geometry, layer, sort order and, if enabled,
    // the secondary shader are all applied again before the renderer sees it.
    geoLayer = TakePooledLayer(geoLayers, device);
    geoLayer->Initialise(geo, secondaryVertexCount, *_stage);
    geoLayer->SetLayer(_layer);
    geoLayer->SetSortOrder(sortOrder);
    if (isSecondaryColorEnabled) {
        geoLayer->EnableSecondaryColor();
    }
    _stage->renderer().AddRenderableLayer(_partitionId, geoLayer.get());
    SetNeedsRedraw(true);
}

void FInstancedGeoSprite::HandleRemovedFromStage() {
    if (!_isOnStage) {
        return;
    }
    FNode::HandleRemovedFromStage();
    if (!geoLayer) {
        return;
    }
    if (_stage) {
        // Unregister first: once pooled, the layer can go to another sprite, and the renderer must
        // not keep it under this partition.
        _stage->renderer().RemoveRenderableLayer(_partitionId, geoLayer.get());
    }
    geoLayer->Reset();
    geoLayer->SetIsVisible(false);
    // The move leaves geoLayer null, so later setters only store their values and the destructor
    // has nothing to unregister.
    geoLayers.push_back(std::move(geoLayer));
}

void FInstancedGeoSprite::Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) {
    if (!_needsRedraw) {
        return;
    }
    _needsRedraw = false;
    UpdateDepthMatrixAlpha(shouldForceDirty, shouldUpdateDepth, shouldUpdateAlpha);
    if (!geoLayer) {
        return;
    }
    // When ShowNode returns false, the secondary colour and fringe scale are left as they were.
    if (!geoLayer->ShowNode(*this, updateTransform, _color, _concatenatedAlpha)) {
        return;
    }
    geoLayer->SetSecondaryColor(_secondaryColor);
    float scale = 1.0f;
    // Unlike the loop in FGeoSprite, this one includes the stage: scales 2, 3 and a stage at 0.5
    // multiply to 3, giving a fringe scale of 1/3. A zero scale gives 0 rather than a division by
    // zero.
    for (const FNode* n = this; n; n = n->container()) {
        scale *= n->scaleX();
    }
    geoLayer->SetFringeScale(scale != 0.0f ? 1.0f / scale : 0.0f);
}
