#include "ui/Icon.h"

#include "content/UIConstants.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FSpriteGroup.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "geometry/IconFactory.h"

namespace {

int DetailPartition() {
    return Scene::Current() ? Scene::Current()->MenuDetailPartitionId() : -1;
}

void PaintSprite(FNode* node, Color32 c) {
    if (auto* g = dynamic_cast<FGeoSprite*>(node)) {
        g->SetColor(c);
    } else if (auto* i = dynamic_cast<FInstancedGeoSprite*>(node)) {
        i->SetColor(c);
    }
}

bool IsSprite(FNode* node) {
    return dynamic_cast<FGeoSprite*>(node) || dynamic_cast<FInstancedGeoSprite*>(node);
}

} // namespace

Icon::Icon(const Theme* iconTheme, Type iconType, CircadianColor iconColor, bool iconFlip, float iconSize,
           int iconLayer)
    : type(iconType), color(iconColor), theme(iconTheme), layer(iconLayer), flip(iconFlip),
      secondaryColor(UI::Constants::BLACK) {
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
        return (color == UI::Constants::WHITE || color == UI::Constants::PERSISTENT_WHITE) ? UI::Constants::BLUE
                                                                                           : UI::Constants::WHITE;
    case Type::AUDIO_OFF:
        return UI::Constants::BLACK;
    default:
        return UI::Constants::WHITE;
    }
}

void Icon::SetSize(float value) {
    if (value == size) {
        return;
    }
    size = value;
    RemoveAllChildren();
    geoContainer.reset();
    if (size > 0.0f) {
        Build();
        AddChild(geoContainer.get());
    }
}

void Icon::Build() {
    IconFactory& icons = IconFactory::Instance();
    GeoFactory& geo = GeoFactory::Instance();
    const Color32 c = Resolve(color);
    const Color32 background = Resolve(BackgroundColor());
    const int detail = DetailPartition();
    const float s = size;
    auto group = std::make_unique<FSpriteGroup>();
    // A sprite made by the factory goes into a new container; a node of none leaves the icon empty.
    auto put = [&group](auto node) {
        if (node) {
            group->Adopt(std::move(node));
        }
    };
    auto adoptGroup = [&group](std::unique_ptr<FSpriteGroup> made) {
        group = made ? std::move(made) : std::make_unique<FSpriteGroup>();
    };
    auto disc = [&] {
        auto d = std::make_unique<FInstancedGeoSprite>(geo.UnitCircleSmall(), detail, layer);
        d->SetColor(c);
        d->SetScale(0.5f * s);
        group->Adopt(std::move(d));
    };
    switch (type) {
    case Type::ARROW:
        put(icons.GetArrow(s, direction, c, detail, layer));
        break;
    case Type::ARROWHEAD:
        put(icons.GetArrowhead(s, flip, c, detail, layer));
        break;
    case Type::CAMERA:
        adoptGroup(icons.GetCamera(s, c, background));
        break;
    case Type::DISK:
        adoptGroup(icons.GetDisk(s, c, background));
        break;
    case Type::FRIENDS:
        put(icons.GetFriends(s, c));
        break;
    case Type::LEADERBOARD:
        put(icons.GetLeaderboard(s, c, background, partitionId, layer));
        break;
    case Type::MOVIE:
        put(icons.GetMovie(s, c));
        break;
    case Type::PADLOCK:
        put(icons.GetPadlockIcon(true, {0.0f, 0.08f}, s, c, partitionId, layer));
        break;
    case Type::STATISTICS:
        put(icons.GetStatistics(s, c));
        break;
    case Type::SHARE:
        put(icons.GetShare(s, c));
        break;
    case Type::AUDIO_ON:
        put(icons.GetAudioOn(s, c));
        break;
    case Type::AUDIO_OFF:
        adoptGroup(icons.GetAudioOff(s, c, background));
        break;
    case Type::DAY_MODE:
        put(icons.GetDayMode(s, c));
        break;
    case Type::NIGHT_MODE:
        put(icons.GetNightMode(s, c));
        break;
    case Type::ACHIEVEMENT:
        put(icons.GetAchievement(s, c, layer));
        break;
    case Type::GIF:
        if (auto play = icons.GetVCRIcon(VCRButtonType::PLAY, 0.65f * s, c, detail, 1)) {
            play->SetX(play->x() - 0.05f * s);
            group->Adopt(std::move(play));
        }
        break;
    case Type::STATION: {
        auto peep = std::make_unique<FInstancedGeoSprite>(geo.GetPeepGeo(stationType), detail, 1);
        peep->SetScale(0.05f * s);
        peep->SetColor(color.Resolve());
        group->Adopt(std::move(peep));
        break;
    }
    case Type::EMAIL:
        put(icons.GetEmail(s, c, layer));
        break;
    case Type::FACEBOOK:
        put(icons.GetFacebook(s, c, layer));
        break;
    case Type::TWITTER:
        put(icons.GetTwitter(s, c, layer));
        break;
    case Type::FORUM:
        put(icons.GetForum(s, c, layer));
        break;
    case Type::NEWSLETTER:
        break;
    case Type::TWC:
        put(icons.GetTWC(s, c, 1));
        break;
    case Type::MUTATE_STATION:
        put(geo.GetStationChange(s, c, layer));
        break;
    case Type::PASSENGER_LEVEL_1:
        adoptGroup(geo.GetPassengerLevel(s, c, layer, 0));
        break;
    case Type::PASSENGER_LEVEL_2:
        adoptGroup(geo.GetPassengerLevel(s, c, layer, 1));
        break;
    case Type::PASSENGER_LEVEL_3:
        adoptGroup(geo.GetPassengerLevel(s, c, layer, 3));
        break;
    case Type::DELETE_CROSS:
        disc();
        put(icons.GetCross(0.5f * s, UI::Constants::PERSISTENT_WHITE.GetColor(theme), detail, layer));
        break;
    case Type::FAQ:
        put(icons.GetFAQ(s, c));
        break;
    case Type::TRAIN_BUTTON:
    case Type::LINE_BUTTON:
        disc();
        put(icons.GetAssetIcon(type == Type::TRAIN_BUTTON ? AssetType::Locomotive : AssetType::Line, 0.5f * s,
                               UI::Constants::PERSISTENT_WHITE.GetColor(theme), c, detail, layer));
        break;
    case Type::TOGGLE_ON:
        put(icons.GetToggleOn(s, c, UI::Constants::WHITE.Resolve()));
        break;
    case Type::TOGGLE_OFF:
        put(icons.GetToggleOff(s, c, UI::Constants::WHITE.Resolve()));
        break;
    case Type::CIRCLE:
        disc();
        break;
    case Type::CROSS:
        put(icons.GetCross(s, c, detail, layer));
        break;
    case Type::TICK:
        put(icons.GetTick(s, c, detail, layer));
        break;
    case Type::ASSET:
        put(icons.GetAssetIcon(assetType, s, c, Resolve(secondaryColor), detail, layer));
        break;
    case Type::PASSENGER:
        if (auto person = geo.GetPassenger(1.1f * s, theme, detail, layer)) {
            person->SetX(person->x() + 0.25f * s);
            group->Adopt(std::move(person));
        }
        break;
    case Type::TEA:
        adoptGroup(icons.GetTea(1.3f * s, c, Resolve(secondaryColor), detail, layer));
        break;
    case Type::BAGUETTE:
        put(icons.GetBaguette(1.3f * s, c, detail, layer));
        break;
    case Type::HOT_DOG:
        put(icons.GetHotDog(1.3f * s, c, detail, layer));
        break;
    case Type::CLOCK: {
        const Color32 second = secondaryColor.Resolve();
        adoptGroup(icons.GetClockIcon(s, c, second, second, 1, layer));
        break;
    }
    case Type::CONTROLLER:
        put(icons.GetPlayGamesController(s, c, layer));
        break;
    case Type::UPLOAD:
        put(icons.GetUploadIcon(s, c, detail));
        break;
    case Type::DOWNLOAD:
        put(icons.GetDownloadIcon(s, c, detail));
        break;
    case Type::FOLDER:
        put(icons.GetFolderIcon(s, c, detail));
        break;
    case Type::STEAM:
        put(icons.GetSteam(s, c, detail));
        break;
    case Type::DELETE_RUBBISH_BIN:
        put(icons.GetDelete(0.5f * s, c, partitionId, layer));
        break;
    case Type::EDIT:
        put(icons.GetEdit(0.5f * s, c, partitionId, layer));
        break;
    case Type::HISTOGRAM:
        put(icons.GetHistogram(s, c));
        break;
    case Type::SURROUNDING_ENTRIES:
        put(icons.GetSurroundingEntries(s, c));
        break;
    case Type::GLOBE:
        adoptGroup(icons.GetGlobe(s, c, background));
        break;
    case Type::Count:
        break;
    }
    geoContainer = std::move(group);
    ApplyAlpha(*geoContainer);
}

void Icon::SetColor(const CircadianColor& value) {
    if (value == color) {
        return;
    }
    color = value;
    if (!geoContainer) {
        return;
    }
    const Color32 c = Resolve(color);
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
    Repaint(*geoContainer, Resolve(color));
}

void Icon::Repaint(FContainer& node, Color32 paint) {
    const int n = node.GetChildCount();
    int i = 0;
    for (FNode* child = node.firstChild(); child; child = child->next(), ++i) {
        Color32 p = paint;
        switch (type) {
        case Type::CAMERA:
            if (i == n - 2) {
                p = Resolve(BackgroundColor());
            }
            break;
        case Type::DISK:
        case Type::AUDIO_OFF:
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
            Repaint(*inner, paint);
        }
    }
}

void Icon::SetBackgroundAlpha(int value) {
    backgroundAlpha = value;
    if (geoContainer) {
        ApplyAlpha(*geoContainer);
    }
}

void Icon::ApplyAlpha(FContainer& node) {
    const bool firstOnly = type == Type::ASSET || type == Type::TEA || type == Type::CLOCK;
    for (FNode* child = node.firstChild(); child; child = child->next()) {
        if (IsSprite(child)) {
            child->SetAlpha(backgroundAlpha);
        } else if (auto* inner = dynamic_cast<FContainer*>(child)) {
            ApplyAlpha(*inner);
        }
        if (firstOnly) {
            break;
        }
    }
}

void Icon::HandleThemeChanged(const Theme* newTheme) {
    theme = newTheme;
    UpdateColor();
}
