/*
 * Turns taps in edit mode into changes to the city's stations and lines, with four menus as the
 * steps in between. An accepted tap closes what was open, moves the camera focus, stores its
 * target in stationPreview, currentStation or currentLink, and opens a menu through SetOpen. The
 * Choose and Press actions then work on that stored target, and those that finish the job end in
 * HandleTouchCanceled, which clears the selection and releases the camera. Update must run each
 * frame: it animates the denied marker, drops links and anchors that have left the city, and only
 * then moves the menus to their targets.
 */
#include "editing/StationEditor.h"

#include "base/BuildFlags.h"
#include "base/Constants.h"
#include "cityview/AppServices.h"
#include "cityview/BusterSprite.h"
#include "content/CityDefinition.h"
#include "engine/Easing.h"
#include "math/Direction.h"
#include "platform/Platform.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/common/IGameTips.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkStop.h"
#include "simulation/network/Track.h"
#include "simulation/network/Train.h"

#include <algorithm>
#include <cmath>

namespace {

// The denied marker: it grows in, stands for a second, and shrinks away.
constexpr float DeniedGrowTime = 0.4f;
constexpr float DeniedStandTime = 1.0f;
constexpr float DeniedShrinkTime = 0.4f;

// The value indexes `open`, which has one entry for each of the four Menu values. A new menu needs
// a larger array, and a place in the lists of HidePanels and Update.
constexpr int MenuIndex(StationEditor::Menu menu) {
    return static_cast<int>(menu);
}

// Whether a link is still one of the city's (found by address, never read through the pointer).
bool IsLiveLink(const City& city, const Link* link) {
    for (int i = 0; i < city.LineCount(); ++i) {
        const Line* line = city.GetLine(i);
        for (int k = 0; k < line->Count(); ++k) {
            if (line->GetItem(k) == link) {
                // A link still held by its line but in another state counts as gone, matching the
                // condition HandleLinkTouchBegan sets for opening the line menu.
                return link->State() == LinkState::ACTIVE;
            }
        }
    }
    return false;
}

} // namespace

StationEditor::StationEditor(Game& owner) : game(owner) {}

StationEditor::~StationEditor() = default;

// True while a menu is open, which is narrower than the game's edit mode being on.
bool StationEditor::IsEditing() const {
    return std::any_of(std::begin(open), std::end(open), [](bool b) { return b; });
}

// Keeps the line's selected flag in step with the link. The old link is read here to deselect its
// line, so it must still exist at the call: PressLineDelete calls this before Mothball, and Update
// clears the field directly for a link that is gone. Passing the same link again ends with its
// line selected.
void StationEditor::SetCurrentLink(Link* value) {
    if (currentLink && currentLink->GetLine()) {
        currentLink->GetLine()->SetIsSelected(false);
    }
    currentLink = value;
    if (currentLink && currentLink->GetLine()) {
        currentLink->GetLine()->SetIsSelected(true);
    }
}

int StationEditor::LineSlotCount() const {
    return game.GetCity().MaxLineCount();
}

int StationEditor::CurrentLineColor() const {
    const Line* line = currentLink ? currentLink->GetLine() : nullptr;
    return line ? line->ColorIndex() : -1;
}

// Rounds each axis to a multiple of GRID. With the default rounding mode, x = 75 is 1.5 steps and
// goes to 100, while x = 125 is 2.5 steps and also goes to 100.
Vector2 StationEditor::Snap(Vector2 p) {
    // Halves go to the even neighbour.
    return Vector2(std::nearbyint(p.x / GRID) * GRID, std::nearbyint(p.y / GRID) * GRID);
}

bool StationEditor::CanPlaceStationAt(Vector2 p) const {
    const City& city = game.GetCity();
    // Where the city forbids building in obstacles, the centre is tested and then eight points
    // around it, so a station can't stand with its centre clear but its rim in an obstacle. Cities
    // that allow it skip both tests but not the ones below.
    if (!city.Definition().AllowCreativeStationsInsideObstacles()) {
        if (city.IsPointInObstacle(p)) {
            return false;
        }
        for (int d = 0; d < 8; ++d) {
            const Vector2 around = p + Direction::ToVector(static_cast<CardinalDirection>(d)) * OBSTACLE_RADIUS;
            if (city.IsPointInObstacle(around)) {
                return false;
            }
        }
    }
    if (city.IsPointWithinDistanceToStation(p, Constants::SANDBOX_STATION_PROXIMITY_DISTANCE)) {
        return false;
    }
    const CityView& cityView = game.View();
    if (!cityView.GetPlayableArea(-1.0f).Contains(p) || cityView.GetClockArea(-1.0f).Contains(p)) {
        return false;
    }
    return city.HasSpaceForNewStation();
}

// Scales each axis by the square of its distance from the middle, capped at 1, so points near the
// middle are pulled in and far ones stay put. With an aspect ratio of 4/3, p.y = 384 gives fy =
// 0.5, a factor of 0.25 and a result of 96; from p.y = 768 on, the value is unchanged. Squaring
// makes negative coordinates behave the same way. On touch builds already zoomed past
// FOCUS_ZOOM_AMOUNT, the point is returned as it is.
Vector2 StationEditor::FocusPosition(Vector2 p) const {
    if (BuildFlags::IsTouch && game.GetZoom() > Constants::FOCUS_ZOOM_AMOUNT) {
        return p;
    }
    const IAppServices* app = AppServices::Installed();
    const float a = app ? app->AspectRatio() : AppServices::DefaultAspectRatio;
    const float fx = p.x / 2048.0f / (0.56f * a);
    const float fy = 1.5f * a * p.y / 1536.0f;
    return Vector2(p.x * std::min(1.0f, fx * fx), p.y * std::min(1.0f, fy * fy));
}

void StationEditor::Haptic() const {
    if (Platform::HasInstance()) {
        Platform::Instance().TriggerHapticEvent(HapticEventType::Default);
    }
}

// Prefers the point halfway along the track, which follows its bends. If the track gives no
// position there, it falls back to the mean of the two end stations, then to the start station
// alone, then to a default vector.
Vector2 StationEditor::LinkMidpoint(const Link& link) const {
    const TrackPosition half = link.GetTrackPosition(link.Length() / 2.0f);
    if (!half.IsNull()) {
        return half.Position();
    }
    const Station* a = link.Start().GetStation();
    const Station* b = link.End().GetStation();
    if (a && b) {
        return (a->Position() + b->Position()) / 2.0f;
    }
    return a ? a->Position() : Vector2();
}

Vector2 StationEditor::AnchorPosition() const {
    const CityView& cityView = game.View();
    if (anchorStation) {
        return cityView.CityToScreen(anchorStation->Position());
    }
    if (anchorLink) {
        return cityView.CityToScreen(LinkMidpoint(*anchorLink));
    }
    return Vector2();
}

// Every menu opens and closes through here, so the view hears of real changes only and repeated
// closing is harmless. The flag is written before the view is called, so a view that asks IsOpen
// from Show or Hide gets the new value. Without a view the flags still change.
void StationEditor::SetOpen(Menu menu, bool value, Vector2 at, float delay) {
    bool& state = open[MenuIndex(menu)];
    if (state == value) {
        return;
    }
    state = value;
    if (!menuView) {
        return;
    }
    if (value) {
        menuView->Show(menu, at, delay);
    } else {
        menuView->Hide(menu);
    }
}

// ---- Placing a station ----

bool StationEditor::HandleEmptyTap(Vector2 screenPosition) {
    // With a menu open or the camera focused, a tap on empty ground only dismisses what is there;
    // placing a station takes another tap.
    if (isZoomedIn || !game.IsEditModeActive() || IsEditing() || stationPreview) {
        HandleTouchCanceled();
        return false;
    }
    HidePanels();
    City& city = game.GetCity();
    const Vector2 cityPoint = game.View().ScreenToCity(screenPosition);
    const Vector2 snapped = Snap(cityPoint);
    if (!CanPlaceStationAt(snapped)) {
        // The marker goes where the finger was, not at the snapped point that was refused.
        FlashDenied(cityPoint);
        return false;
    }
    // The current hour is rounded up and one more is added: at hour 10.3 this gives 12, at exactly
    // 10 it gives 11.
    const int hour = static_cast<int>(std::ceil(city.Clock().GetAbsoluteHour(0.0f))) + 1;
    Station* placed = city.AddStation(StationType::CIRCLE, hour, snapped, true, -1, false);
    if (!placed) {
        FlashDenied(cityPoint);
        return false;
    }
    // The station is already in the city but provisional: until ChooseCreateShape takes it over,
    // HidePanels will remove it again.
    stationPreview = placed;
    currentStation = nullptr;
    SetCurrentLink(nullptr);
    SetOpen(Menu::Create, true, screenPosition, Constants::DOUBLE_TAP_DELAY / 2.0f);
    if (IGameTips* tips = game.Tips()) {
        tips->HandleSandboxAddStation();
    }
    game.SetFocusPoint(FocusPosition(snapped), BuildFlags::IsTouch);
    isZoomedIn = true;
    return true;
}

// Restarts the animation from zero, even if an earlier marker is still showing. Update does the
// growing and, at the end, the hiding.
void StationEditor::FlashDenied(Vector2 cityPoint) {
    deniedPosition = cityPoint;
    deniedTime = 0.0f;
    // Made at the first refusal: most games never show it.
    if (!deniedSprite) {
        City& city = game.GetCity();
        deniedSprite = std::make_unique<BusterSprite>(city.GetCityLayer(), city.Definition().GetTheme());
    }
    deniedSprite->SetPosition(cityPoint);
    deniedSprite->SetScale(0.0f);
    deniedSprite->SetAlpha(255);
}

// The phases meet at 0.4 and 1.4 seconds, and the marker ends at 1.8. At 0.9 seconds the scale is
// the full 2.5; at 1.6 seconds the shrink is half way, with t = 0.5. Negative time means at rest
// and gives 0.
float StationEditor::DeniedScale() const {
    if (deniedTime < 0.0f) {
        return 0.0f;
    }
    if (deniedTime < DeniedGrowTime) {
        return DeniedSpriteScale * Easing::ElasticOut(deniedTime / DeniedGrowTime);
    }
    const float shrinkStart = DeniedGrowTime + DeniedStandTime;
    if (deniedTime < shrinkStart) {
        return DeniedSpriteScale;
    }
    const float t = std::min(1.0f, (deniedTime - shrinkStart) / DeniedShrinkTime);
    return DeniedSpriteScale * (1.0f - Easing::BackIn(t));
}

void StationEditor::RemoveStationPreview() {
    if (stationPreview) {
        Station* preview = stationPreview;
        // Cleared before the removal, so code reached from RemoveStation finds no preview to
        // remove a second time.
        stationPreview = nullptr;
        preview->RemoveStation();
    }
}

void StationEditor::ChooseCreateShape(StationType type) {
    if (stationPreview) {
        stationPreview->ScheduleTypeChange(type, 0);
        stationPreview->ForceActive(true);
        // Handing the station from stationPreview to currentStation is what keeps it:
        // HandleTouchCanceled below reaches HidePanels, which removes a station still held as
        // preview. As currentStation it also becomes the anchor for the closing menu.
        currentStation = stationPreview;
        stationPreview = nullptr;
    }
    SetOpen(Menu::Create, false, Vector2(), 0.0f);
    HandleTouchCanceled();
    // The new station is cut out of the editing grid at once.
    game.RegenerateEditModeGridCircles();
    Haptic();
}

// ---- Editing a station ----

void StationEditor::HandleStationTouchBegan(Station& station, Vector2) {
    if (!station.CanBeConnected() || !game.IsEditModeActive()) {
        return;
    }
    if (IGameTips* tips = game.Tips()) {
        tips->HandleSandboxEditStation();
    }
    // A touch while something is focused closes it instead of switching to the touched station.
    if (isZoomedIn) {
        HandleTouchCanceled();
        return;
    }
    City& city = game.GetCity();
    SimulationAudioEvent event;
    event.type = AudioEventType::EditStation;
    event.dspTime = city.AudioDspTime();
    event.clockTime = city.Clock().Time();
    event.station = &station;
    city.ScheduleAudioEvent(event);
    if (IsOpen(Menu::Edit)) {
        return;
    }
    isZoomedIn = true;
    game.SetFocusPoint(FocusPosition(station.Position()), BuildFlags::IsTouch);
    // Must come before the selection is set, because HidePanels ends by clearing currentStation
    // and currentLink.
    HidePanels();
    currentStation = &station;
    SetCurrentLink(nullptr);
    // Suppression is tested first because PressSpawnRate leaves the boost flag set when it goes
    // from boosted to suppressed; such a station must show as 0, not 2.
    spawnRateState = station.AreSpawnsSuppressed() ? 0 : station.ArePeepSpawnsBoosted() ? 2 : 1;
    SetOpen(Menu::Edit, true, game.View().CityToScreen(station.Position()), 0.0f);
    if (menuView) {
        menuView->Refresh();
    }
}

// Adds peeps until the station holds `limit`. The loop also stops after `limit` tries, so it ends
// even if a call adds nobody.
void StationEditor::TopUp(Station& station, int limit) {
    for (int i = 0; i < limit && station.PeepCount() < limit; ++i) {
        station.AddRandomPeep(true);
    }
}

// Steps from normal to boosted to suppressed and back to normal.
void StationEditor::PressSpawnRate() {
    spawnRateState = (spawnRateState + 1) % 3;
    if (Station* station = currentStation) {
        switch (spawnRateState) {
        case 0:
            station->SetAreSpawnsSuppressed(true);
            break;
        case 1:
            station->SetAreSpawnsSuppressed(false);
            station->SetArePeepSpawnsBoosted(false);
            // Puts one peep in an empty station and does nothing to one that already has some.
            TopUp(*station, 1);
            break;
        default:
            station->SetAreSpawnsSuppressed(false);
            station->SetArePeepSpawnsBoosted(true);
            // Doubles the crowd, with a minimum of two: 3 peeps give a limit of 6, and an empty
            // station gets 2. The limit is worked out once, before any peep is added.
            TopUp(*station, std::max(2 * station->PeepCount(), 2));
            break;
        }
    }
    if (menuView) {
        menuView->Refresh();
    }
    Haptic();
}

void StationEditor::PressMutate() {
    if (IsOpen(Menu::Mutate) || !currentStation) {
        return;
    }
    // Edit folds away at the anchor while Mutate opens on the same station. currentStation stays
    // set, since ChooseMutateShape needs it.
    anchorStation = currentStation;
    anchorLink = nullptr;
    SetOpen(Menu::Edit, false, Vector2(), 0.0f);
    SetOpen(Menu::Mutate, true, game.View().CityToScreen(currentStation->Position()), 0.2f);
    if (menuView) {
        menuView->Refresh();
    }
    Haptic();
}

void StationEditor::ChooseMutateShape(StationType type) {
    // Picking the shape the station already has just closes the menu.
    if (currentStation && type != currentStation->Type()) {
        const int hour =
            game.IsPaused() ? 0 : static_cast<int>(std::ceil(game.GetCity().Clock().GetAbsoluteHour(0.0f)));
        currentStation->ScheduleTypeChange(type, hour);
        Haptic();
    }
    HandleTouchCanceled();
}

void StationEditor::PressDeleteStation() {
    Station* station = currentStation;
    if (station) {
        // The closing menus fold away where it stood, not at a station that is gone.
        anchorStation = nullptr;
        // Cleared before HandleTouchCanceled, or HidePanels would make the removed station the
        // anchor again.
        currentStation = nullptr;
        station->RemoveStation();
    }
    HandleTouchCanceled();
    Haptic();
}

// ---- Editing a line ----

void StationEditor::HandleLinkTouchBegan(Link& link) {
    if (IGameTips* tips = game.Tips()) {
        tips->HandleSandboxEditLine();
    }
    if (isZoomedIn || link.State() != LinkState::ACTIVE) {
        HandleTouchCanceled();
        return;
    }
    if (IsOpen(Menu::Line)) {
        return;
    }
    isZoomedIn = true;
    const Vector2 middle = LinkMidpoint(link);
    game.SetFocusPoint(FocusPosition(middle), BuildFlags::IsTouch);
    HidePanels();
    currentStation = nullptr;
    SetCurrentLink(&link);
    // Disarms both buttons, so a first press made on an earlier line can't count as the
    // confirmation for this one.
    lineDeleteState = 0;
    trainRemovalState = 0;
    SetOpen(Menu::Line, true, game.View().CityToScreen(middle), 0.0f);
    if (menuView) {
        menuView->Refresh();
    }
    if (Line* line = link.GetLine()) {
        line->ScheduleAudioEvent(LineChangeType::Edited, nullptr);
    }
}

void StationEditor::ChooseLineColor(int colorIndex) {
    Line* line = currentLink ? currentLink->GetLine() : nullptr;
    if (!line) {
        HandleTouchCanceled();
        return;
    }
    City& city = game.GetCity();
    Line* other = nullptr;
    // Looks for a line in use that already has the wanted colour; mothballed lines don't hold on
    // to theirs.
    for (int i = 0; i < city.LineCount(); ++i) {
        Line* candidate = city.GetLine(i);
        if (candidate->ColorIndex() == colorIndex && !candidate->IsMothballed()) {
            other = candidate;
            break;
        }
    }
    // Both are read before any change, since the swap gives them to the other line and the panel
    // needs the old slot.
    const int oldColor = line->ColorIndex();
    const int oldSlot = line->Index();
    if (other) {
        // The two lines trade places: if this line has colour and slot 1 and picks 3, the other
        // line takes 1 and this one takes 3. Both slots stay in use, so the asset panel is left
        // alone. Picking the line's own colour changes nothing here but still plays the sound and
        // highlights below.
        if (other != line) {
            other->SetColorIndex(oldColor);
            other->SetIndex(oldSlot);
            line->SetColorIndex(colorIndex);
            line->SetIndex(colorIndex);
            other->ScheduleAudioEvent(LineChangeType::StationAdded, nullptr);
        }
    } else {
        line->ScheduleAudioEvent(LineChangeType::Released, nullptr);
        line->SetColorIndex(colorIndex);
        line->SetIndex(colorIndex);
        // The colour was free, so the line leaves its old slot empty and the panel must close that
        // one and open the new one.
        if (IAssetPanel* panel = game.GetAssetPanel()) {
            panel->SetLineOpen(oldSlot, false);
            panel->SetLineOpen(colorIndex, true);
        }
    }
    line->ScheduleAudioEvent(LineChangeType::StationAdded, nullptr);
    for (int i = 0; i < line->Count(); ++i) {
        const Link* link = line->GetItem(i);
        for (const Station* s : {link->Start().GetStation(), link->End().GetStation()}) {
            if (s && s->CanBeConnected()) {
                const_cast<Station*>(s)->ShowHighlight(*line, false);
            }
        }
    }
    Haptic();
    HandleTouchCanceled();
}

// The first press arms the button and the second acts. Arming one of the two line buttons disarms
// the other, so only one can be waiting for confirmation. If Update has dropped the link in
// between, the second press only closes the menu.
void StationEditor::PressLineDelete() {
    Haptic();
    if (lineDeleteState == 0) {
        lineDeleteState = 1;
        trainRemovalState = 0;
        if (menuView) {
            menuView->Refresh();
        }
        return;
    }
    lineDeleteState = 0;
    if (Line* line = currentLink ? currentLink->GetLine() : nullptr) {
        // The line goes with the link the menu stands on.
        SetCurrentLink(nullptr);
        anchorLink = nullptr;
        line->Mothball();
    }
    HandleTouchCanceled();
}

void StationEditor::PressTrainRemoval() {
    Haptic();
    if (trainRemovalState == 0) {
        trainRemovalState = 1;
        lineDeleteState = 0;
        if (menuView) {
            menuView->Refresh();
        }
        return;
    }
    trainRemovalState = 0;
    if (Line* line = currentLink ? currentLink->GetLine() : nullptr) {
        for (int i = 0; i < line->TrainCount(); ++i) {
            line->GetTrain(i)->MothballTrain();
        }
    }
    HandleTouchCanceled();
}

// ---- Closing ----

void StationEditor::HandleTouchCanceled() {
    isZoomedIn = false;
    HidePanels();
    game.ResetFocusPoint();
}

void StationEditor::HidePanels() {
    // Remembers where the closing menus should fold, before the selection is cleared below. With
    // nothing selected the previous anchor is kept, so a repeated call doesn't disturb menus that
    // are still folding.
    if (currentStation) {
        anchorStation = currentStation;
        anchorLink = nullptr;
    } else if (stationPreview) {
        anchorStation = stationPreview;
        anchorLink = nullptr;
    } else if (currentLink) {
        anchorLink = currentLink;
        anchorStation = nullptr;
    }
    SetOpen(Menu::Mutate, false, Vector2(), 0.0f);
    SetOpen(Menu::Edit, false, Vector2(), 0.0f);
    SetOpen(Menu::Line, false, Vector2(), 0.0f);
    if (stationPreview) {
        // The preview is about to leave the city, so it can't stay behind as an anchor.
        if (anchorStation == stationPreview) {
            anchorStation = nullptr;
        }
        RemoveStationPreview();
    }
    SetOpen(Menu::Create, false, Vector2(), 0.0f);
    SetCurrentLink(nullptr);
    currentStation = nullptr;
}

void StationEditor::Update(float deltaTime) {
    if (deniedTime >= 0.0f && deniedSprite) {
        deniedTime += deltaTime;
        // Once the 1.8 seconds are over, the time goes negative first, so DeniedScale below
        // returns exactly 0.
        if (deniedTime >= DeniedGrowTime + DeniedStandTime + DeniedShrinkTime) {
            deniedTime = -1.0f;
            deniedSprite->SetAlpha(0);
        }
        deniedSprite->SetScale(DeniedScale());
    }
    // Anchors that left the city (a station removed, a line deleted) are forgotten.
    const City& city = game.GetCity();
    if (anchorStation && !city.HasTouchable(anchorStation)) {
        anchorStation = nullptr;
    }
    if (anchorLink && !IsLiveLink(city, anchorLink)) {
        anchorLink = nullptr;
    }
    if (currentLink && !IsLiveLink(city, currentLink)) {
        // Set directly because SetCurrentLink would read the old link, which may no longer exist.
        currentLink = nullptr;
    }
    if (!menuView) {
        return;
    }
    const CityView& cityView = game.View();
    if (stationPreview) {
        menuView->Place(Menu::Create, cityView.CityToScreen(stationPreview->Position()));
    }
    // Placed again each frame so that the open menus stay on their target while the view moves.
    if (currentStation) {
        const Vector2 at = cityView.CityToScreen(currentStation->Position());
        menuView->Place(Menu::Edit, at);
        menuView->Place(Menu::Mutate, at);
    } else if (currentLink) {
        menuView->Place(Menu::Line, cityView.CityToScreen(LinkMidpoint(*currentLink)));
    }
    if (HasAnchor()) {
        const Vector2 anchor = AnchorPosition();
        // Runs last, so for a closed menu the anchor overrides any position given above.
        for (Menu m : {Menu::Edit, Menu::Mutate, Menu::Create, Menu::Line}) {
            if (!IsOpen(m)) {
                menuView->Place(m, anchor);
            }
        }
    }
}
