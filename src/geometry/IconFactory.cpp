/*
 * Turns icon geometry into coloured, scaled sprites through one shared factory object. The shapes
 * come from IconDrawings: upgrades, padlocks and playback buttons are kept from construction on,
 * catalogue shapes from their first request, while ticks, button backings, the sigil and the clock
 * parts are made anew on each call. Catalogue getters go through Instanced for one shape or
 * Grouped for several coloured parts, so many sprites share one geometry and differ only in scale,
 * colour, partition and layer. Where a getter picks the partition itself, it asks the scene that
 * is current at that moment, so the scene should be in place before icons are requested.
 */
#include "geometry/IconFactory.h"

#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FPath.h"
#include "framework/FSolidBrush.h"
#include "framework/FSpriteGroup.h"
#include "framework/Scene.h"
#include "geometry/IconDrawings.h"
#include "math/Direction.h"
#include "math/Vector2Extensions.h"

namespace {

// Calls the given Scene getter on the current scene, so the answer can differ from one call to the
// next. With no current scene it yields -1, the same value that getters here take as "no partition
// given".
template <typename F> int ScenePartition(F id) {
    const Scene* scene = Scene::Current();
    return scene ? (scene->*id)() : -1;
}

// Lets callers pass -1 for the default partition; another id goes through unchanged. Without a
// current scene the result is still -1.
int OrMenuDetail(int partitionId) {
    return partitionId == -1 ? ScenePartition(&Scene::MenuDetailPartitionId) : partitionId;
}

// A ring whose outer edge is the circle (resolution scale 1), `width` wide inside it.
std::shared_ptr<FGeo> RingGeo(float radius, float width) {
    // INNER lays the whole width inside the radius: radius 17 and width 2.5 cover the band from
    // 14.5 to 17.
    FPath path(true);
    path.AddCircle(Vector2::Zero(), radius, 1.0f);
    FSolidBrush brush(width, -1.0f, -1.0f);
    auto geo = path.Stroke(brush, FStrokePosition::INNER, true, 0.0f, std::nullopt, true);
    geo->Build();
    return geo;
}

// Filled circle around the origin, already built. A fan from the midpoint works because a circle
// is convex, so its centre sees the whole edge.
std::shared_ptr<FGeo> DiscGeo(float radius) {
    FPath path(true);
    path.AddCircle(Vector2::Zero(), radius, 1.0f);
    auto geo = path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true);
    geo->Build();
    return geo;
}

// A straight stroke of the dial, centred on the segment.
std::shared_ptr<FGeo> StrokeGeo(Vector2 from, Vector2 to, float width) {
    // The geometry is returned without Build, unlike RingGeo and DiscGeo, so that GetClockFace can
    // merge several strokes first. The caller must build it before handing it to a sprite.
    FPath path(false);
    path.AddPoint(from);
    path.AddPoint(to);
    FSolidBrush brush(width, -1.0f, -1.0f);
    return path.Stroke(brush, FStrokePosition::CENTER, true, 0.0f, std::nullopt, true);
}

// Shared last step of the clock getters: takes over a built geometry and puts it in the current
// scene's menu detail partition. Scale stays untouched, as the dial parts are drawn for a unit
// radius and the user of the sprite scales them.
std::unique_ptr<FGeoSprite> DialSprite(std::shared_ptr<FGeo> geo, Color32 color, int layer) {
    auto sprite = std::make_unique<FGeoSprite>(std::move(geo), ScenePartition(&Scene::MenuDetailPartitionId), layer,
                                               nullptr, -1, nullptr);
    sprite->SetColor(color);
    return sprite;
}

} // namespace

// The local static is constructed on the first call, which therefore bears the cost of the
// constructor's drawings; later calls return the same object.
IconFactory& IconFactory::Instance() {
    static IconFactory instance;
    return instance;
}

IconFactory::IconFactory() {
    // Upgrades, padlocks and playback buttons are built at once, in that order; the catalogue waits for its
    // first request.
    for (int t = 0; t < static_cast<int>(AssetType::Count); ++t) {
        // The enum value is the array index, which is what lets AssetIconGeo look a type up
        // directly.
        assetIconGeos[static_cast<std::size_t>(t)] = BuildAssetIconGeo(static_cast<AssetType>(t));
    }
    // Slot 0 is the open padlock and slot 1 the locked one. The 0.7 is part of the geometry
    // itself; GetPadlockIcon applies its own scale on top of it.
    padlockGeo[0] = BuildPadlockGeo(false, 0.7f);
    padlockGeo[1] = BuildPadlockGeo(true, 0.7f);
    // The 5 must agree with the range check in GetVCRIcon and with the size of vcrIconGeo, so a
    // further button type means changing them together.
    for (int v = 0; v < 5; ++v) {
        vcrIconGeo[static_cast<std::size_t>(v)] = BuildVCRIcon(static_cast<VCRButtonType>(v));
    }
}

// --- Upgrades, padlocks, playback -------------------------------------------------------------------------------

IconFactory::GeoList IconFactory::BuildAssetIconGeo(AssetType type) {
    return IconDrawings::AssetIcon(type);
}

// A type outside 0 to Count - 1, Count itself included, gets a static empty list, so the returned
// reference stays valid. GetAssetIcon turns that empty list into null.
const IconFactory::GeoList& IconFactory::AssetIconGeo(AssetType type) const {
    static const GeoList none;
    const int t = static_cast<int>(type);
    return t >= 0 && t < static_cast<int>(AssetType::Count) ? assetIconGeos[static_cast<std::size_t>(t)] : none;
}

// Returns null when the type has no parts, so callers must check. The partition id is used as
// given; -1 is not replaced here.
std::unique_ptr<FSpriteGroup> IconFactory::GetAssetIcon(AssetType type, float size, Color32 color,
                                                        Color32 backgroundColor, int partitionId, int layer) const {
    const GeoList& parts = AssetIconGeo(type);
    if (parts.empty()) {
        return nullptr;
    }
    auto group = std::make_unique<FSpriteGroup>();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto sprite = std::make_unique<FInstancedGeoSprite>(parts[i], partitionId, layer);
        sprite->SetScale(size);
        // The first part is the figure in the main colour; the parts after it take the background
        // colour. An icon of three parts is thus coloured color, backgroundColor, backgroundColor.
        sprite->SetColor(i == 0 ? color : backgroundColor);
        group->Adopt(std::move(sprite));
    }
    return group;
}

std::shared_ptr<FGeo> IconFactory::BuildPadlockGeo(bool locked, float size) {
    return IconDrawings::Padlock(locked, size);
}

std::unique_ptr<FInstancedGeoSprite> IconFactory::GetPadlockIcon(bool locked, Vector2 origin, float size, Color32 color,
                                                                 int partitionId, int layer) const {
    // The sprite refers to the shared padlock geometry, so position, scale and colour are set per
    // sprite and do not affect other padlocks.
    auto sprite = std::make_unique<FInstancedGeoSprite>(PadlockGeo(locked), OrMenuDetail(partitionId), layer);
    sprite->SetPosition(origin);
    sprite->SetScale(size);
    sprite->SetColor(color);
    return sprite;
}

std::shared_ptr<FGeo> IconFactory::BuildVCRIcon(VCRButtonType type) {
    return IconDrawings::VCR(type);
}

std::unique_ptr<FInstancedGeoSprite> IconFactory::GetVCRIcon(VCRButtonType type, float height, Color32 fillColor,
                                                             int partitionId, int layer) const {
    const int v = static_cast<int>(type);
    // Guards the array access below against values cast from outside the five buttons; the caller
    // gets null for those.
    if (v < 0 || v >= 5) {
        return nullptr;
    }
    // Here -1 falls back to the scene's playback partition, not to menu detail as in OrMenuDetail.
    const int partition = partitionId == -1 ? ScenePartition(&Scene::VCRPartitionId) : partitionId;
    auto sprite = std::make_unique<FInstancedGeoSprite>(vcrIconGeo[static_cast<std::size_t>(v)], partition, layer);
    sprite->SetScale(height);
    sprite->SetColor(fillColor);
    return sprite;
}

// --- Catalogue ----------------------------------------------------------------------------------------------------

const std::shared_ptr<FGeo>& IconFactory::Geo(Cached which) {
    std::shared_ptr<FGeo>& slot = cached[static_cast<std::size_t>(which)];
    // An empty slot means "not drawn yet". The first request fills it and later ones return the
    // same geometry, so changing it in place would show in each sprite that uses it.
    if (!slot) {
        slot = IconDrawings::Catalogue(which);
    }
    return slot;
}

const IconFactory::GeoList& IconFactory::Group(CachedGroup which) {
    GeoList& slot = groups[static_cast<std::size_t>(which)];
    // Emptiness doubles as the "not drawn yet" mark, so a group whose drawing yielded no parts
    // would be drawn again on the next request.
    if (slot.empty()) {
        slot = IconDrawings::CatalogueGroup(which);
    }
    return slot;
}

// Common path of the single-shape catalogue getters. The partition id is passed on as it is, so a
// getter that accepts -1 as a default must resolve it first with OrMenuDetail.
std::unique_ptr<FInstancedGeoSprite> IconFactory::Instanced(Cached which, float scale, Color32 color, int partitionId,
                                                            int layer) {
    auto sprite = std::make_unique<FInstancedGeoSprite>(Geo(which), partitionId, layer);
    sprite->SetScale(scale);
    sprite->SetColor(color);
    return sprite;
}

// Pairs parts with colours by index and stops at the shorter list: two parts use colors[0] and
// colors[1] and leave the third unused, while a fourth part would get no sprite. Getters with two
// colours repeat one to fill the array.
std::unique_ptr<FSpriteGroup> IconFactory::Grouped(CachedGroup which, float size, std::array<Color32, 3> colors,
                                                   int partitionId, int layer) {
    const GeoList& parts = Group(which);
    auto group = std::make_unique<FSpriteGroup>();
    // Size is set once on the group; the part sprites get no scale of their own, unlike in
    // GetAssetIcon.
    group->SetScale(size);
    for (std::size_t i = 0; i < parts.size() && i < colors.size(); ++i) {
        auto sprite = std::make_unique<FInstancedGeoSprite>(parts[i], partitionId, layer);
        sprite->SetColor(colors[i]);
        group->Adopt(std::move(sprite));
    }
    return group;
}

std::unique_ptr<FInstancedGeoSprite> IconFactory::GetArrow(float size, CardinalDirection direction, Color32 fillColor,
                                                           int partitionId, int layer) {
    auto sprite = Instanced(Cached::Arrow, size, fillColor, partitionId, layer);
    // 57.29578 is 180 / pi, since SetRotation is given degrees here. The sign is reversed, so a
    // direction of pi / 2 radians becomes a rotation of about -90.
    sprite->SetRotation(-(Direction::ToRadians(direction) * 57.29578f));
    return sprite;
}

std::unique_ptr<FInstancedGeoSprite> IconFactory::GetArrowhead(float width, bool flip, Color32 fillColor,
                                                               int partitionId, int layer) {
    // The two ways round are separate catalogue entries, so flipping needs no negative scale.
    return Instanced(flip ? Cached::ArrowheadLeft : Cached::ArrowheadRight, width, fillColor, partitionId, layer);
}

std::unique_ptr<FInstancedGeoSprite> IconFactory::GetPlus(float size, Color32 fillColor, int partitionId, int layer) {
    return Instanced(Cached::Plus, size, fillColor, partitionId, layer);
}

std::unique_ptr<FInstancedGeoSprite> IconFactory::GetCross(float size, Color32 fillColor, int partitionId, int layer) {
    return Instanced(Cached::Cross, size, fillColor, partitionId, layer);
}

// These getters differ only in their catalogue entry: menu detail partition of the current scene,
// fixed layer 1. The layered macro further down leaves the layer to the caller and multiplies the
// size by a factor, which is 1 except for TWC: with 0.1, size 50 gives scale 5.
#define QUELMIR_MENU_ICON(Getter, Which)                                                                               \
    std::unique_ptr<FInstancedGeoSprite> IconFactory::Getter(float size, Color32 fillColor) {                          \
        return Instanced(Cached::Which, size, fillColor, ScenePartition(&Scene::MenuDetailPartitionId), 1);            \
    }
QUELMIR_MENU_ICON(GetFAQ, FAQ)
QUELMIR_MENU_ICON(GetSurroundingEntries, Surrounding)
QUELMIR_MENU_ICON(GetHistogram, Histogram)
QUELMIR_MENU_ICON(GetFriends, Friends)
QUELMIR_MENU_ICON(GetStatistics, Statistics)
QUELMIR_MENU_ICON(GetMovie, Movie)
QUELMIR_MENU_ICON(GetShare, Share)
QUELMIR_MENU_ICON(GetAudioOn, AudioOn)
QUELMIR_MENU_ICON(GetNightMode, NightMode)
QUELMIR_MENU_ICON(GetDayMode, DayMode)
#undef QUELMIR_MENU_ICON

#define QUELMIR_LAYERED_ICON(Getter, Which, Factor)                                                                    \
    std::unique_ptr<FInstancedGeoSprite> IconFactory::Getter(float size, Color32 fillColor, int layer) {               \
        return Instanced(Cached::Which, size * (Factor), fillColor, ScenePartition(&Scene::MenuDetailPartitionId),     \
                         layer);                                                                                       \
    }
QUELMIR_LAYERED_ICON(GetAchievement, Achievement, 1.0f)
QUELMIR_LAYERED_ICON(GetFacebook, Facebook, 1.0f)
QUELMIR_LAYERED_ICON(GetTWC, TWC, 0.1f)
QUELMIR_LAYERED_ICON(GetEmail, Email, 1.0f)
QUELMIR_LAYERED_ICON(GetTwitter, Twitter, 1.0f)
QUELMIR_LAYERED_ICON(GetForum, Forum, 1.0f)
#undef QUELMIR_LAYERED_ICON

std::unique_ptr<FInstancedGeoSprite> IconFactory::GetBaguette(float size, Color32 fillColor, int partitionId,
                                                              int layer) {
    return Instanced(Cached::Baguette, size, fillColor, partitionId, layer);
}

std::unique_ptr<FInstancedGeoSprite> IconFactory::GetHotDog(float size, Color32 fillColor, int partitionId, int layer) {
    return Instanced(Cached::HotDog, size, fillColor, partitionId, layer);
}

std::unique_ptr<FInstancedGeoSprite> IconFactory::GetPlayGamesController(float, Color32, int) {
    return nullptr;
}

// The factor fits the catalogue shape to the requested size: 40 gives scale 18. Folder and
// download use the same 0.45, so the three stay in proportion when shown together.
std::unique_ptr<FInstancedGeoSprite> IconFactory::GetUploadIcon(float size, Color32 fillColor, int partitionId) {
    return Instanced(Cached::Upload, size * 0.45f, fillColor, OrMenuDetail(partitionId), 1);
}

std::unique_ptr<FInstancedGeoSprite> IconFactory::GetFolderIcon(float size, Color32 fillColor, int partitionId) {
    return Instanced(Cached::Folder, size * 0.45f, fillColor, OrMenuDetail(partitionId), 1);
}

std::unique_ptr<FInstancedGeoSprite> IconFactory::GetDownloadIcon(float size, Color32 fillColor, int partitionId) {
    return Instanced(Cached::Download, size * 0.45f, fillColor, OrMenuDetail(partitionId), 1);
}

// Uses 0.46 where the upload, folder and download icons use 0.45, so size 40 gives 18.4.
std::unique_ptr<FInstancedGeoSprite> IconFactory::GetSteam(float size, Color32 fillColor, int partitionId) {
    return Instanced(Cached::Steam, size * 0.46f, fillColor, OrMenuDetail(partitionId), 1);
}

// Takes the size unscaled and the caller's layer, as do GetEdit and GetLeaderboard; a partition of
// -1 means menu detail for these three.
std::unique_ptr<FInstancedGeoSprite> IconFactory::GetDelete(float size, Color32 fillColor, int partitionId, int layer) {
    return Instanced(Cached::Delete, size, fillColor, OrMenuDetail(partitionId), layer);
}

std::unique_ptr<FInstancedGeoSprite> IconFactory::GetEdit(float size, Color32 fillColor, int partitionId, int layer) {
    return Instanced(Cached::Edit, size, fillColor, OrMenuDetail(partitionId), layer);
}

std::unique_ptr<FInstancedGeoSprite> IconFactory::GetLeaderboard(float size, Color32 fillColor, Color32,
                                                                 int partitionId, int layer) {
    return Instanced(Cached::Podium, size, fillColor, OrMenuDetail(partitionId), layer);
}

std::unique_ptr<FSpriteGroup> IconFactory::GetCamera(float size, Color32 fillColor, Color32 backgroundColor) {
    // The third part returns to the fill colour, so it stands out against the second, which has
    // the background colour. The other groups repeat their second colour instead.
    return Grouped(CachedGroup::Camera, size, {fillColor, backgroundColor, fillColor},
                   ScenePartition(&Scene::MenuGeoPartitionId), 1);
}

// Off and on are separate catalogue groups, so switching state means requesting the other sprite
// group rather than recolouring this one. Both give the first part the fill colour and the rest
// the button colour.
std::unique_ptr<FSpriteGroup> IconFactory::GetToggleOff(float size, Color32 fillColor, Color32 buttonColor) {
    return Grouped(CachedGroup::ToggleOff, size, {fillColor, buttonColor, buttonColor},
                   ScenePartition(&Scene::MenuGeoPartitionId), 1);
}

std::unique_ptr<FSpriteGroup> IconFactory::GetToggleOn(float size, Color32 fillColor, Color32 buttonColor) {
    return Grouped(CachedGroup::ToggleOn, size, {fillColor, buttonColor, buttonColor},
                   ScenePartition(&Scene::MenuGeoPartitionId), 1);
}

std::unique_ptr<FSpriteGroup> IconFactory::GetTea(float size, Color32 fillColor, Color32 backgroundColor,
                                                  int partitionId, int layer) {
    // The partition id reaches the sprites as given, while the other group getters choose one from
    // the current scene.
    return Grouped(CachedGroup::Tea, size, {fillColor, backgroundColor, backgroundColor}, partitionId, layer);
}

std::unique_ptr<FSpriteGroup> IconFactory::GetDisk(float size, Color32 fillColor, Color32 backgroundColor) {
    return Grouped(CachedGroup::Disk, size, {fillColor, backgroundColor, backgroundColor},
                   ScenePartition(&Scene::MenuDetailPartitionId), 1);
}

std::unique_ptr<FSpriteGroup> IconFactory::GetGlobe(float size, Color32 fillColor, Color32 backgroundColor) {
    return Grouped(CachedGroup::Globe, size, {fillColor, backgroundColor, backgroundColor},
                   ScenePartition(&Scene::MenuDetailPartitionId), 1);
}

std::unique_ptr<FSpriteGroup> IconFactory::GetAudioOff(float size, Color32 fillColor, Color32 backgroundColor) {
    return Grouped(CachedGroup::AudioOff, size, {fillColor, backgroundColor, backgroundColor},
                   ScenePartition(&Scene::MenuDetailPartitionId), 1);
}

// --- Built per call -----------------------------------------------------------------------------------------------

std::shared_ptr<FGeo> IconFactory::GetCrossGeo(float angle) {
    // Drawn anew for each call, because the angle is a free parameter; GetCross uses the one
    // cached cross instead.
    return IconDrawings::CrossGeo(angle);
}

// The size goes into the geometry and not into the sprite's scale, so each call makes its own
// geometry and nothing is shared through the cache.
std::unique_ptr<FGeoSprite> IconFactory::GetTick(float size, Color32 fillColor, int partitionId, int layer) {
    auto sprite = std::make_unique<FGeoSprite>(IconDrawings::Tick(size), partitionId, layer);
    sprite->SetColor(fillColor);
    return sprite;
}

// Ring in the menu geometry partition, tick in menu detail. At size 20 the ring has radius 17; its
// width stays 2.5 at other sizes, because it is set in the geometry and not scaled. Only the tick
// gets tickColor; the ring keeps the sprite's own default.
std::unique_ptr<FSpriteGroup> IconFactory::GetTickButton(Color32 tickColor, float size, int layer) {
    auto group = std::make_unique<FSpriteGroup>();
    group->Adopt(
        std::make_unique<FGeoSprite>(RingGeo(0.85f * size, 2.5f), ScenePartition(&Scene::MenuGeoPartitionId), layer));
    group->Adopt(GetTick(size, tickColor, ScenePartition(&Scene::MenuDetailPartitionId), layer));
    return group;
}

// Same arrangement as GetTickButton, but with a filled disc behind the cross. Only the disc is new
// geometry; the cross is the cached shape scaled to size. crossColor applies to the cross alone.
std::unique_ptr<FSpriteGroup> IconFactory::GetCrossButton(Color32 crossColor, float size, int layer) {
    auto group = std::make_unique<FSpriteGroup>();
    group->Adopt(
        std::make_unique<FGeoSprite>(DiscGeo(0.85f * size), ScenePartition(&Scene::MenuGeoPartitionId), layer));
    group->Adopt(GetCross(size, crossColor, ScenePartition(&Scene::MenuDetailPartitionId), layer));
    return group;
}

std::unique_ptr<FGeoSprite> IconFactory::GetSigilSprite(float size) {
    return std::make_unique<FGeoSprite>(IconDrawings::Sigil(size), ScenePartition(&Scene::MenuGeoPartitionId), 1);
}

// --- Clock dial ---------------------------------------------------------------------------------------------------

std::unique_ptr<FGeoSprite> IconFactory::GetClockOutline(float radius, Color32 fillColor, int layer) const {
    // Drawn at radius 1 with the width divided by the radius, so scaling the sprite by radius
    // brings the width back to 2.5. The radius must not be zero, here and in the other dial parts.
    return DialSprite(RingGeo(1.0f, 2.5f / radius), fillColor, layer);
}

// Draws twelve marks, 30 degrees apart, into a single geometry for a dial of radius 1. The radius
// only converts fixed margins and widths into fractions of the dial.
std::unique_ptr<FGeoSprite> IconFactory::GetClockFace(float radius, Color32 fillColor, int layer) const {
    std::shared_ptr<FGeo> face;
    for (int i = 0; i < 12; ++i) {
        const float degrees = static_cast<float>(i) / 12.0f * 360.0f;
        // Marks 0, 3, 6 and 9 are the long ones, at 0, 90, 180 and 270 degrees.
        const bool isLong = i % 3 == 0;
        const float length = isLong ? LONG_MARK_LENGTH : SHORT_MARK_LENGTH;
        // The outer end leaves 2 units plus the 2.5 of the outline free: with radius 19.2 it lies
        // at 14.7 / 19.2, about 0.77. The inner end is nearer the centre by exactly length, which
        // is therefore a fraction of the radius.
        const Vector2 outer =
            Vector2Extensions::GetRotatedVector(Vector2(0.0f, (radius - 2.0f) / radius - 2.5f / radius), degrees);
        const Vector2 inner = Vector2Extensions::GetRotatedVector(
            Vector2(0.0f, (radius - length * radius - 2.0f) / radius - 2.5f / radius), degrees);
        std::shared_ptr<FGeo> mark = StrokeGeo(outer, inner, (isLong ? 1.0f : 0.7f) / radius);
        // The first mark becomes the collecting geometry and the later ones are merged into it, so
        // the whole face needs one sprite.
        if (!face) {
            face = std::move(mark);
        } else if (mark) {
            face->AddGeo(*mark);
        }
    }
    // Built once, after the last merge, since StrokeGeo leaves its strokes unbuilt.
    face->Build();
    return DialSprite(std::move(face), fillColor, layer);
}

std::unique_ptr<FGeoSprite> IconFactory::GetClockHourHand(float radius, Color32 fillColor, int layer) const {
    // The hand starts at (2.5 - 4) / radius, which is 1.5 units behind the centre, and so shows a
    // short tail. It points along positive y, towards mark 0, and the origin stays the turning
    // point for GetClockIcon.
    std::shared_ptr<FGeo> hand =
        StrokeGeo(Vector2(0.0f, 2.5f / radius - 4.0f / radius),
                  Vector2(0.0f, HOUR_HAND_LENGTH * radius / radius - 2.5f / radius), HOUR_HAND_WIDTH * radius / radius);
    hand->Build();
    return DialSprite(std::move(hand), fillColor, layer);
}

std::unique_ptr<FSpriteGroup> IconFactory::GetClockIcon(float size, Color32 fillColor, Color32, Color32 detailColor,
                                                        int hour, int layer) const {
    // The disc is adopted first, then the marks, then the hand, with one layer and partition for
    // the three. The 19.2 is the reference radius that fixes the proportions of marks and hand;
    // the final size comes from the group's scale.
    auto group = std::make_unique<FSpriteGroup>();
    group->Adopt(DialSprite(DiscGeo(1.0f), fillColor, layer));
    group->Adopt(GetClockFace(19.2f, detailColor, layer));
    std::unique_ptr<FGeoSprite> hand = GetClockHourHand(19.2f, detailColor, layer);
    // The cast keeps the division in floating point: hour 3 gives 90 degrees, where whole numbers
    // would give 0. Hour 12 gives 360, the same position as hour 0.
    hand->SetRotation(static_cast<float>(hour) / 12.0f * 360.0f);
    group->Adopt(std::move(hand));
    // Multiplies into the scale the group already has instead of replacing it. With a group scale
    // of 1, size 50 gives 30, which is then the radius of the unit disc.
    group->SetScale(size * 0.6f * group->scale());
    return group;
}
