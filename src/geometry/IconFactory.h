#pragma once
// The interface's pictograms: upgrade icons, padlocks and playback buttons (built once, at the factory's
// construction), the icon catalogue (each built on its first request and kept for the run), and the clock dial
// pieces (built anew on every call). Every getter hands out a new node that the caller owns; the cached geometry
// stays here and is shared by every sprite of that icon, so releasing a node never touches it.
//
// Outlines are in unit coordinates, y up, clockwise, every fill and stroke fringed and unclipped. A sprite's (or a
// group's) scale is the icon's size. Partitions named here are those of the current Scene; without one they are
// -1 (drawn nowhere).
//
// The theme-coloured buttons take their second colour already resolved for the theme (the caller holds the
// theme), as this folder stands below the themes.
//
// Main thread only.

#include "engine/Color.h"
#include "engine/Vector2.h"
#include "geometry/GeoFactory.h"
#include "math/CardinalDirection.h"

#include <array>
#include <memory>
#include <vector>

class FGeo;
class FGeoSprite;
class FInstancedGeoSprite;
class FSpriteGroup;

enum class VCRButtonType : int { PAUSE = 0, PLAY = 1, FAST_FORWARD = 2, SKIP_NEXT = 3, SKIP_PREVIOUS = 4 };

class IconFactory {
public:
    using GeoList = std::vector<std::shared_ptr<FGeo>>;

    static IconFactory& Instance();
    // The game uses Instance(); a factory of its own shows a test what a first request builds.
    IconFactory();

    // --- Upgrades, padlocks, playback ---

    // The parts of an upgrade's icon (part 0 in the icon colour, the rest in the background colour); empty for
    // a type without an icon (None, Ferry, or a value outside the kinds).
    static GeoList BuildAssetIconGeo(AssetType type);
    const GeoList& AssetIconGeo(AssetType type) const;
    // A group of one sprite per part, each scaled by size; null for a type without an icon.
    std::unique_ptr<FSpriteGroup> GetAssetIcon(AssetType type, float size, Color32 color, Color32 backgroundColor,
                                               int partitionId, int layer) const;
    static std::shared_ptr<FGeo> BuildPadlockGeo(bool locked, float size);
    const std::shared_ptr<FGeo>& PadlockGeo(bool locked) const { return padlockGeo[locked ? 1 : 0]; }
    // Partition -1: the menu-detail partition.
    std::unique_ptr<FInstancedGeoSprite> GetPadlockIcon(bool locked, Vector2 origin, float size, Color32 color,
                                                        int partitionId, int layer) const;
    // One unit high (y -0.5 .. 0.5); null for a value outside the five.
    static std::shared_ptr<FGeo> BuildVCRIcon(VCRButtonType type);
    // Partition -1: the playback partition. Null for a value outside the five.
    std::unique_ptr<FInstancedGeoSprite> GetVCRIcon(VCRButtonType type, float height, Color32 fillColor,
                                                    int partitionId, int layer) const;

    // --- The catalogue: one-colour icons ---

    std::unique_ptr<FInstancedGeoSprite> GetArrow(float size, CardinalDirection direction, Color32 fillColor,
                                                  int partitionId, int layer);
    std::unique_ptr<FInstancedGeoSprite> GetArrowhead(float width, bool flip, Color32 fillColor, int partitionId,
                                                      int layer);
    std::unique_ptr<FInstancedGeoSprite> GetPlus(float size, Color32 fillColor, int partitionId, int layer);
    std::unique_ptr<FInstancedGeoSprite> GetCross(float size, Color32 fillColor, int partitionId, int layer);
    std::unique_ptr<FInstancedGeoSprite> GetFAQ(float size, Color32 fillColor);
    std::unique_ptr<FInstancedGeoSprite> GetBaguette(float size, Color32 fillColor, int partitionId, int layer);
    std::unique_ptr<FInstancedGeoSprite> GetHotDog(float size, Color32 fillColor, int partitionId, int layer);
    std::unique_ptr<FInstancedGeoSprite> GetSurroundingEntries(float size, Color32 fillColor);
    std::unique_ptr<FInstancedGeoSprite> GetHistogram(float size, Color32 fillColor);
    std::unique_ptr<FInstancedGeoSprite> GetFriends(float size, Color32 fillColor);
    std::unique_ptr<FInstancedGeoSprite> GetStatistics(float size, Color32 fillColor);
    std::unique_ptr<FInstancedGeoSprite> GetMovie(float size, Color32 fillColor);
    // No controller pictogram is drawn: always null.
    std::unique_ptr<FInstancedGeoSprite> GetPlayGamesController(float size, Color32 fillColor, int layer);
    std::unique_ptr<FInstancedGeoSprite> GetAchievement(float size, Color32 fillColor, int layer);
    std::unique_ptr<FInstancedGeoSprite> GetShare(float size, Color32 fillColor);
    std::unique_ptr<FInstancedGeoSprite> GetAudioOn(float size, Color32 fillColor);
    std::unique_ptr<FInstancedGeoSprite> GetNightMode(float size, Color32 fillColor);
    std::unique_ptr<FInstancedGeoSprite> GetDayMode(float size, Color32 fillColor);
    // Partition -1 for these seven: the menu-detail partition.
    std::unique_ptr<FInstancedGeoSprite> GetUploadIcon(float size, Color32 fillColor, int partitionId);
    std::unique_ptr<FInstancedGeoSprite> GetFolderIcon(float size, Color32 fillColor, int partitionId);
    std::unique_ptr<FInstancedGeoSprite> GetDownloadIcon(float size, Color32 fillColor, int partitionId);
    std::unique_ptr<FInstancedGeoSprite> GetSteam(float size, Color32 fillColor, int partitionId);
    std::unique_ptr<FInstancedGeoSprite> GetDelete(float size, Color32 fillColor, int partitionId, int layer);
    std::unique_ptr<FInstancedGeoSprite> GetEdit(float size, Color32 fillColor, int partitionId, int layer);
    // The background colour is not used.
    std::unique_ptr<FInstancedGeoSprite> GetLeaderboard(float size, Color32 fillColor, Color32 backgroundColor,
                                                        int partitionId, int layer);
    std::unique_ptr<FInstancedGeoSprite> GetFacebook(float size, Color32 fillColor, int layer);
    std::unique_ptr<FInstancedGeoSprite> GetTWC(float size, Color32 fillColor, int layer);
    std::unique_ptr<FInstancedGeoSprite> GetEmail(float size, Color32 fillColor, int layer);
    std::unique_ptr<FInstancedGeoSprite> GetTwitter(float size, Color32 fillColor, int layer);
    std::unique_ptr<FInstancedGeoSprite> GetForum(float size, Color32 fillColor, int layer);

    // --- Two-colour icons: a group scaled by size, one sprite per part at its origin ---

    std::unique_ptr<FSpriteGroup> GetCamera(float size, Color32 fillColor, Color32 backgroundColor);
    std::unique_ptr<FSpriteGroup> GetToggleOff(float size, Color32 fillColor, Color32 buttonColor);
    std::unique_ptr<FSpriteGroup> GetToggleOn(float size, Color32 fillColor, Color32 buttonColor);
    std::unique_ptr<FSpriteGroup> GetTea(float size, Color32 fillColor, Color32 backgroundColor, int partitionId,
                                         int layer);
    std::unique_ptr<FSpriteGroup> GetDisk(float size, Color32 fillColor, Color32 backgroundColor);
    std::unique_ptr<FSpriteGroup> GetGlobe(float size, Color32 fillColor, Color32 backgroundColor);
    std::unique_ptr<FSpriteGroup> GetAudioOff(float size, Color32 fillColor, Color32 backgroundColor);

    // --- Buttons and icons built per call ---

    // A ring (colour left to the caller) and a tick in `tickColor` (the theme's black).
    std::unique_ptr<FSpriteGroup> GetTickButton(Color32 tickColor, float size, int layer);
    // A disc (colour left to the caller) and a cross in `crossColor` (the theme's white).
    std::unique_ptr<FSpriteGroup> GetCrossButton(Color32 crossColor, float size, int layer);
    std::unique_ptr<FGeoSprite> GetTick(float size, Color32 fillColor, int partitionId, int layer);
    // The emblem, left of the origin; colour left to the caller.
    std::unique_ptr<FGeoSprite> GetSigilSprite(float size);
    // A plus sign turned by `angle` radians (a new geometry, not cached).
    static std::shared_ptr<FGeo> GetCrossGeo(float angle);

    // --- Clock dial: every call builds new geometry, owned by the returned node ---

    static constexpr float SHORT_MARK_LENGTH = 0.2083f;
    static constexpr float LONG_MARK_LENGTH = 0.26f;
    static constexpr float HOUR_HAND_LENGTH = 0.573f;
    static constexpr float HOUR_HAND_WIDTH = 0.104f;

    // The ring of the unit dial, 2.5 screen units wide at the given screen radius.
    std::unique_ptr<FGeoSprite> GetClockOutline(float radius, Color32 fillColor, int layer) const;
    // The twelve hour marks.
    std::unique_ptr<FGeoSprite> GetClockFace(float radius, Color32 fillColor, int layer) const;
    // The hour hand, pointing to 12 o'clock.
    std::unique_ptr<FGeoSprite> GetClockHourHand(float radius, Color32 fillColor, int layer) const;
    // A disc with the marks and the hand at `hour`; the disc's radius is 0.6 x size. `outlineColor` is not used
    // (the picture has no ring).
    std::unique_ptr<FSpriteGroup> GetClockIcon(float size, Color32 fillColor, Color32 outlineColor, Color32 detailColor,
                                               int hour, int layer) const;

    // The cached geometry of one-colour catalogue icons, null until first requested (tests and tools).
    enum class Cached : int {
        Arrow,
        ArrowheadRight,
        ArrowheadLeft,
        Plus,
        Cross,
        FAQ,
        Baguette,
        HotDog,
        Surrounding,
        Histogram,
        Friends,
        Statistics,
        Movie,
        Achievement,
        Share,
        AudioOn,
        DayMode,
        NightMode,
        Upload,
        Folder,
        Download,
        Steam,
        Delete,
        Edit,
        Podium,
        Facebook,
        TWC,
        Email,
        Twitter,
        Forum,
        Count
    };
    const std::shared_ptr<FGeo>& CachedGeo(Cached which) const { return cached[static_cast<std::size_t>(which)]; }
    // The parts of a two-colour icon, empty until first requested.
    enum class CachedGroup : int { Camera, ToggleOff, ToggleOn, Tea, Disk, Globe, AudioOff, Count };
    const GeoList& CachedGroupGeo(CachedGroup which) const { return groups[static_cast<std::size_t>(which)]; }

private:
    const std::shared_ptr<FGeo>& Geo(Cached which);
    const GeoList& Group(CachedGroup which);
    std::unique_ptr<FInstancedGeoSprite> Instanced(Cached which, float scale, Color32 color, int partitionId,
                                                   int layer);
    std::unique_ptr<FSpriteGroup> Grouped(CachedGroup which, float size, std::array<Color32, 3> colors, int partitionId,
                                          int layer);

    std::array<GeoList, static_cast<std::size_t>(AssetType::Count)> assetIconGeos;
    std::array<std::shared_ptr<FGeo>, 2> padlockGeo;
    std::array<std::shared_ptr<FGeo>, 5> vcrIconGeo;
    std::array<std::shared_ptr<FGeo>, static_cast<std::size_t>(Cached::Count)> cached;
    std::array<GeoList, static_cast<std::size_t>(CachedGroup::Count)> groups;
};
