/*
 * Builds the menu's city, lays its lines and button rows from tables of tagged stations, and flies
 * the camera over it, between screens and to or from a game. Start lays the lines once; after that
 * Update drives the frame: it applies the running flight to position, rotation and scale, then
 * advances audio and the city. A flight with a game joins a menu path and a game path into one,
 * hangs the game's layer inside the menu city and holds the game until CompleteTransition tells
 * the owner. Release ends it for good, and later calls to Update and Pulse do nothing.
 */
#include "menus/MenuCity.h"

#include "base/Debug.h"
#include "cityview/AppServices.h"
#include "cityview/CityLayer.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "framework/Corvane.h"
#include "math/Vector2Extensions.h"
#include "music/AudioEvent.h"
#include "music/AudioSystem.h"
#include "music/MenuPlayback.h"
#include "music/UIEventType.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/DeviceClass.h"
#include "simulation/Game.h"
#include "simulation/Scenario.h"
#include "simulation/Station.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/Train.h"
#include "ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

// Used as the step on both axes, so a row of buttons runs down a 45 degree diagonal: with 128, the
// next button lies 128 to the right and 128 down.
const DeviceVariable<float> MenuCity::CityButtonSpacing(128.0f, 156.0f);

namespace {

// 180 / pi: turns the radians of std::atan2 into the degrees the layer rotations use.
constexpr float Degrees = 57.29578f;
// Profile-city rows always have room for the edition's ten play-time profiles.
constexpr int ProfileButtonCount = 10;

using CD = CardinalDirection;

// One link of a menu line: how it leaves its start station, the station it goes to, how it arrives there.
struct LinkPlan {
    LinkStopConfiguration leave;
    const char* endTag;
    LinkStopConfiguration arrive;
};

// Chooses which list of button locations a line fills. A row other than None also adds one link to
// the line, out to a station past its last button.
enum class ButtonRow { None, City, UgcCity, Profiles };

// A train put on a line once it runs: at the start of the first link's first track, at a tenth of a link's last
// track, or where the line chooses.
struct TrainPlan {
    enum class Place { Default, FirstTrackStart, TenthOfLastTrack } place;
    LineDirection direction;
    // Counted from 0 on the finished line, button row link included: a plan of three links with a
    // row has a valid index 3.
    int linkIndex = 0; // of TenthOfLastTrack
};

struct LinePlan {
    // Without a role the line is still built and run, but GetLine can't find it, so a change of
    // game mode leaves its colour alone.
    std::optional<MenuLine> role;
    const char* startTag;
    std::vector<LinkPlan> links;
    ButtonRow row = ButtonRow::None;
    std::vector<TrainPlan> trains;
    bool secondToLastColour = false; // takes the theme's line count - 2, without animation
    float terminatorLengthScale = 1.0f;
};

constexpr LineDirection Forwards = LineDirection::FORWARDS;
constexpr LineDirection Backwards = LineDirection::BACKWARDS;
const TrainPlan DefaultBackwards{TrainPlan::Place::Default, Backwards};
const TrainPlan DefaultForwards{TrainPlan::Place::Default, Forwards};
// The city line's two trains: one from its very start, one a tenth into the last track of its fourth link (the
// one the button row adds).
const std::vector<TrainPlan> CityLineTrains{{TrainPlan::Place::FirstTrackStart, Forwards},
                                            {TrainPlan::Place::TenthOfLastTrack, Backwards, 3}};

// This layout has no UGCCITY line: on a phone GetLine gives null for that role and BuildLines
// leaves the UGC button locations unfilled.
std::vector<LinePlan> PhoneLines() {
    return {
        {MenuLine::CITY,
         "home.north",
         {{{CD::SOUTHEAST, 0}, "flair.circle", {CD::NORTH, -1}},
          {{CD::SOUTH, 1}, "home.east", {CD::NORTHWEST, -1}},
          {{CD::SOUTHEAST, 1}, "city.classic", {CD::NORTHWEST, 0}}},
         ButtonRow::City,
         CityLineTrains},
        {MenuLine::SECOND_MODE,
         "flair.far-north",
         {{{CD::SOUTH, 1}, "flair.north", {CD::NORTHWEST, -1}},
          {{CD::SOUTHEAST, 1}, "flair.circle", {CD::NORTH, 1}},
          {{CD::SOUTH, -1}, "flair.southeast", {CD::NORTHWEST, 0}}},
         ButtonRow::None,
         {DefaultBackwards, DefaultForwards}},
        {MenuLine::THIRD_MODE,
         "options.farwest",
         {{{CD::NORTHEAST, 0}, "options.west", {CD::WEST, 0}},
          {{CD::EAST, 0}, "options.circle", {CD::NORTHWEST, 0}},
          {{CD::SOUTH, 0}, "options.south", {CD::NORTHEAST, 0}}},
         ButtonRow::None,
         {DefaultBackwards}},
        {std::nullopt,
         "home.north",
         {{{CD::SOUTHWEST, 0}, "options.west", {CD::EAST, 1}}, {{CD::WEST, -1}, "options.farwest", {CD::NORTHEAST, 1}}},
         ButtonRow::None,
         {DefaultBackwards}},
        {std::nullopt,
         "flair.east",
         {{{CD::SOUTHWEST, 0}, "flair.circle", {CD::NORTH, 0}},
          {{CD::SOUTH, 0}, "home.east", {CD::NORTHWEST, 0}},
          {{CD::SOUTHEAST, 0}, "flair.terminus", {CD::WEST, 0}}},
         ButtonRow::None,
         {DefaultBackwards, DefaultForwards}},
        {std::nullopt,
         "flair.far-north",
         {{{CD::SOUTH, 0}, "flair.north", {CD::NORTHWEST, 0}},
          {{CD::SOUTHEAST, 0}, "city.profiles", {CD::NORTHWEST, 0}}},
         ButtonRow::Profiles,
         {DefaultBackwards},
         true},
        {MenuLine::MODE,
         "mode.onscreen",
         {{{CD::WEST, 0}, "mode.offscreen", {CD::EAST, 0}}},
         ButtonRow::None,
         {},
         false,
         0.7f},
    };
}

// Differs from the phone's in more than its paths: UGC cities get a line and a button row of their
// own, and the profiles line starts directly at flair.north.
std::vector<LinePlan> DesktopLines() {
    return {
        {MenuLine::CITY,
         "home.north",
         {{{CD::SOUTHEAST, 0}, "home.circle", {CD::NORTH, 0}},
          {{CD::SOUTH, 0}, "home.east", {CD::NORTHWEST, -1}},
          {{CD::SOUTHEAST, 1}, "city.classic", {CD::NORTHWEST, 0}}},
         ButtonRow::City,
         CityLineTrains},
        {MenuLine::SECOND_MODE,
         "flair.north",
         {{{CD::SOUTHEAST, 0}, "flair.circle", {CD::NORTH, 0}},
          {{CD::SOUTH, 0}, "home.east", {CD::NORTHWEST, 1}},
          {{CD::SOUTHEAST, -1}, "flair.southeast", {CD::NORTH, 0}},
          {{CD::WEST, 0}, "flair.south", {CD::NORTHEAST, 0}}},
         ButtonRow::None,
         {DefaultBackwards, DefaultForwards}},
        {MenuLine::THIRD_MODE,
         "options.farwest",
         {{{CD::NORTHEAST, 0}, "options.west", {CD::WEST, 0}},
          {{CD::EAST, 0}, "options.circle", {CD::NORTHWEST, 0}},
          {{CD::SOUTH, 0}, "options.south", {CD::NORTHEAST, 0}}},
         ButtonRow::None,
         {DefaultBackwards}},
        {std::nullopt,
         "home.north",
         {{{CD::SOUTH, 0}, "options.west", {CD::NORTHEAST, 0}},
          {{CD::WEST, -1}, "options.farwest", {CD::NORTHEAST, 1}}},
         ButtonRow::None,
         {DefaultBackwards}},
        {std::nullopt,
         "flair.east",
         {{{CD::SOUTHWEST, 0}, "flair.circle", {CD::NORTH, -1}},
          {{CD::SOUTH, 1}, "home.east", {CD::NORTHWEST, 0}},
          {{CD::SOUTHEAST, 0}, "flair.terminus", {CD::WEST, 0}}},
         ButtonRow::None,
         {DefaultBackwards, DefaultForwards}},
        {MenuLine::UGCCITY,
         "flair.terminus",
         {{{CD::SOUTHEAST, 0}, "city.ugc", {CD::NORTHWEST, 0}}},
         ButtonRow::UgcCity,
         {DefaultBackwards}},
        {std::nullopt,
         "flair.north",
         {{{CD::SOUTHEAST, -1}, "city.profiles", {CD::NORTHWEST, 0}}},
         ButtonRow::Profiles,
         {DefaultBackwards},
         true},
        {MenuLine::MODE, "mode.onscreen", {{{CD::WEST, 0}, "mode.offscreen", {CD::EAST, 0}}}, ButtonRow::None, {}},
    };
}

// Falls back to 1 when no application services are installed, so the flights' divisions by it
// leave the scale as it is.
float AspectScale() {
    const IAppServices* app = AppServices::Installed();
    return app ? app->AspectScale() : 1.0f;
}

// A definition passed in wins over the database's. The throw leaves the constructor before the
// screen locator is counted, so a failed menu city has nothing to undo there.
const CityDefinition& MenuDefinition(const CityDefinition* given) {
    if (given) {
        return *given;
    }
    if (const CityDefinition* menu = CityDatabase::Instance()["menu"]) {
        return *menu;
    }
    throw std::runtime_error("MenuCity: the city database has no menu city.");
}

} // namespace

MenuCity::MenuCity(IMenuCityOwner& menuOwner, AudioSystem& audioHub, const CityDefinition* definition)
    : owner(menuOwner), hub(audioHub) {
    city = std::make_unique<::City>(MenuDefinition(definition), nullptr, 0, false);
    // Goes in before StartAudio passes this city on as the music's menu, so the locator is in
    // place by the time the music has a menu to ask about.
    InstallScreenLocator(true);
    city->StartAudio(this, true);
    city->Start(false);
    if (const Theme* theme = city->Definition().GetTheme(); theme && Corvane::instance) {
        Corvane::instance->SetBackgroundColor(theme->BackgroundColor().Resolve().ToColor());
    }
    layer = std::make_unique<GameLayer>();
    city->GetCityLayer().SetContainer(layer.get());
}

// Covers an owner that didn't call Release itself; after an earlier call this one returns at once.
MenuCity::~MenuCity() {
    Release();
}

namespace {
// The menu cities alive, and the locator that was installed before the first of them.
int& LiveMenuCities() {
    static int count = 0;
    return count;
}
MenuScreenPan::ScreenLocator& LocatorBeforeMenus() {
    static MenuScreenPan::ScreenLocator previous;
    return previous;
}
} // namespace

// Counts the live menu cities so they can overlap, as when a new menu is built before the old one
// goes. The first installs the locator, a second raises the count to 2, the first to leave lowers
// it to 1 and changes nothing, and the last puts the earlier locator back. Calls must therefore
// come in pairs: one true from the constructor, one false from Release.
void MenuCity::InstallScreenLocator(bool install) {
    if (install) {
        if (LiveMenuCities()++ == 0) {
            // The city's music is started with its menu city as the menu: only a live menu city asks.
            LocatorBeforeMenus() = MenuScreenPan::InstallLocator(
                [](const void* menu, const std::string& screen) -> std::optional<MenuScreenPan::ScreenPlace> {
                    // The city comes in as the pointer, not as a capture, so one installed
                    // function serves several live menu cities. The cast needs that pointer to be
                    // a MenuCity.
                    return menu ? static_cast<const MenuCity*>(menu)->LocateScreen(screen) : std::nullopt;
                });
        }
    } else if (--LiveMenuCities() == 0) {
        MenuScreenPan::InstallLocator(std::move(LocatorBeforeMenus()));
        // A moved-from value has no promised state, so it is emptied explicitly before another
        // first menu city stores into it.
        LocatorBeforeMenus() = nullptr;
    }
}

// Answers the music's question of where a screen stands, with the name read as a MenuOption. Gives
// nothing for an unknown name, for None, or for a slot where the owner has no screen.
std::optional<MenuScreenPan::ScreenPlace> MenuCity::LocateScreen(const std::string& screenName) const {
    const std::optional<MenuOption> option = EnumParse<MenuOption>(screenName);
    if (!option || *option == MenuOption::None) {
        return std::nullopt;
    }
    const UI::Screen* screen = owner.ScreenAt(*option);
    if (!screen) {
        return std::nullopt;
    }
    return MenuScreenPan::ScreenPlace{screen->Position(), screen->Rotation(), screen->Scale()};
}

CityLayer& MenuCity::GetCityLayer() const {
    return city->GetCityLayer();
}

// ---- Lines ----

void MenuCity::Start() {
    // A second call would lay the lines twice, and after Release there is no running city to lay
    // them in.
    if (started || released) {
        return;
    }
    started = true;
    BuildLines();
    for (int i = 0; i < city->LineCount(); ++i) {
        const Line& line = *city->GetLine(i);
        for (int k = 0; k < line.TrainCount(); ++k) {
            const Train& train = *line.GetTrain(k);
            if (const Railcar* locomotive = train.GetLocomotive()) {
                // The trains were placed while the lines were built, so their departures are
                // announced here, at the hub's present time. A train without a locomotive has no
                // pan or gain to give and is passed over.
                hub.ScheduleEvent(AudioEvent::CreateRailcarEvent(hub.DspTime(), AudioEventType::TrainDeparts,
                                                                 locomotive, nullptr, false, train.Index(),
                                                                 locomotive->Pan(), locomotive->Gain()));
            }
        }
    }
    Profile::Instance().AddGameModeListener(*this);
    // Must follow BuildLines, which fills the roles that this looks up. The first colours are set
    // without animation; later mode changes animate.
    UpdateLineColors(Profile::Instance().GetGameMode(), false);
    city->GetCityLayer().SetIsTransformingStage(true);
}

// Turns the plans into running lines. The order within a plan matters: stations are looked up,
// links laid, the button row's link appended, the line started, and trains placed last, since
// their link index counts the row's link too.
void MenuCity::BuildLines() {
    // The edition is a mobile build with the phone's menu city; the desktop layout goes with its own city.
    const bool desktop = city->Definition().CacheId() == "menu-desktop";
    // Any cache id other than the desktop one gets the phone layout.
    const std::vector<LinePlan> plans = desktop ? DesktopLines() : PhoneLines();
    for (const LinePlan& plan : plans) {
        // Every station first: a line with a tag the content lacks is left out whole.
        Station* start = city->GetStationByTag(plan.startTag);
        // Runs parallel to plan.links: ends[i] is where link i arrives. It may hold nulls, but is
        // read only once the plan has proved complete.
        std::vector<Station*> ends;
        bool complete = start != nullptr;
        for (const LinkPlan& link : plan.links) {
            ends.push_back(city->GetStationByTag(link.endTag));
            complete = complete && ends.back();
        }
        if (!complete) {
            Veldra::Debug::LogWarning("MenuCity: the menu city lacks a station of the line from {0}; it is left out.",
                                      plan.startTag);
            continue;
        }
        Line* line = city->AddLine(start, -1, true, nullptr);
        // A line the city refuses is skipped like an incomplete one: its role stays unset and
        // GetLine gives null for it.
        if (!line) {
            continue;
        }
        // The new line already has a first link leaving the start station, so the first plan entry
        // just fills in its end. Later entries append a link after the previous one, whose end
        // station becomes their start.
        Link* link = line->FirstLink();
        for (std::size_t i = 0; i < plan.links.size(); ++i) {
            if (i > 0) {
                link = line->AppendLink(link, LineDirection::FORWARDS, true);
            }
            link->End().SetStation(ends[i]);
            link->Start().SetConfiguration(plan.links[i].leave);
            link->End().SetConfiguration(plan.links[i].arrive);
        }
        // Before the line starts, and after its own links are laid: the row hangs its link on
        // whatever is last. For the city line this makes the fourth link, index 3, that its second
        // train is placed on.
        switch (plan.row) {
        case ButtonRow::City:
            GenerateButtonLocations(cityButtonLocations, "firstCityButton", EnabledCityCount(), line);
            break;
        case ButtonRow::UgcCity:
            GenerateButtonLocations(ugcCityButtonLocations, "firstUgcCityButton", EnabledCityCount(), line);
            break;
        case ButtonRow::Profiles:
            GenerateButtonLocations(profileCityButtonLocations, "firstProfileCityButton", ProfileButtonCount, line);
            break;
        case ButtonRow::None:
            break;
        }
        if (plan.role) {
            namedLines[*plan.role] = line;
        }
        line->SetTerminatorLengthScale(plan.terminatorLengthScale);
        line->Start(LineDirection::FORWARDS, nullptr, true, true, false);
        for (const TrainPlan& train : plan.trains) {
            // Stays empty when the wanted link or track doesn't exist, which leaves the place to
            // the line, as with Default.
            std::optional<TrackPosition> place;
            if (train.place == TrainPlan::Place::FirstTrackStart) {
                if (Track* first = line->FirstLink() ? line->FirstLink()->FirstTrack() : nullptr) {
                    place = TrackPosition(first, 0.0f);
                }
            } else if (train.place == TrainPlan::Place::TenthOfLastTrack && train.linkIndex < line->Count()) {
                if (Track* last = line->GetItem(train.linkIndex)->LastTrack()) {
                    // On a track 300 long the train starts at 30.
                    place = TrackPosition(last, last->Length() * 0.1f);
                }
            }
            line->ApplyAsset(AssetType::Locomotive, place, train.direction, nullptr, false, false, false);
        }
        if (plan.secondToLastColour) {
            if (const Theme* theme = city->Definition().GetTheme()) {
                // With 7 lines in the theme this is index 5. The plans that ask for it have no
                // role, so UpdateLineColors doesn't overwrite it.
                line->SetColorIndex(theme->LineCount() - 2);
                line->UpdateColor(false);
            }
        }
    }
}

// Never below 1, so that a row has its first button and its ghost station stands a full step
// beyond it, even with every city disabled.
int MenuCity::EnabledCityCount() const {
    const auto& cities = CityDatabase::Instance().PlayableCities();
    const auto enabled =
        std::count_if(cities.begin(), cities.end(), [](const CityDefinition* c) { return !c->IsDisabled(); });
    return std::max(1, static_cast<int>(enabled));
}

// Fills the list and extends the line beneath it. From a first point (0, 0) with spacing 128 and
// count 3, the buttons lie at (0, 0), (128, -128) and (256, -256), and the ghost station at (384,
// -384), so the line runs on past the last button.
void MenuCity::GenerateButtonLocations(std::vector<Vector2>& locations, const char* firstPointName, int count,
                                       Line* line) {
    locations.clear();
    const std::optional<Vector2> firstPoint = city->Definition().GetPoint(firstPointName);
    if (!firstPoint) {
        Veldra::Debug::LogWarning("MenuCity: the menu city has no point {0}; its buttons start at the centre.",
                                  firstPointName);
    }
    const Vector2 first = firstPoint.value_or(Vector2());
    const float spacing = CityButtonSpacing;
    // Added outside the loop, so the list has one location even for a count of 0 or less.
    locations.push_back(first);
    for (int i = 1; i < count; ++i) {
        locations.push_back(first + Vector2(spacing * static_cast<float>(i), -spacing * static_cast<float>(i)));
    }
    const float past = spacing * static_cast<float>(count);
    Station* ghost = city->AddStation(StationType::CIRCLE, 0, first + Vector2(past, -past), false, -1, true);
    // The locations are already filled by now and stay usable; the line simply ends where its plan
    // did.
    if (!ghost || !line || line->Count() == 0) {
        return;
    }
    // Appended to the last link, so the plan's own links must all be laid before this. Leaving
    // southeast and arriving from the northwest keeps the track on the buttons' diagonal.
    Link* link = line->AppendLink(line->GetItem(line->Count() - 1), LineDirection::FORWARDS, true);
    link->End().SetStation(ghost);
    link->Start().SetConfiguration({CD::SOUTHEAST, 0});
    link->End().SetConfiguration({CD::NORTHWEST, 0});
}

// Null for a role the layout lacks or whose line was left out, so callers have to check.
Line* MenuCity::GetLine(MenuLine role) const {
    auto it = namedLines.find(role);
    return it == namedLines.end() ? nullptr : it->second;
}

Station* MenuCity::GetHostStation(MenuOption option) const {
    switch (option) {
    case MenuOption::City:
        return city->GetStationByTag("city.classic");
    case MenuOption::UgcCity:
        return city->GetStationByTag("city.ugc");
    case MenuOption::SelectProfile:
        // Not the profiles row's own station: flair.north is the stop just before city.profiles in
        // both layouts.
        return city->GetStationByTag("flair.north");
    default:
        return nullptr;
    }
}

void MenuCity::HandleGameModeChanged(GameMode mode) {
    // Animated, unlike the first colouring in Start, because the lines are already on show.
    UpdateLineColors(mode, true);
}

void MenuCity::HandleThemeChanged() {
    city->HandleThemeChanged();
}

// The mode's number serves directly as a colour index. The city line takes it, and the second and
// third mode lines share out what is left of 0 to 2 in rising order: mode 1 gives them 0 and 2,
// mode 0 gives them 1 and 2.
void MenuCity::UpdateLineColors(GameMode mode, bool tween) {
    const int value = static_cast<int>(mode);
    auto colour = [tween](Line* line, int index) {
        if (line) {
            line->SetColorIndex(index);
            line->UpdateColor(tween);
        }
    };
    colour(GetLine(MenuLine::CITY), value);
    // Follows the city line's index except in CLASSIC, where it has a fixed index of its own.
    colour(GetLine(MenuLine::UGCCITY), mode == GameMode::CLASSIC ? 5 : value);
    int others[2] = {0, 0};
    int found = 0;
    // Stopping at two keeps the writes inside the array when the mode lies outside 0 to 2; the
    // lines then get 0 and 1.
    for (int i = 0; i <= 2 && found < 2; ++i) {
        if (i != value) {
            others[found++] = i;
        }
    }
    colour(GetLine(MenuLine::SECOND_MODE), others[0]);
    colour(GetLine(MenuLine::THIRD_MODE), others[1]);
}

// ---- Camera ----

void MenuCity::SetPosition(Vector2 value) {
    // Compares squared lengths, so moves shorter than 0.00001 units are ignored. The stored
    // position isn't touched then, so a series of tiny steps still adds up and gets through.
    if ((value - position).SqrMagnitude() < 1e-10f) {
        return;
    }
    position = value;
    UpdateTransform();
}

// Read from the layer, which is the one place it is kept; position and scale have copies in this
// class.
float MenuCity::Rotation() const {
    return city->GetCityLayer().rotation();
}

void MenuCity::SetRotation(float value) {
    if (value == Rotation()) {
        return;
    }
    city->GetCityLayer().SetRotation(value);
    UpdateTransform();
}

void MenuCity::SetScale(float value) {
    if (value == scale) {
        return;
    }
    scale = value;
    // The layer must have the new scale before UpdateTransform, which reads it back to place the
    // city.
    city->GetCityLayer().SetScale(value);
    UpdateTransform();
}

// Moves the city the opposite way so that the camera's point lands on the container's origin. At
// position (100, 0), no rotation and scale 2, the layer goes to (-200, 0). Must run after a change
// of position, rotation or scale, since the offset depends on all three.
void MenuCity::UpdateTransform() {
    CityLayer& cityLayer = city->GetCityLayer();
    const Vector2 turned = Vector2Extensions::GetRotatedVector(position, -Rotation());
    cityLayer.SetPosition(-turned * cityLayer.scale());
    // A layer with no positive scale counts as showing nothing, which gives an empty rectangle.
    const float width = cityLayer.scaleX() > 0.0f ? cityLayer.Width() : 0.0f;
    const float height = cityLayer.scaleY() > 0.0f ? cityLayer.Height() : 0.0f;
    // Centred on the camera: position (100, 50) with a view of 400 by 200 starts at (-100, -50).
    city->SetVisibleRect(Rect(position.x - width / 2.0f, position.y - height / 2.0f, width, height));
}

// ---- Frame ----

void MenuCity::Update(const TimeInterval& time) {
    if (released) {
        return;
    }
    // The flight moves first, so the city's update below already works with this frame's camera
    // and visible rectangle.
    if (transition) {
        transition->Update(time);
        SetPosition(transition->Position());
        SetRotation(transition->Rotation());
        SetScale(transition->Scale());
        if (game) {
            game->View().SetFade(transition->Fade());
        }
        // A false result means the owner released this city from within its callback, so the rest
        // of the frame must not touch it.
        if (transition->IsComplete() && !CompleteTransition()) {
            return;
        }
    }
    // The pulse latency is real time; the time scale turns it into city time. A latency of 0.1 at
    // scale 2 asks for events 0.2 ahead.
    city->ScheduleAudioEvents(time.Scale().Scale() * hub.PulseLatency());
    city->Update(time);
    // Holds during a loading flight, the one case that sets the flag; in other flights the game is
    // carried along without being run from here.
    if (isUpdatingGame && game) {
        game->Update(time.UnsyncedDelta());
    }
}

// Without a game, or with one that is over, the owner hears that the flight is complete; a game
// still in play is handed over instead. The owner may release this city in either callback, but
// must not destroy it there, as the released flag is read afterwards.
bool MenuCity::CompleteTransition() {
    transition.reset();
    // The flight and the game are taken out of the members before the owner is called, so a
    // callback that starts a new flight or calls Release doesn't meet the finished one.
    std::unique_ptr<Game> flown = std::move(game);
    isUpdatingGame = false;
    if (!flown || flown->IsOver()) {
        owner.HandleTransitionCompleted();
    }
    if (flown) {
        // Released after the owner's callback, so the finished game still exists while the owner
        // reacts to the end of the flight.
        if (flown->IsOver()) {
            flown->Release();
            flown.reset();
        } else {
            owner.HandOverGame(std::move(flown));
        }
    }
    return !released;
}

void MenuCity::Pulse(const TimeInterval& time) {
    if (!released) {
        city->Pulse(time);
    }
}

void MenuCity::Release() {
    if (released) {
        return;
    }
    // Set first, so a call that comes back here during the teardown returns at once and the
    // locator count drops just once.
    released = true;
    InstallScreenLocator(false);
    transition.reset();
    // A game still in flight goes before the city, because its layer sits inside the city's.
    if (game) {
        game->Release();
        game.reset();
    }
    isUpdatingGame = false;
    city->Release();
    layer->Release(true);
}

// ---- Flights ----

void MenuCity::ScheduleTransitionSound(float duration) const {
    hub.ScheduleEvent(AudioEvent::CreateUIEvent(UIEventType::Transition, UIAudioProfile::None, &city->Clock(), duration,
                                                GameScreen::None, false));
}

// Flies between two places of the menu city, with no game involved. Returns false and changes
// nothing when the city has no path of that id, so the caller can move there at once. Otherwise it
// sets up the flight from the camera's present place, rotation and scale, which avoids a jump, and
// leaves the motion to Update.
bool MenuCity::StartTransition(const std::string& id, bool reverse, Vector2 targetPosition, float targetRotation,
                               float targetScale) {
    const TransitionDefinition* path = city->Definition().GetTransition(id);
    if (!path || !path->Path()) {
        return false;
    }
    // Replaces a flight already running. The two zeros are the fade's offset and duration, as
    // there is no game to fade.
    transition.emplace(*path->Path(), reverse, position, targetPosition, 0.0f, 0.0f, path->Duration(),
                       path->RotationDuration(), false);
    transition->SetRotationStart(Rotation());
    transition->SetRotationEnd(targetRotation);
    transition->SetScaleStart(scale);
    transition->SetScaleEnd(targetScale);
    ScheduleTransitionSound(transition->Duration());
    return true;
}

// Joins the menu's path and the game's into one by laying the menu's last segment and the game's
// first on top of each other. The game part is turned to fit, and that angle is returned with the
// path. The result has no path when either part is missing or has fewer than two points.
MenuCity::TransitionPath MenuCity::GenerateGameTransitionPath(const std::string& menuPathId, const FPath* cityPath,
                                                              const ::City& gameCity, bool doFixup) const {
    const TransitionDefinition* menuPath = city->Definition().GetTransition(menuPathId);
    // UGC cities borrow the ordinary city path when they have none of their own.
    if (!menuPath && menuPathId == "ugccity-game") {
        menuPath = city->Definition().GetTransition("city-game");
    }
    if (!menuPath || !menuPath->Path() || !cityPath) {
        return {};
    }
    const std::vector<Vector2>& menuPoints = menuPath->Path()->Points();
    if (menuPoints.size() < 2 || cityPath->Count() < 2) {
        return {};
    }

    // The game part, at the size the game city is shown at.
    const CityLayer& gameLayer = gameCity.GetCityLayer();
    // At a layer scale of 0.5 on a phone the factor is 0.75, so a path point (100, 0) becomes (75,
    // 0).
    const float k = gameLayer.scale() * (SimulationDevice::IsPhone() ? 1.5f : 1.2f);
    std::vector<Vector2> g;
    g.reserve(cityPath->Points().size());
    for (Vector2 point : cityPath->Points()) {
        g.push_back(point * k);
    }
    // Makes the path end at the point the game's camera looks at: a layer at (-200, 0) with scale
    // 2 looks at (100, 0). The last two points shift together, which keeps the direction of the
    // final segment. A zero scale would divide by zero, so it skips this.
    if (doFixup && gameLayer.scale() != 0.0f) {
        const Vector2 d = -gameLayer.GetPosition() / gameLayer.scale() - g.back();
        g[g.size() - 1] += d;
        g[g.size() - 2] += d;
    }

    // The menu part from where the camera is, all but its last point.
    FPath joined(false);
    // The authored path may begin elsewhere; shifting it by this puts its first point on the
    // camera.
    const Vector2 shift = position - menuPoints.front();
    for (std::size_t i = 0; i + 1 < menuPoints.size(); ++i) {
        joined.AddPoint(menuPoints[i] + shift);
    }
    const Vector2 u = menuPoints.back() - menuPoints[menuPoints.size() - 2];
    const Vector2 w = g[1] - g[0];
    // The shared segment takes the longer of the two lengths: a menu segment of 100 and a game
    // segment of 250 give 250, along the menu's direction.
    const float reach = std::max(u.Magnitude(), w.Magnitude());
    const float uLength = u.Magnitude();
    // When the menu's last two points coincide there is no direction to follow, and the junction
    // falls on the point before it.
    const Vector2 junction = joined.Points().back() + (uLength > 0.0f ? u * (reach / uLength) : Vector2());
    joined.AddPoint(junction);
    // Turns the game's first segment onto the menu's last: with the menu heading 0 degrees and the
    // game 90, the game part turns by -90.
    const float rotation = (std::atan2(u.y, u.x) - std::atan2(w.y, w.x)) * Degrees;
    // Starts at 2 because the shared segment already stands for g[0] and g[1], with g[1] at the
    // junction. The remaining points are placed relative to it.
    for (std::size_t i = 2; i < g.size(); ++i) {
        joined.AddPoint(junction + Vector2Extensions::GetRotatedVector(g[i] - g[1], rotation));
    }
    return {std::move(joined), rotation};
}

// Sets up the flight into a game. On false the caller still owns the game, since it is taken over
// only after a joined path exists; on true this city holds it until the flight completes or
// Release.
bool MenuCity::TransitionToGame(MenuOption fromOption, std::unique_ptr<Game>& startingGame) {
    if (!startingGame || released) {
        return false;
    }
    Game& g = *startingGame;
    ::City& gameCity = g.GetCity();
    const CityDefinition& gameDefinition = gameCity.Definition();
    const std::string optionId = MenuOptionId(fromOption);
    const std::string gameId = optionId + "-game";

    std::string menuPathId = gameId;
    bool isLoadingFlight = false;
    // A scenario can have a menu path of its own, and flown from the loading screen that makes it
    // a loading flight. The game's half is still looked up by the option's id, not the scenario's.
    if (const Scenario* scenario = g.GetScenario()) {
        const std::string scenarioId = optionId + "-" + scenario->Definition().Id();
        if (city->Definition().GetTransition(scenarioId)) {
            menuPathId = scenarioId;
            isLoadingFlight = fromOption == MenuOption::Loading;
        }
    }
    const TransitionDefinition* gamePath = gameDefinition.GetTransition(gameId);
    if (!gamePath) {
        gamePath = gameDefinition.GetTransition("menu-game");
    }
    if (!gamePath || !gamePath->Path()) {
        return false;
    }
    TransitionPath joined = GenerateGameTransitionPath(menuPathId, gamePath->Path().get(), gameCity, !isLoadingFlight);
    if (!joined.Path) {
        return false;
    }
    std::vector<Vector2> points = joined.Path->Points();
    IAppServices* app = AppServices::Installed();
    const float delta = app ? app->AspectRatioDelta() : 1.0f;
    // Stretches the path about its first point: at a delta of 0.8 a point 100 away moves to 125.
    // The points are written back because the flight reads the path, while the end is worked out
    // from the list.
    if (isLoadingFlight && delta < 1.0f && delta > 0.0f) {
        for (std::size_t i = 1; i < points.size(); ++i) {
            points[i] = points[0] + (points[i] - points[0]) / delta;
        }
        joined.Path->Clear();
        joined.Path->AddPoints(points);
    }

    CityLayer& gameLayer = gameCity.GetCityLayer();
    const float s = gameLayer.scale();
    Vector2 end = position + (points.back() - points.front());
    // Without a fade the end is pushed out by the mean of 1.2 / s and 1: a game scale of 0.6 gives
    // a factor of 1.5, a scale of 1 gives 1.1.
    if (!(gameDefinition.FadeDuration() > 0.0f) && s != 0.0f) {
        end = end * ((1.2f / s + 1.0f) / 2.0f);
    }
    transition.emplace(*joined.Path, false, position, end, gameDefinition.FadeOffset(), gameDefinition.FadeDuration(),
                       GameTransitionDuration, GameRotationDurationScale, g.Mode() == GameMode::SANDBOX);
    transition->SetRotationStart(Rotation());
    transition->SetRotationEnd(joined.CityRotation);
    transition->SetScaleStart(scale);
    transition->SetScaleEnd(isLoadingFlight ? scale : 1.0f / AspectScale());
    // The references to the game and its city stay valid, as moving the pointer doesn't move the
    // game.
    game = std::move(startingGame);

    gameCity.SetIsInTransition(true);
    // Inside the menu city's layer, the game moves with the flight and waits at the point where
    // the camera arrives. Its rotation is the opposite of the flight's final one, so the two
    // cancel out on arrival.
    gameLayer.SetContainer(&city->GetCityLayer().MenuLayer());
    gameLayer.SetPosition(end);
    gameLayer.SetRotation(-joined.CityRotation);
    if (isLoadingFlight) {
        // A loading flight keeps the menu's scale, so the game's root scale has to undo it: a menu
        // scale of 0.5 with aspect scale 1 gives 2.
        gameLayer.SetRootScale(1.0f / (scale * AspectScale()));
        gameCity.SetAreObstaclesVisible(false);
        CityLayer& menuLayer = city->GetCityLayer();
        // Hides these layers one by one, not the whole city layer, which would take the game
        // inside it out of sight as well.
        for (FContainer* hidden : {&menuLayer.TrainLayer(), &menuLayer.LineLayer(), &menuLayer.TerminatorLayer(),
                                   &menuLayer.StationLayer(), &menuLayer.DynamicStationLayer()}) {
            hidden->SetIsVisible(false);
        }
        // Has to be set before the transition sound is scheduled, because the sound is given the
        // flight's duration.
        transition->SetDuration(LoadingTransitionDuration);
        isUpdatingGame = true;
    }
    if (gameDefinition.FadeDuration() > 0.0f) {
        // Update sets the fade from its next frame on; until then the game would show at whatever
        // fade it had.
        game->View().SetFade(0.0f);
    }
    if (const Theme* theme = gameDefinition.GetTheme()) {
        owner.HandleShownThemeChanged(*theme);
    }
    ScheduleTransitionSound(transition->Duration());
    city->FadeOutAudio();
    return true;
}

// Flies back from a game to the menu. The camera must already stand at its destination, because
// the present position, rotation and scale are taken as the flight's end. As in TransitionToGame,
// a false result leaves the game with the caller.
bool MenuCity::StartTransition(const std::string& id, std::unique_ptr<Game>& leftGame) {
    if (!leftGame || released) {
        return false;
    }
    Game& g = *leftGame;
    ::City& gameCity = g.GetCity();
    const CityDefinition& gameDefinition = gameCity.Definition();
    const TransitionDefinition* gamePath = nullptr;
    // A paused game needs its own path and has no fallback; otherwise the way back may be the way
    // in, flown in reverse.
    if (g.Screen() == GameScreen::Pause) {
        gamePath = gameDefinition.GetTransition("menu-pause");
    } else {
        gamePath = gameDefinition.GetTransition("game-menu");
        if (!gamePath) {
            gamePath = gameDefinition.GetTransition("menu-game");
        }
    }
    if (!gamePath || !gamePath->Path()) {
        return false;
    }
    TransitionPath joined = GenerateGameTransitionPath(id, gamePath->Path().get(), gameCity, true);
    if (!joined.Path) {
        return false;
    }
    const std::vector<Vector2>& points = joined.Path->Points();
    // The path is built outwards from the menu, so its net displacement gives the place where the
    // game is put and the flight begins.
    const Vector2 start = position + (points.back() - points.front());

    CityLayer& gameLayer = gameCity.GetCityLayer();
    float s = gameLayer.scale();
    // Passes a scale below 1 from the game's layer to the camera: at 0.5 the layer goes to 1 and
    // the camera starts from 0.5. From 1 up the layer keeps its scale and the camera starts from
    // 1. This must follow the joining of the path, which reads the layer's own scale.
    if (s < 1.0f) {
        gameLayer.SetRootScale(1.0f);
    } else {
        s = 1.0f;
    }
    // Read before the layer's rotation is overwritten below; the flight's start needs the old
    // value.
    const float gameRotation = gameLayer.rotation();
    game = std::move(leftGame);
    gameCity.SetIsInTransition(true);
    gameLayer.SetContainer(&city->GetCityLayer().MenuLayer());
    gameLayer.SetPosition(start);
    gameLayer.SetRotation(-gameRotation - joined.CityRotation);

    // The path runs from menu to game, hence the reverse flag, while start and position are given
    // in the order they are flown.
    transition.emplace(*joined.Path, true, start, position, gameDefinition.FadeOffset(), gameDefinition.FadeDuration(),
                       GameTransitionDuration, GameRotationDurationScale, false);
    transition->SetRotationStart(-gameRotation);
    transition->SetRotationEnd(Rotation());
    transition->SetScaleStart(s / AspectScale());
    transition->SetScaleEnd(scale);
    ScheduleTransitionSound(transition->Duration());
    return true;
}
