/*
 * Setting a positive size is what builds the shapes: Build tries the menu symbols first, then the
 * game's own, and the finished group is hung under the icon. Colours are resolved against the
 * stored theme while building. Later colour and alpha changes walk the existing shapes instead of
 * rebuilding them. Those walks tell the shapes apart only by their position among their siblings,
 * so the order in which pieces enter the group is part of the contract between building and
 * repainting.
 */
#include "ui/Icon.h"

#include "content/UIConstants.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FSpriteGroup.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "geometry/IconFactory.h"

namespace {

// Read at each build, so an icon built while no scene is current gets -1 and keeps it until its
// size changes.
int DetailPartition() {
    return Scene::Current() ? Scene::Current()->MenuDetailPartitionId() : -1;
}

// The two sprite classes are tried in turn; any other node, such as a nested container or null, is
// left as it is.
void PaintSprite(FNode* node, Color32 c) {
    if (auto* g = dynamic_cast<FGeoSprite*>(node)) {
        g->SetColor(c);
    } else if (auto* i = dynamic_cast<FInstancedGeoSprite*>(node)) {
        i->SetColor(c);
    }
}

// Must accept the same classes as PaintSprite: Repaint and ApplyAlpha use it to choose between
// treating a child as a shape and descending into it.
bool IsSprite(FNode* node) {
    return dynamic_cast<FGeoSprite*>(node) || dynamic_cast<FInstancedGeoSprite*>(node);
}

} // namespace

// What the icon's pieces are made with, and the group they go into.
struct Icon::IconParts {
    GeoFactory& geo;
    Color32 color;
    int detail;
    float size;
    int layer;
    std::unique_ptr<FSpriteGroup> group;

    // A sprite made by the factory goes into the group; a node of none leaves the icon empty.
    template <typename Node> void Put(Node node) {
        if (node) {
            group->Adopt(std::move(node));
        }
    }
    // A group made by the factory becomes the icon's (an empty one for none).
    void AdoptGroup(std::unique_ptr<FSpriteGroup> made) {
        // Replaces the whole group, so pieces put in earlier are lost; a kind that mixes both must
        // call this first. The group is never left null here, because Build dereferences it.
        group = made ? std::move(made) : std::make_unique<FSpriteGroup>();
    }
    // The filled disc behind a button's symbol.
    void Disc() {
        auto d = std::make_unique<FInstancedGeoSprite>(geo.UnitCircleSmall(), detail, layer);
        d->SetColor(color);
        // The scale is half the size, so size 30 gives scale 15.
        d->SetScale(0.5f * size);
        group->Adopt(std::move(d));
    }
};

Icon::Icon(const Theme* iconTheme, Type iconType, CircadianColor iconColor, bool iconFlip, float iconSize,
           int iconLayer)
    : type(iconType), color(iconColor), theme(iconTheme), layer(iconLayer), flip(iconFlip),
      secondaryColor(UI::Constants::BLACK) {
    // Without a positive size nothing is built yet, which lets the owner set the partition or the
    // secondary colour before the first SetSize. The other members are already in place here, as
    // Build reads them.
    if (iconSize > 0.0f) {
        SetSize(iconSize);
    }
}

Icon::Icon(const Theme* iconTheme, CardinalDirection iconDirection, CircadianColor iconColor, float iconSize,
           int iconLayer)
    : type(Type::ARROW), direction(iconDirection), color(iconColor), theme(iconTheme), layer(iconLayer),
      secondaryColor(UI::Constants::BLACK) {
    if (iconSize > 0.0f) {
        SetSize(iconSize);
    }
}

Icon::Icon(const Theme* iconTheme, StationType iconStationType, CircadianColor iconColor, float iconSize, int iconLayer)
    : type(Type::STATION), stationType(iconStationType), color(iconColor), theme(iconTheme), layer(iconLayer),
      secondaryColor(UI::Constants::BLACK) {
    if (iconSize > 0.0f) {
        SetSize(iconSize);
    }
}

Icon::Icon(const Theme* iconTheme, AssetType iconAssetType, CircadianColor iconColor, CircadianColor iconSecondary,
           float iconSize, int iconLayer)
    : type(Type::ASSET), assetType(iconAssetType), color(iconColor), theme(iconTheme), layer(iconLayer),
      secondaryColor(iconSecondary) {
    if (iconSize > 0.0f) {
        SetSize(iconSize);
    }
}

Icon::~Icon() {
    // Members are destroyed before the base container, so the group is unlinked first; otherwise
    // the container would still list a child that is gone.
    RemoveAllChildren();
}

Color32 Icon::Resolve(const CircadianColor& c) const {
    return c.GetColor(theme);
}

const CircadianColor& Icon::BackgroundColor() const {
    switch (type) {
    case Type::CAMERA:
        return UI::Constants::BLUE;
    case Type::DISK:
        // The disk needs contrast with its own colour: a white one gets blue behind it, one of any
        // other colour gets white.
        return (color == UI::Constants::WHITE || color == UI::Constants::PERSISTENT_WHITE) ? UI::Constants::BLUE
                                                                                           : UI::Constants::WHITE;
    case Type::AUDIO_OFF:
        return UI::Constants::BLACK;
    default:
        return UI::Constants::WHITE;
    }
}

void Icon::SetSize(float value) {
    // An equal size returns without building, so a partition or secondary colour changed after the
    // build does not reach the geometry through this call; it takes a different size.
    if (value == size) {
        return;
    }
    size = value;
    // The old group is unlinked before it is freed, so the child list does not hold a dangling
    // pointer.
    RemoveAllChildren();
    geoContainer.reset();
    if (size > 0.0f) {
        Build();
        AddChild(geoContainer.get());
    }
}

void Icon::Build() {
    auto group = std::make_unique<FSpriteGroup>();
    IconParts parts{GeoFactory::Instance(), Resolve(color), DetailPartition(), size, layer, std::move(group)};
    // The menu builder answers false only for kinds it does not know, not for a kind that came out
    // empty, so each kind is built by one of the two.
    if (!BuildMenuIcon(parts)) {
        BuildGameIcon(parts);
    }
    geoContainer = std::move(parts.group);
    // New shapes know nothing of the alpha set earlier, so it is put on again after each build.
    ApplyAlpha(*geoContainer);
}

bool Icon::BuildMenuIcon(IconParts& parts) {
    IconFactory& icons = IconFactory::Instance();
    const Color32 c = parts.color;
    const int detail = parts.detail;
    const float s = size;
    const Color32 background = Resolve(BackgroundColor());
    switch (type) {
    case Type::ARROW:
        parts.Put(icons.GetArrow(s, direction, c, detail, layer));
        break;
    case Type::ARROWHEAD:
        parts.Put(icons.GetArrowhead(s, flip, c, detail, layer));
        break;
    case Type::CAMERA:
        parts.AdoptGroup(icons.GetCamera(s, c, background));
        break;
    case Type::DISK:
        parts.AdoptGroup(icons.GetDisk(s, c, background));
        break;
    case Type::FRIENDS:
        parts.Put(icons.GetFriends(s, c));
        break;
    case Type::LEADERBOARD:
        // This kind, the padlock, the bin and the edit symbol take the icon's own partition
        // instead of the scene's detail partition, so SetPartitionId has to come before the size
        // is set.
        parts.Put(icons.GetLeaderboard(s, c, background, partitionId, layer));
        break;
    case Type::MOVIE:
        parts.Put(icons.GetMovie(s, c));
        break;
    case Type::PADLOCK:
        parts.Put(icons.GetPadlockIcon(true, {0.0f, 0.08f}, s, c, partitionId, layer));
        break;
    case Type::STATISTICS:
        parts.Put(icons.GetStatistics(s, c));
        break;
    case Type::SHARE:
        parts.Put(icons.GetShare(s, c));
        break;
    case Type::AUDIO_ON:
        parts.Put(icons.GetAudioOn(s, c));
        break;
    case Type::AUDIO_OFF:
        parts.AdoptGroup(icons.GetAudioOff(s, c, background));
        break;
    case Type::DAY_MODE:
        parts.Put(icons.GetDayMode(s, c));
        break;
    case Type::NIGHT_MODE:
        parts.Put(icons.GetNightMode(s, c));
        break;
    case Type::ACHIEVEMENT:
        parts.Put(icons.GetAchievement(s, c, layer));
        break;
    case Type::GIF:
        // The symbol is drawn at 65% of the size and its x lowered by 5% of it: at size 40 it is
        // 26 large and moved by -2. Its position is read first, hence the null test.
        if (auto play = icons.GetVCRIcon(VCRButtonType::PLAY, 0.65f * s, c, detail, 1)) {
            play->SetX(play->x() - 0.05f * s);
            parts.group->Adopt(std::move(play));
        }
        break;
    case Type::EMAIL:
        parts.Put(icons.GetEmail(s, c, layer));
        break;
    case Type::FACEBOOK:
        parts.Put(icons.GetFacebook(s, c, layer));
        break;
    case Type::TWITTER:
        parts.Put(icons.GetTwitter(s, c, layer));
        break;
    case Type::FORUM:
        parts.Put(icons.GetForum(s, c, layer));
        break;
    // Handled, but without shapes: the result is still true, so the game builder is not tried and
    // the group stays empty.
    case Type::NEWSLETTER:
        break;
    case Type::TWC:
        parts.Put(icons.GetTWC(s, c, 1));
        break;
    case Type::FAQ:
        parts.Put(icons.GetFAQ(s, c));
        break;
    case Type::TOGGLE_ON:
        parts.Put(icons.GetToggleOn(s, c, UI::Constants::WHITE.Resolve()));
        break;
    case Type::TOGGLE_OFF:
        parts.Put(icons.GetToggleOff(s, c, UI::Constants::WHITE.Resolve()));
        break;
    case Type::CROSS:
        parts.Put(icons.GetCross(s, c, detail, layer));
        break;
    case Type::TICK:
        parts.Put(icons.GetTick(s, c, detail, layer));
        break;
    case Type::CONTROLLER:
        parts.Put(icons.GetPlayGamesController(s, c, layer));
        break;
    case Type::UPLOAD:
        parts.Put(icons.GetUploadIcon(s, c, detail));
        break;
    case Type::DOWNLOAD:
        parts.Put(icons.GetDownloadIcon(s, c, detail));
        break;
    case Type::FOLDER:
        parts.Put(icons.GetFolderIcon(s, c, detail));
        break;
    case Type::STEAM:
        parts.Put(icons.GetSteam(s, c, detail));
        break;
    case Type::DELETE_RUBBISH_BIN:
        // Asked for at half the icon's size, as is the edit symbol: size 40 requests 20.
        parts.Put(icons.GetDelete(0.5f * s, c, partitionId, layer));
        break;
    case Type::EDIT:
        parts.Put(icons.GetEdit(0.5f * s, c, partitionId, layer));
        break;
    case Type::HISTOGRAM:
        parts.Put(icons.GetHistogram(s, c));
        break;
    case Type::SURROUNDING_ENTRIES:
        parts.Put(icons.GetSurroundingEntries(s, c));
        break;
    case Type::GLOBE:
        parts.AdoptGroup(icons.GetGlobe(s, c, background));
        break;
    default:
        // Sends the kind on to BuildGameIcon. A new menu kind needs a case above, or it ends in
        // that method's default and draws nothing.
        return false;
    }
    return true;
}

void Icon::BuildGameIcon(IconParts& parts) {
    IconFactory& icons = IconFactory::Instance();
    GeoFactory& geo = GeoFactory::Instance();
    const Color32 c = parts.color;
    const int detail = parts.detail;
    const float s = size;
    switch (type) {
    case Type::STATION: {
        auto peep = std::make_unique<FInstancedGeoSprite>(geo.GetPeepGeo(stationType), detail, 1);
        // A twentieth of the size: an icon of size 20 shows the shape at scale 1.
        peep->SetScale(0.05f * s);
        peep->SetColor(color.Resolve());
        parts.group->Adopt(std::move(peep));
        break;
    }
    case Type::MUTATE_STATION:
        parts.Put(geo.GetStationChange(s, c, layer));
        break;
    case Type::PASSENGER_LEVEL_1:
        parts.AdoptGroup(geo.GetPassengerLevel(s, c, layer, 0));
        break;
    case Type::PASSENGER_LEVEL_2:
        parts.AdoptGroup(geo.GetPassengerLevel(s, c, layer, 1));
        break;
    case Type::PASSENGER_LEVEL_3:
        parts.AdoptGroup(geo.GetPassengerLevel(s, c, layer, 3));
        break;
    case Type::DELETE_CROSS:
        // The disc goes in before the symbol, which is made at half the size so that the disc
        // shows around it: size 40 gives a cross of 20.
        parts.Disc();
        parts.Put(icons.GetCross(0.5f * s, UI::Constants::PERSISTENT_WHITE.GetColor(theme), detail, layer));
        break;
    case Type::TRAIN_BUTTON:
    case Type::LINE_BUTTON:
        parts.Disc();
        parts.Put(icons.GetAssetIcon(type == Type::TRAIN_BUTTON ? AssetType::Locomotive : AssetType::Line, 0.5f * s,
                                     UI::Constants::PERSISTENT_WHITE.GetColor(theme), c, detail, layer));
        break;
    case Type::CIRCLE:
        parts.Disc();
        break;
    case Type::ASSET:
        parts.Put(icons.GetAssetIcon(assetType, s, c, Resolve(secondaryColor), detail, layer));
        break;
    case Type::PASSENGER:
        // At size 20 the person is requested at 22 and its x raised by 5. Like the play symbol
        // above, it may be null and is then left out.
        if (auto person = geo.GetPassenger(1.1f * s, theme, detail, layer)) {
            person->SetX(person->x() + 0.25f * s);
            parts.group->Adopt(std::move(person));
        }
        break;
    case Type::TEA:
        parts.AdoptGroup(icons.GetTea(1.3f * s, c, Resolve(secondaryColor), detail, layer));
        break;
    case Type::BAGUETTE:
        parts.Put(icons.GetBaguette(1.3f * s, c, detail, layer));
        break;
    case Type::HOT_DOG:
        parts.Put(icons.GetHotDog(1.3f * s, c, detail, layer));
        break;
    case Type::CLOCK: {
        const Color32 second = secondaryColor.Resolve();
        parts.AdoptGroup(icons.GetClockIcon(s, c, second, second, 1, layer));
        break;
    }
    case Type::Count:
        break;
    default:
        break;
    }
}

void Icon::SetColor(const CircadianColor& value) {
    // An equal colour does no painting, even if the theme has changed since; a theme change has to
    // go through HandleThemeChanged.
    if (value == color) {
        return;
    }
    color = value;
    if (!geoContainer) {
        return;
    }
    const Color32 c = Resolve(color);
    // Walks one level only. Nested containers keep their paint, since PaintSprite ignores them.
    for (FNode* n = geoContainer->firstChild(); n; n = n->next()) {
        PaintSprite(n, c);
    }
}

void Icon::UpdateColor() {
    if (!geoContainer) {
        return;
    }
    switch (type) {
    case Type::PASSENGER_LEVEL_1:
    case Type::PASSENGER_LEVEL_2:
    case Type::PASSENGER_LEVEL_3:
    case Type::DELETE_CROSS:
    case Type::TRAIN_BUTTON:
    case Type::LINE_BUTTON:
        return; // colours fixed when built
    default:
        break;
    }
    // The group's shapes get the current colour under the current theme; Repaint then makes the
    // exceptions for two-colour kinds.
    Repaint(*geoContainer, Resolve(color));
}

void Icon::Repaint(FContainer& node, Color32 paint) {
    // Counts direct children of every sort, containers included, since the rules below go by
    // position from the front or the back.
    const int n = node.GetChildCount();
    int i = 0;
    for (FNode* child = node.firstChild(); child; child = child->next(), ++i) {
        Color32 p = paint;
        switch (type) {
        case Type::CAMERA:
            // The last shape but one is the background: with three children that is index 1, while
            // 0 and 2 take the main colour. With a single child the test asks for -1 and matches
            // none.
            if (i == n - 2) {
                p = Resolve(BackgroundColor());
            }
            break;
        case Type::DISK:
        case Type::AUDIO_OFF:
            // Here the background is the last shape, so one added after it would take its colour.
            if (i == n - 1) {
                p = Resolve(BackgroundColor());
            }
            break;
        case Type::TOGGLE_ON:
        case Type::TOGGLE_OFF:
            if (i == n - 1) {
                p = Resolve(UI::Constants::WHITE);
            }
            break;
        case Type::ASSET:
        case Type::TEA:
        case Type::CLOCK:
        case Type::GLOBE:
            // The first shape carries the main colour and the ones after it the secondary: with
            // three children, 0 is main, 1 and 2 are secondary.
            if (i > 0) {
                p = Resolve(secondaryColor);
            }
            break;
        default:
            break;
        }
        if (IsSprite(child)) {
            PaintSprite(child, p);
        } else if (auto* inner = dynamic_cast<FContainer*>(child)) {
            // Passes on the plain colour, not the one chosen for this position, and the nested
            // container counts its own children from 0 under the same rules.
            Repaint(*inner, paint);
        }
    }
}

void Icon::SetBackgroundAlpha(int value) {
    // Kept even while there are no shapes, so the next build picks it up.
    backgroundAlpha = value;
    if (geoContainer) {
        ApplyAlpha(*geoContainer);
    }
}

void Icon::ApplyAlpha(FContainer& node) {
    // For these kinds the alpha belongs to the leading shape, the one Repaint gives the main
    // colour; the shapes after it keep their own.
    const bool firstOnly = type == Type::ASSET || type == Type::TEA || type == Type::CLOCK;
    for (FNode* child = node.firstChild(); child; child = child->next()) {
        if (IsSprite(child)) {
            child->SetAlpha(backgroundAlpha);
        } else if (auto* inner = dynamic_cast<FContainer*>(child)) {
            ApplyAlpha(*inner);
        }
        // Stops after the first child whatever it was. If that child is a container, the call
        // inside it also stops after its first.
        if (firstOnly) {
            break;
        }
    }
}

void Icon::HandleThemeChanged(const Theme* newTheme) {
    // Stored before the repaint, because Resolve reads it. Kinds whose colours are fixed when
    // built show the new theme only after a rebuild at another size.
    theme = newTheme;
    UpdateColor();
}
