// The shape factory's sprite getters: sprite nodes over the cached shapes, placed in the scene's partitions.

#include "geometry/GeoFactory.h"

#include "content/CircadianColor.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FSprite.h"
#include "framework/FSpriteGroup.h"
#include "framework/FStationSprite.h"
#include "framework/Scene.h"

namespace {

// A partition of the current scene, or -1 without one.
template <typename F> int ScenePartition(F id) {
    // F is a pointer to a member function of Scene, so each getter names its partition at compile
    // time and the id is read only when the sprite is made. A sprite requested before a Scene
    // exists is therefore constructed with -1.
    const Scene* scene = Scene::Current();
    return scene ? (scene->*id)() : -1;
}

// The colour comes in by value, so the caller's copy keeps its alpha. The cast keeps only the low
// eight bits: 256 would become 0, so pass 0 .. 255.
Color32 WithAlpha(Color32 c, int alpha) {
    c.a = static_cast<std::uint8_t>(alpha);
    return c;
}

// A sprite of a cached shape in the colour; null without the shape.
std::unique_ptr<FInstancedGeoSprite> ColoredSprite(std::shared_ptr<FGeo> geo, Color32 color, int partitionId,
                                                   int layer) {
    // A station type outside the ten shapes has no cached geometry. The null is handed on, so
    // callers of GetStationPreviewSprite and GetPeepSprite must test the result.
    if (!geo) {
        return nullptr;
    }
    // Only this function's own shared pointer is moved; the factory's cache holds another, so the
    // shape outlives the sprite.
    auto sprite = std::make_unique<FInstancedGeoSprite>(std::move(geo), partitionId, layer);
    sprite->SetColor(color);
    return sprite;
}

} // namespace

std::unique_ptr<FGeoSprite> GeoFactory::GetErrorCircle(const Theme* theme) {
    // Element 0 is the ring and element 1 the bar. Both exist once the factory is constructed, so
    // unlike the lazily built shapes they are read straight from the array.
    auto sprite = std::make_unique<FGeoSprite>(errorGeo[0], ScenePartition(&Scene::LineErrorCirclePartitionId), 0);
    sprite->SetColor(UI::Constants::ERROR_RED.GetColor(theme));
    return sprite;
}

std::unique_ptr<FGeoSprite> GeoFactory::GetErrorBar(const Theme* theme) {
    auto sprite = std::make_unique<FGeoSprite>(errorGeo[1], ScenePartition(&Scene::LineErrorBarPartitionId), 0);
    sprite->SetColor(UI::Constants::ERROR_RED.GetColor(theme));
    return sprite;
}

std::unique_ptr<FInstancedGeoSprite> GeoFactory::GetMouse() {
    // MouseGeo builds the ring on the first call. No colour is set here, so the white named in the
    // header has to come from the sprite's own starting colour.
    return std::make_unique<FInstancedGeoSprite>(MouseGeo(), ScenePartition(&Scene::PointerPartitionId), 1);
}

std::unique_ptr<FStationSprite> GeoFactory::GetStationSprite(const Theme& theme, StationType type, int layer,
                                                             bool forPreview) {
    // The entry stays owned by the factory. It is read through the pointer below, and the sprites
    // take shared pointers to its geometries.
    const StationThemeGeo* geo = GetStationThemeGeo(theme, type);
    if (!geo) {
        return nullptr;
    }
    const int partition = ScenePartition(&Scene::StationPartitionId);
    const Theme::OutlinedColor& colors = theme.StationColor();
    const Color32 inner = colors.InternalColor().GetColor(&theme);
    // A theme without an outline colour shows its stations in the inner colour alone.
    const Color32 outline = colors.OutlineColor() ? colors.OutlineColor()->GetColor(&theme) : inner;
    // A preview gets inside and outline as two sprites with a plain colour each, instead of one
    // sprite that splits its vertices by colour. The inside goes first into the FStationSprite.
    if (forPreview) {
        auto internalSprite = std::make_unique<FInstancedGeoSprite>(geo->InternalGeo, partition, layer);
        internalSprite->SetColor(inner);
        auto outlineSprite = std::make_unique<FInstancedGeoSprite>(geo->OutlineGeo, partition, layer);
        outlineSprite->SetColor(outline);
        return std::make_unique<FStationSprite>(std::move(internalSprite), std::move(outlineSprite));
    }
    auto sprite = std::make_unique<FInstancedGeoSprite>(geo->StationGeo, partition, layer);
    // The joined geometry starts with the inner fill, and those first InternalVertexCount vertices
    // take the secondary colour. That is why the outline is the main colour here and the inner
    // colour the secondary one; swapping the two calls would swap fill and band on the map.
    sprite->SetSecondaryVertexCount(geo->InternalVertexCount);
    sprite->SetColor(outline);
    sprite->SetSecondaryColor(inner);
    return std::make_unique<FStationSprite>(std::move(sprite));
}

std::unique_ptr<FInstancedGeoSprite> GeoFactory::GetStationPreviewSprite(Color32 color, StationType type,
                                                                         int partitionId, int layer) {
    return ColoredSprite(GetStationPreviewGeo(type), color, partitionId, layer);
}

std::unique_ptr<FSprite> GeoFactory::GetShoutSprite(int frame, float size) {
    // The element name is derived from the frame: frame 3 asks the atlas for "peepShout3".
    auto sprite = std::make_unique<FSprite>(ShoutElementName(frame), ScenePartition(&Scene::PeepShoutPartitionId), 0);
    // A size of 15 gives a scale of 0.012 x 15 = 0.18.
    sprite->SetScale(ShoutSpriteScale * size);
    sprite->SetAlpha(ShoutSpriteAlpha);
    return sprite;
}

std::unique_ptr<FInstancedGeoSprite> GeoFactory::GetPeepSprite(StationType type, Color32 color, int partitionId,
                                                               int layer) {
    return ColoredSprite(GetPeepGeo(type), color, partitionId, layer);
}

std::unique_ptr<FInstancedGeoSprite> GeoFactory::GetPassenger(float size, const Theme* theme, int partitionId,
                                                              int layer) {
    // Partition 0 counts as a real partition; only a negative id selects the static menu geometry.
    const int partition = partitionId >= 0 ? partitionId : ScenePartition(&Scene::StaticMenuGeoPartitionId);
    auto sprite = std::make_unique<FInstancedGeoSprite>(PassengerGeo(), partition, layer);
    sprite->SetScale(size);
    sprite->SetColor(UI::Constants::BLACK.GetColor(theme));
    return sprite;
}

std::unique_ptr<FSpriteGroup> GeoFactory::GetPassengerLevel(float size, Color32 fillColor, int layer,
                                                            int numSolidPassengers) {
    const int partition = ScenePartition(&Scene::MenuDetailPartitionId);
    auto group = std::make_unique<FSpriteGroup>();
    const auto& parts = PassengerLevelGeo();
    // The alpha is chosen per passenger, left to right. With two solid passengers and a fill alpha
    // of 255 the alphas are 255, 255 and 128; with 0 all three are 128, and with 3 or more all
    // take the fill alpha.
    for (int i = 0; i < static_cast<int>(parts.size()); ++i) {
        auto sprite = std::make_unique<FInstancedGeoSprite>(parts[static_cast<std::size_t>(i)], partition, layer);
        sprite->SetScale(size);
        sprite->SetColor(WithAlpha(fillColor, PassengerLevelAlpha(i, numSolidPassengers, fillColor.a)));
        // The group takes over each sprite, so the caller has just the group to keep.
        group->Adopt(std::move(sprite));
    }
    return group;
}

std::unique_ptr<FInstancedGeoSprite> GeoFactory::GetStationChange(float size, Color32 fillColor, int layer) {
    auto sprite =
        std::make_unique<FInstancedGeoSprite>(StationChangeGeo(), ScenePartition(&Scene::MenuDetailPartitionId), layer);
    sprite->SetScale(size);
    sprite->SetColor(fillColor);
    return sprite;
}

std::unique_ptr<FInstancedGeoSprite> GeoFactory::GetRailcarSprite(Color32 color, AssetType railcarType, int capacity,
                                                                  bool isDirectional, int partitionId, int layer) {
    // The reference points into the factory's cache and is used only to share the geometry. The
    // colour is set on the sprite, so cars of different colours can show the same shape.
    const RailcarGeo& geo = GetRailcarGeo(railcarType, capacity, isDirectional);
    auto sprite = std::make_unique<FInstancedGeoSprite>(geo.Geo, partitionId, layer);
    sprite->SetColor(color);
    return sprite;
}
