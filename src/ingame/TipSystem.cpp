/*
 * Drives the tips of one game: moving finger gestures, bubbles anchored in the city, and text
 * banners with a queue behind them. Update runs once a frame and works down that list: banners
 * first, then a running gesture, which holds back all the rest, then the queue, the bubbles'
 * delays and the gesture timers. The handlers take in the player's actions: they end the matching
 * tip, switch its timer off with -1 and clear its flag in the Profile. Bubbles are made in Reset
 * and kept for reuse, so tips only borrow them. Remembered stations, lines and links let a
 * repeated gesture return to its target.
 */
#include "ingame/TipSystem.h"

#include "base/Debug.h"
#include "cityview/AppServices.h"
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "ingame/AssetPanel.h"
#include "ingame/AssetToolbar.h"
#include "ingame/HudScreen.h"
#include "ingame/TextMessage.h"
#include "ingame/TipGestures.h"
#include "math/Direction.h"
#include "math/LineSegment.h"
#include "math/PlaneGeometry.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineBuilder.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkError.h"
#include "simulation/network/LinkStop.h"
#include "simulation/network/Terminator.h"
#include "text/LocaleDatabase.h"
#include "ui/Label.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Without installed app services the scale is 1, so the layout code needs no null test of its own.
float AspectScale() {
    IAppServices* app = AppServices::Installed();
    return app ? app->AspectScale() : 1.0f;
}

LocalizedString Lookup(const StringKey& key) {
    return Label::Lookup(key);
}

} // namespace

std::unique_ptr<IGameTips> TipSystem::Create(Game& game) {
    return std::make_unique<TipSystem>(game);
}

// The game must already have its city: both the theme lookup here and Reset reach through
// game.GetCity(). A city without a theme leaves the sprite in its default colour.
TipSystem::TipSystem(Game& owner) : game(owner) {
    selectionSprite = GeoFactory::Instance().GetMouse();
    if (const Theme* theme = CityTheme()) {
        selectionSprite->SetColor(theme->SelectionColor());
    }
    Reset();
}

// The tips hold bare pointers to the bubbles, so they go before the bubbles are released. The
// ambiguous-station bubble is released by itself because ForEachCommonBubble does not visit it.
TipSystem::~TipSystem() {
    tip.reset();
    unconnectedStationTip.reset();
    ambiguousStationTip.reset();
    textTips.clear();
    fadingTextTips.clear();
    pendingTips.clear();
    ReleaseAnchoredMessages();
    if (ambiguousStationTextTip) {
        ambiguousStationTextTip->Release();
    }
}

City& TipSystem::GetCity() {
    return game.GetCity();
}

FContainer& TipSystem::MessageLayer() {
    return game.GetCity().GetCityLayer().MessageLayer();
}

Vector2 TipSystem::ScreenToCity(Vector2 screenPoint) {
    return game.GetCity().GetCityLayer().GlobalToLocal(screenPoint);
}

const Theme* TipSystem::CityTheme() const {
    return game.GetCity().Definition().GetTheme();
}

// Without the font no bubble is made at all, so the two halves of a pair are either both there or
// both null. The rest of the code relies on this when it tests only First and then uses Second.
std::unique_ptr<AnchoredMessage> TipSystem::MakeBubble(StringId id, CardinalDirection direction, bool hollow,
                                                       bool lineBreak, bool noAnchorMargin) const {
    if (FontDatabase::Helvetica28 == nullptr) {
        return nullptr; // a headless game draws no bubbles
    }
    return std::make_unique<AnchoredMessage>(StringKey(id), direction, AnchoredMessage::DefaultRadius, CityTheme(), 0,
                                             hollow, noAnchorMargin, lineBreak);
}

// Visits the bubbles that exist and skips the null ones. The ambiguous-station bubble is not in
// the list, so hiding, disabling or releasing everything through here leaves it as it is. A new
// bubble has to be added here to be hidden and released with the others.
template <typename F> void TipSystem::ForEachCommonBubble(F f) {
    for (AnchoredMessage* bubble :
         {buildLinkTextTips.First.get(), buildLinkTextTips.Second.get(), extendLineTextTips.First.get(),
          extendLineTextTips.Second.get(), middleEditTextTips.First.get(), middleEditTextTips.Second.get(),
          placeAssetTextTips.First.get(), placeAssetTextTips.Second.get(), unconnectedTextTip.get(),
          crossingAssetTextTip.get(), lineDeleteTextTip.get(), sandboxEditButtonTextTip.get()}) {
        if (bubble) {
            f(*bubble);
        }
    }
}

void TipSystem::HideAnchoredMessages(float duration) {
    ForEachCommonBubble([duration](AnchoredMessage& b) { b.Hide(duration); });
}

void TipSystem::DisableAnchoredMessages() {
    ForEachCommonBubble([](AnchoredMessage& b) { b.Disable(); });
}

void TipSystem::ReleaseAnchoredMessages() {
    ForEachCommonBubble([](AnchoredMessage& b) { b.Release(); });
}

// ---- Life ----

AssetPanel* TipSystem::GetAssetPanel() const {
    // Null when the game has no HUD or its HUD is of another class. Callers must test it before
    // they look for a toolbar.
    auto* hud = dynamic_cast<HudScreen*>(game.Hud());
    return hud ? &hud->GetAssetPanel() : nullptr;
}

// A horizontal toolbar gives NORTHEAST and a vertical one SOUTHEAST. With no toolbar the answer is
// NORTHEAST, so the bubbles can be made before a HUD exists.
CardinalDirection TipSystem::ToolbarSide() const {
    const AssetPanel* panel = GetAssetPanel();
    const AssetToolbar* toolbar = panel ? panel->GetToolbar(AssetToolbarContent::Asset) : nullptr;
    return !toolbar || toolbar->IsHorizontal() ? CardinalDirection::NORTHEAST : CardinalDirection::SOUTHEAST;
}

// A bubble gets its direction when it is made, so a toolbar that turns between horizontal and
// vertical means making its bubbles anew. Update calls this each frame. It ends at once while the
// side is unchanged, and puts the work off while a bubble is in use.
void TipSystem::MatchToolbarSide() {
    const CardinalDirection side = ToolbarSide();
    if (side == builtToolbarSide) {
        return;
    }
    if (tip) {
        return; // a running finger's later actions hold the bubbles: the next frame without one tries again
    }
    for (AnchoredMessage* bubble :
         {placeAssetTextTips.First.get(), placeAssetTextTips.Second.get(), crossingAssetTextTip.get(),
          ambiguousStationTextTip.get(), lineDeleteTextTip.get()}) {
        // Being in a container counts as showing even when the bubble is not visible, since
        // replacing it would destroy an object that is still in the scene.
        if (bubble && (bubble->IsVisible() || bubble->container() != nullptr)) {
            return; // one shows: the next frame tries again
        }
    }
    // The side is stored even when there are no bubbles to remake, so a headless game does not
    // come back here each frame.
    builtToolbarSide = side;
    if (placeAssetTextTips.First) {
        placeAssetTextTips = OwnedPair(MakeBubble(StringId::PLACE_ASSET_START_TIP, side, false),
                                       MakeBubble(StringId::PLACE_ASSET_END_TIP, side, true));
        crossingAssetTextTip = MakeBubble(StringId::CROSSING_TIP, side, false);
        ambiguousStationTextTip = MakeBubble(StringId::AMBIGUOUS_STATION_TIP, side, true, true);
        lineDeleteTextTip = MakeBubble(StringId::LINE_DELETE_TIP_MOBILE_ANDROID, side, false);
    }
}

// Brings bubbles, timers and running tips back to their starting state. The constructor and
// ResetTips both come through here. Which gestures start is read from the Profile, so flags must
// be changed before the call to have an effect.
void TipSystem::Reset() {
    ReleaseAnchoredMessages();
    const CardinalDirection toolbarSide = ToolbarSide();
    builtToolbarSide = toolbarSide;
    buildLinkTextTips = OwnedPair(MakeBubble(StringId::BUILD_LINE_START_TIP, CardinalDirection::SOUTHWEST, false),
                                  MakeBubble(StringId::BUILD_LINE_END_TIP, CardinalDirection::NORTHEAST, false));
    extendLineTextTips = OwnedPair(MakeBubble(StringId::EXTEND_LINE_TIP, CardinalDirection::SOUTHWEST, false),
                                   MakeBubble(StringId::EXTEND_LINE_STATION_TIP, CardinalDirection::NORTHEAST, false));
    placeAssetTextTips = OwnedPair(MakeBubble(StringId::PLACE_ASSET_START_TIP, toolbarSide, false),
                                   MakeBubble(StringId::PLACE_ASSET_END_TIP, toolbarSide, true));
    middleEditTextTips = OwnedPair(MakeBubble(StringId::MIDDLE_EDIT_LINK_TIP, CardinalDirection::SOUTHEAST, true),
                                   MakeBubble(StringId::MIDDLE_EDIT_STATION_TIP, CardinalDirection::NORTHWEST, false));
    unconnectedTextTip = MakeBubble(StringId::CONNECT_TIP, CardinalDirection::NORTHEAST, false);
    crossingAssetTextTip = MakeBubble(StringId::CROSSING_TIP, toolbarSide, false);
    // The release of the common bubbles above passes this one by, so it is released here before
    // its replacement is made.
    if (ambiguousStationTextTip) {
        ambiguousStationTextTip->Release();
    }
    ambiguousStationTextTip = MakeBubble(StringId::AMBIGUOUS_STATION_TIP, toolbarSide, true, true);
    lineDeleteTextTip = MakeBubble(StringId::LINE_DELETE_TIP_MOBILE_ANDROID, toolbarSide, false);
    sandboxEditButtonTextTip =
        MakeBubble(StringId::SANDBOX_EDIT_BUTTON_TIP, CardinalDirection::NORTHEAST, false, false, true);

    // All four gestures depend on this: in a game where tracks cannot be removed, none of their
    // timers starts.
    const bool canRemove = game.CanRemoveTracks();
    const Profile& profile = Profile::Instance();
    // Sets the timer outright and clears its repeat count, unlike Arm, which keeps a shorter
    // remaining time and the count. A value of -1 in both fields means off.
    auto start = [&](GestureTimer& timer, float value) {
        timer.remaining = value;
        timer.max = value;
        timer.repeats = 0;
    };
    // A player who has not drawn a line yet gets the normal wait. One who has still gets the
    // finger after the repeat time, but only outside the sandbox and while the city has no line.
    // In the remaining cases the gesture is off.
    if (profile.IsTipRequired(BuildLinkTip::Type) && canRemove) {
        start(buildLink, BUILD_LINK_TIME);
    } else if (canRemove && game.Mode() != GameMode::SANDBOX && game.GetCity().LineCount() == 0) {
        start(buildLink, BUILD_LINK_REPEAT_TIME);
    } else {
        start(buildLink, -1.0f);
    }
    start(extendLine, profile.IsTipRequired(ExtendLineTip::Type) && canRemove ? EXTEND_ROUTE_WAIT_TIME : -1.0f);
    start(placeAsset, profile.IsTipRequired("PlaceUpgradeTip") && canRemove ? PLACE_ASSET_WAIT_TIME : -1.0f);
    start(middleEdit, profile.IsTipRequired(MiddleEditTip::Type) && canRemove ? MIDDLE_EDIT_WAIT_TIME : -1.0f);
    // Exactly -1 is the mark for off. Several tests compare with == -1.0f, so another negative
    // value would not be taken as off there.
    unconnectedStationWaitTimeRemaining = -1.0f;
    crossingAssetTipDelayTimeRemaining = crossingAssetTipTimeRemaining = -1.0f;
    ambiguousStationTipDelayTimeRemaining = ambiguousStationTipTimeRemaining = -1.0f;
    lineDeleteTipDelayTimeRemaining = lineDeleteTipTimeRemaining = -1.0f;
    sandboxEditButtonTipDelayTimeRemaining = -1.0f;
    tip.reset();
    unconnectedStationTip.reset();
}

// Without a theme the finger keeps its last colour, while the bubbles are still told and get null.
void TipSystem::HandleThemeChanged() {
    const Theme* theme = CityTheme();
    if (theme) {
        selectionSprite->SetColor(theme->SelectionColor());
    }
    ForEachCommonBubble([theme](AnchoredMessage& b) { b.HandleThemeChanged(theme); });
}

// Only the remaining times are set to -1, so each gesture stays off until something arms it again.
// The running tip is released but not destroyed: Update drops it when the tip's own Update returns
// false.
void TipSystem::HandleGameOver() {
    buildLink.remaining = extendLine.remaining = middleEdit.remaining = placeAsset.remaining = -1.0f;
    if (tip) {
        tip->Release();
    }
    DisableAnchoredMessages();
}

// Released banners move to the fading list, which keeps them alive until their fade has taken them
// off the screen. The list of shown banners is empty at once, so AddTextTip can take a new banner
// in the same frame.
void TipSystem::HideTips() {
    if (tip) {
        tip->Release();
    }
    for (auto& shown : textTips) {
        shown->Release();
        fadingTextTips.push_back(std::move(shown));
    }
    textTips.clear();
}

void TipSystem::HideTouchTip() {
    if (tip) {
        tip->Release();
    }
    HideAnchoredMessages();
}

void TipSystem::ResetTips() {
    // The seen flags were cleared by the scenario already.
    Reset();
}

// ---- Timers ----

void TipSystem::Arm(GestureTimer& timer, float t) {
    // The new time becomes the period of later rounds, but a running countdown is only ever
    // shortened. With 3 seconds left, arming with 10 keeps the 3 and uses 10 from the next round
    // on, while arming with 2 cuts it to 2. A timer that is off starts at t. Arming with -1
    // switches a running timer off, since -1 is the smaller value.
    timer.max = t;
    timer.remaining = timer.remaining == -1.0f ? t : std::min(timer.remaining, t);
}

// A drawn line and the end of the game both disable the build bubbles, so restarting the gesture
// has to enable them again as well as set the timer.
void TipSystem::ResetBuildLinkTimer() {
    SetBuildLinkTimer(BUILD_LINK_TIME);
    ForEachCommonBubble([](AnchoredMessage&) {});
    if (buildLinkTextTips.First) {
        buildLinkTextTips.First->Enable();
        buildLinkTextTips.Second->Enable();
    }
}

// The extend pair was disabled by the last successful extension, and is enabled here along with
// the new wait.
void TipSystem::ResetExtendLineTimer() {
    SetExtendLineTimer(EXTEND_ROUTE_WAIT_TIME);
    if (extendLineTextTips.First) {
        extendLineTextTips.First->Enable();
        extendLineTextTips.Second->Enable();
    }
}

void TipSystem::ResetMiddleEditTimer() {
    SetMiddleEditTimer(MIDDLE_EDIT_WAIT_TIME);
    if (middleEditTextTips.First) {
        middleEditTextTips.First->Enable();
        middleEditTextTips.Second->Enable();
    }
}

// A negative time stops the wait in any case. Another value only starts it when it is not already
// running: with 4 seconds left a call with 10 changes nothing, so repeated calls cannot push the
// bubble further away.
void TipSystem::SetUnconnectedStationTip(float t) {
    if (t < 0.0f || unconnectedStationWaitTimeRemaining <= 0.0f) {
        unconnectedStationWaitTimeRemaining = t;
    }
}

// Starts the standard wait only when none is running. It never lengthens a running one; that is
// done in HandleLineEditEnded.
void TipSystem::ResetUnconnectedStationTip() {
    if (unconnectedStationWaitTimeRemaining <= 0.0f) {
        unconnectedStationWaitTimeRemaining = UNCONNECTED_STATION_WAIT_TIME;
    }
}

// Takes the caller's time, in contrast to RestartTipTimer, which uses this class's own waits and
// also enables the bubbles of the build, extend and middle-edit gestures.
void TipSystem::SetTipTimer(TipTimer timer, float seconds) {
    switch (timer) {
    case TipTimer::BuildLink:
        SetBuildLinkTimer(seconds);
        break;
    case TipTimer::ExtendLine:
        SetExtendLineTimer(seconds);
        break;
    case TipTimer::MiddleEdit:
        SetMiddleEditTimer(seconds);
        break;
    case TipTimer::PlaceAsset:
        SetPlaceAssetTimer(seconds);
        break;
    case TipTimer::UnconnectedStation:
        SetUnconnectedStationTip(seconds);
        break;
    }
}

void TipSystem::RestartTipTimer(TipTimer timer) {
    switch (timer) {
    case TipTimer::BuildLink:
        ResetBuildLinkTimer();
        break;
    case TipTimer::ExtendLine:
        ResetExtendLineTimer();
        break;
    case TipTimer::MiddleEdit:
        ResetMiddleEditTimer();
        break;
    case TipTimer::PlaceAsset:
        SetPlaceAssetTimer(PLACE_ASSET_WAIT_TIME);
        break;
    case TipTimer::UnconnectedStation:
        ResetUnconnectedStationTip();
        break;
    }
}

// Only starts the delay; UpdateAnchoredTips shows the bubble when it has run out. Lines and
// crossings are the two types with such a bubble, and another type throws std::invalid_argument.
void TipSystem::PulseAssetTip(AssetType type) {
    if (type == AssetType::Line) {
        lineDeleteTipDelayTimeRemaining = LINE_DELETE_DELAY_TIME;
    } else if (type == AssetType::Crossing) {
        crossingAssetTipDelayTimeRemaining = CROSSING_ASSET_DELAY_TIME;
    } else {
        throw std::invalid_argument("Asset Type " + EnumName(type) + " does not have a supported pulse tip!");
    }
}

// ---- Per frame ----

bool TipSystem::IsDragging() const {
    return IsLineDragging() || game.IsAssetBuilding();
}

bool TipSystem::IsLineDragging() const {
    return game.GetLineBuilder().IsBuilding();
}

// Counts vehicles only. Crossings or lines in stock do not keep the upgrade gesture going, because
// its finger drags a vehicle onto a line.
bool TipSystem::IsAvailableUpgrade() const {
    Veldra::AssetDatabase& assets = game.Assets();
    for (AssetType type : {AssetType::Locomotive, AssetType::Shinkansen, AssetType::Tram, AssetType::Carriage}) {
        if (assets.GetAvailableAssets(type) > 0) {
            return true;
        }
    }
    return false;
}

void TipSystem::ReleaseTouchTip() {
    if (tip) {
        tip->Release();
    }
}

// The old tip is taken out of its container before the assignment destroys it. Passing null is
// allowed and simply clears the current tip, which happens when a Create finds no target.
void TipSystem::SetTouchTip(std::unique_ptr<TouchTip> value) {
    if (tip && tip.get() != value.get()) {
        tip->RemoveFromContainer();
    }
    tip = std::move(value);
}

// The tip can go at once because it does not own the bubble: the bubble stays with this class and
// finishes its fade there.
void TipSystem::HideUnconnectedTip() {
    if (unconnectedStationTip) {
        unconnectedStationTip->Hide();
        unconnectedStationTip.reset();
    }
}

// While the transform is locked the banners lie in the city's message layer, placed by
// SetIsTransformLocked in that layer's own coordinates. Screen coordinates set here would move
// them away.
void TipSystem::PositionTextTips() {
    if (isTransformLocked) {
        return;
    }
    const float scale = AspectScale();
    for (auto& shown : textTips) {
        shown->SetPosition(0.0f, TextTipHeight * scale);
        shown->SetScale(scale);
    }
}

// The order matters: each early return holds back everything below it. A mode without text tips
// stops after the banners, a running gesture stops before the queue, and a finished game stops
// before anything new can start.
void TipSystem::Update(const TimeInterval& time, bool isOver) {
    // A paused game gives the bubble and gesture timers no time. Banners and the queue get the
    // whole TimeInterval instead, because some of them run on through a pause.
    const float dt = time.IsPaused() ? 0.0f : time.UnsyncedDelta();
    // This comes before the mode test, so banners that are up or fading still finish in a mode
    // that shows none.
    UpdateTextTips(time);
    if (!game.DoesModeShowTextTips()) {
        return;
    }
    MatchToolbarSide();
    if (!isTransformLocked) {
        // The bubbles at screen points (toolbar buttons) stay on them while the city moves.
        auto toCity = [this](Vector2 p) { return ScreenToCity(p); };
        for (AnchoredMessage* bubble : {placeAssetTextTips.First.get(), crossingAssetTextTip.get(),
                                        lineDeleteTextTip.get(), sandboxEditButtonTextTip.get()}) {
            if (bubble) {
                bubble->Update(toCity);
            }
        }
    }
    if (ambiguousStationTip) {
        ambiguousStationTip->Update(time);
    }
    if (tip) {
        if (tip->Update(time)) {
            return; // the animation runs: the queue, the bubbles and every timer wait
        }
        tip->RemoveFromContainer();
        tip.reset();
    }
    // A gesture that was still running has been updated above, so it can end properly after the
    // game is over.
    if (isOver) {
        return;
    }
    UpdatePendingTips(time);
    UpdateSandboxEditButtonTip(dt);
    // Sandbox and FAQ games stop here: they have banners, and the sandbox its edit-switch bubble,
    // but no other delayed bubbles and no finger.
    const bool showsAnchored = game.Mode() != GameMode::SANDBOX && game.Mode() != GameMode::FAQ;
    if (!showsAnchored) {
        return;
    }
    UpdateAnchoredTips(dt);
    UpdateGestureTips(dt);
}

void TipSystem::UpdateTextTips(const TimeInterval& time) {
    for (auto it = textTips.begin(); it != textTips.end();) {
        if (!(*it)->Update(time)) {
            (*it)->Release();
            // The move to the fading list empties the place for the next banner while this one is
            // still fading out.
            fadingTextTips.push_back(std::move(*it));
            it = textTips.erase(it);
        } else {
            ++it;
        }
    }
    // A released tip's fade takes it off its container; it is dropped then.
    std::erase_if(fadingTextTips, [](const std::unique_ptr<TextTip>& t) { return t->container() == nullptr; });
    // Done each frame, so a change of the aspect scale or the end of a transform lock reaches the
    // banners without a special call.
    PositionTextTips();
}

// Shows the waiting banners one by one. While one is up the timer is held at PendingTipDelay, so
// the countdown for the next begins when the current one has left.
void TipSystem::UpdatePendingTips(const TimeInterval& time) {
    if (!pendingTips.empty()) {
        if (!textTips.empty()) {
            pendingTipTimer = PendingTipDelay;
        } else {
            // The front tip decides whether a pause counts: a pause-independent one goes on
            // counting, while any other holds the queue still.
            const bool counts = !time.IsPaused() || pendingTips.front()->PauseIndependent();
            pendingTipTimer -= counts ? time.UnsyncedDelta() : 0.0f;
            if (pendingTipTimer <= 0.0f) {
                // The gap is only set while a tip waits behind a banner. A tip queued after the
                // last banner has gone finds the timer at zero and appears at the next update.
                pendingTipTimer = 0.0f;
                // AddTextTip refuses only in a mode without text tips or while a banner is up.
                // Update has tested the first and this branch the second.
                std::unique_ptr<TextTip> next = std::move(pendingTips.front());
                pendingTips.pop_front();
                if (!AddTextTip(std::move(next))) {
                    // It waits again at the front.
                }
            }
        }
    }
}

void TipSystem::UpdateSandboxEditButtonTip(float dt) {
    if (sandboxEditButtonTipDelayTimeRemaining > 0.0f && game.Mode() == GameMode::SANDBOX) {
        sandboxEditButtonTipDelayTimeRemaining -= dt;
        if (sandboxEditButtonTipDelayTimeRemaining <= 0.0f) {
            // Once: the delay stays off. Without a HUD (headless) the bubble has nowhere to point.
            sandboxEditButtonTipDelayTimeRemaining = -1.0f;
            if (sandboxEditButtonTextTip) {
                SandboxEditButtonTip::Create(*this, game, *sandboxEditButtonTextTip);
            }
        }
    }
}

// Each bubble here has two clocks, a delay before it shows and a time for which it shows. The
// else-if lets only one of the two run, the delay first. In a pause dt is 0 and both stand still.
void TipSystem::UpdateAnchoredTips(float dt) {
    // The crossing bubble points at the toolbar's crossing button: without a toolbar its delay runs out with
    // nothing to show.
    if (crossingAssetTipDelayTimeRemaining > 0.0f) {
        crossingAssetTipDelayTimeRemaining -= dt;
        if (crossingAssetTipDelayTimeRemaining < 0.0f && crossingAssetTextTip) {
            crossingAssetTipTimeRemaining = CROSSING_ASSET_TIP_TIME;
            AssetTextTip::Create(*this, AssetType::Crossing, game, *crossingAssetTextTip);
        }
    } else if (crossingAssetTipTimeRemaining > 0.0f) {
        crossingAssetTipTimeRemaining -= dt;
        if (crossingAssetTipTimeRemaining <= 0.0f && crossingAssetTextTip) {
            crossingAssetTextTip->Disable();
        }
    }
    if (ambiguousStationTipDelayTimeRemaining > 0.0f) {
        ambiguousStationTipDelayTimeRemaining -= dt;
        // The station is watched, so one that has gone in the meantime shows no bubble. The delay
        // stays at the small negative value it ended on instead of -1, so HandleLineEditEnded,
        // which looks for exactly -1, does not arm the bubble again before the next Reset.
        if (ambiguousStationTipDelayTimeRemaining < 0.0f && ambiguousStation && ambiguousStationTextTip) {
            ambiguousStationTipTimeRemaining = AMBIGUOUS_STATION_TIP_TIME;
            ambiguousStationTip =
                std::make_unique<AmbiguousStationTip>(*this, *ambiguousStation.get(), *ambiguousStationTextTip);
        }
    } else if (ambiguousStationTipTimeRemaining > 0.0f) {
        ambiguousStationTipTimeRemaining -= dt;
        if (ambiguousStationTipTimeRemaining <= 0.0f) {
            // The bubble outlives the tip, so it can fade after the tip has been dropped.
            if (ambiguousStationTip) {
                ambiguousStationTip->Hide();
                ambiguousStationTip.reset();
            }
            ambiguousStationTipTimeRemaining = -1.0f;
        }
    }

    // The line-delete hint waits while the line buttons are held up and no upgrade is to be placed.
    AssetPanel* panel = GetAssetPanel();
    // A line toolbar can only come from a panel, so the test of lineToolbar below also covers the
    // use of *panel.
    const AssetToolbar* lineToolbar = panel ? panel->GetToolbar(AssetToolbarContent::Line) : nullptr;
    if (lineDeleteTipDelayTimeRemaining > 0.0f) {
        if (lineToolbar && lineToolbar->IsForcedUp() && placeAsset.remaining == -1.0f) {
            // The delay counts only in frames that meet the condition and keeps its value in the
            // others. If no line button holds a line when it runs out, or the bubble cannot be
            // made, the hint is dropped until the next PulseAssetTip.
            lineDeleteTipDelayTimeRemaining -= dt;
            if (lineDeleteTipDelayTimeRemaining < 0.0f && lineDeleteTextTip &&
                AssetTextTip::FirstActiveLine(*panel, GetCity()) >= 0 &&
                AssetTextTip::Create(*this, AssetType::Line, game, *lineDeleteTextTip)) {
                lineDeleteTipTimeRemaining = LINE_DELETE_TIP_TIME;
            }
        }
    } else if (lineDeleteTipTimeRemaining > 0.0f) {
        lineDeleteTipTimeRemaining -= dt;
        if (lineDeleteTipTimeRemaining <= 0.0f && lineDeleteTextTip) {
            lineDeleteTextTip->Disable();
        }
    }
}

// A timer that fires is set back to its full period, so it goes on running and keeps blocking the
// ones after it. The extend gesture therefore gets its turn only when the build gesture has been
// switched off, normally by the player drawing a line, and middle-edit waits for extend in the
// same way.
void TipSystem::UpdateGestureTips(float dt) {
    // Gesture timers in priority order; only the first running one is served.
    if (UpdateBuildLinkTip(dt)) {
        return;
    }
    const bool dragging = IsDragging();
    const bool lineDragging = IsLineDragging();
    if (UpdateExtendLineTip(dt, dragging) || UpdateMiddleEditTip(dt, dragging)) {
        return;
    }
    // Connect a station.
    if (!unconnectedStationTip && unconnectedStationWaitTimeRemaining > 0.0f && !lineDragging &&
        !placeAsset.IsRunning() && !tip) {
        unconnectedStationWaitTimeRemaining -= dt;
        if (unconnectedStationWaitTimeRemaining <= 0.0f && unconnectedTextTip) {
            unconnectedStationTip = UnconnectedStationTip::Create(*this, GetCity(), *unconnectedTextTip);
            if (!unconnectedStationTip) {
                // With no unconnected station in the city the wait starts over. When a bubble was
                // made the time stays at or below zero, so no second one follows until the wait is
                // set again.
                unconnectedStationWaitTimeRemaining = UNCONNECTED_STATION_WAIT_TIME;
            }
        }
    }
    // Place an upgrade: the finger starts at the upgrade's toolbar button (none without a HUD).
    if (IsAvailableUpgrade() && placeAsset.IsRunning()) {
        if (dragging || unconnectedStationTip) {
            // A drag or an open station bubble does not stop the gesture, but keeps at least the
            // minimum delay on the clock, so the finger cannot appear the moment the player lets
            // go.
            placeAsset.remaining = std::max(placeAsset.remaining, MIN_INTERACTION_DELAY);
            return;
        }
        placeAsset.remaining -= dt;
        if (placeAsset.remaining <= 0.0f) {
            // Set before the attempt, so a tip that finds no fitting link is tried again only
            // after a whole period.
            placeAsset.remaining = placeAsset.max;
            BubblePair pair = PlaceAssetPair();
            // The first showing is the finger alone; the bubbles join from the second one on. The
            // link of the last showing is passed as a hint, so the repeat can point at the same
            // place.
            std::unique_ptr<PlaceUpgradeTip> made = PlaceUpgradeTip::Create(
                *this, game, placeAssetLink.get(), placeAsset.repeats >= 1 && pair.First ? &pair : nullptr);
            if (made) {
                placeAssetLink = made->End();
                ++placeAsset.repeats;
                SetTouchTip(std::move(made));
            }
        }
    }
}

// Returns true for as long as the gesture is armed, not only when it shows something; that is what
// keeps the later gestures waiting.
bool TipSystem::UpdateBuildLinkTip(float dt) {
    if (!buildLink.IsRunning()) {
        return false;
    }
    buildLink.remaining -= dt;
    if (buildLink.remaining > 0.0f) {
        return true;
    }
    buildLink.remaining = buildLink.max;
    ReleaseTouchTip();
    BubblePair pair = BuildPair();
    // The finger first goes without words and gets its bubbles after TUTORIAL_TEXT_TIP_REPEATS
    // showings. Only tips that were really made are counted, so rounds without a fitting pair of
    // stations do not bring the text closer.
    const bool withBubbles = buildLink.repeats >= TUTORIAL_TEXT_TIP_REPEATS && pair.First;
    std::unique_ptr<BuildLinkTip> made = BuildLinkTip::Create(*this, GetCity(), withBubbles ? &pair : nullptr);
    if (made) {
        ++buildLink.repeats;
    }
    SetTouchTip(std::move(made));
    HideUnconnectedTip();
    // Testing one pair is enough for both: the middle-edit bubbles are made under the same font
    // condition as the extend bubbles.
    if (extendLineTextTips.First) {
        extendLineTextTips.First->Hide(BubbleHideDuration);
        extendLineTextTips.Second->Hide(BubbleHideDuration);
        middleEditTextTips.First->Hide(BubbleHideDuration);
        middleEditTextTips.Second->Hide(BubbleHideDuration);
    }
    return true;
}

// Works like the build gesture, but a drag holds it back, and from the second showing on it
// remembers its bar and station so that later rounds and line edits can find them again.
bool TipSystem::UpdateExtendLineTip(float dt, bool dragging) {
    if (!extendLine.IsRunning()) {
        return false;
    }
    if (dragging) {
        extendLine.remaining = std::max(extendLine.remaining, MIN_INTERACTION_DELAY);
        return true;
    }
    extendLine.remaining -= dt;
    if (extendLine.remaining > 0.0f) {
        return true;
    }
    extendLine.remaining = extendLine.max;
    std::unique_ptr<ExtendLineTip> made;
    BubblePair pair = ExtendPair();
    if (extendLine.repeats == 0 || !pair.First) {
        made = ExtendLineTip::Create(*this, GetCity(), extendLineFromStation.get(), extendLineFromTerminatorDirection,
                                     extendLineFromTerminatorPlatform, extendLineToStation.get(), nullptr);
    } else {
        pair.First->Enable();
        pair.Second->Enable();
        made = ExtendLineTip::Create(*this, GetCity(), extendLineFromStation.get(), extendLineFromTerminatorDirection,
                                     extendLineFromTerminatorPlatform, extendLineToStation.get(), &pair);
        if (made) {
            // The bar is remembered by its station, direction and platform and not by pointer.
            // ExtendStartStillOnLine and HandleLineEditEnded compare these three to see whether
            // the bar is still where the bubble points.
            if (const LinkStop* stop = made->Start().AnchoredStop()) {
                extendLineFromStation = stop->GetStation();
                extendLineFromLine = made->Start().GetLine();
                extendLineFromTerminatorDirection = stop->Direction();
                extendLineFromTerminatorPlatform = stop->Platform();
            }
            extendLineToStation = &made->End();
        }
    }
    if (made) {
        ++extendLine.repeats;
    }
    SetTouchTip(std::move(made));
    HideUnconnectedTip();
    return true;
}

// A round without a suitable link leaves the repeat count and the remembered link as they were,
// and the next try comes after a full period.
bool TipSystem::UpdateMiddleEditTip(float dt, bool dragging) {
    if (!middleEdit.IsRunning()) {
        return false;
    }
    if (dragging) {
        middleEdit.remaining = std::max(middleEdit.remaining, MIN_INTERACTION_DELAY);
        return true;
    }
    middleEdit.remaining -= dt;
    if (middleEdit.remaining > 0.0f) {
        return true;
    }
    middleEdit.remaining = middleEdit.max;
    BubblePair pair = MiddleEditPair();
    std::unique_ptr<MiddleEditTip> made =
        MiddleEditTip::Create(*this, middleEdit.repeats >= 1 && pair.First ? &pair : nullptr);
    if (made) {
        ++middleEdit.repeats;
        // Kept for HandleLineEditBegan, which leaves the bubbles up when the player takes hold of
        // this very link.
        middleEditLink = &made->MiddleLink();
        SetTouchTip(std::move(made));
    }
    return true;
}

// ---- Text tips ----

bool TipSystem::AddTextTip(std::unique_ptr<TextTip> shown) {
    // One banner at a time. The tip was passed by value, so a refusal destroys it; a text that
    // must not be lost belongs in the queue.
    if (!game.DoesModeShowTextTips() || !textTips.empty()) {
        return false;
    }
    // The bubbles make way for the banner, so the player has one text to read.
    HideAnchoredMessages();
    shown->Show();
    // A locked banner moves with the city, another stays on the screen. With neither a HUD nor a
    // scene it is kept and timed but drawn nowhere.
    if (isTransformLocked) {
        MessageLayer().AddChild(shown.get());
    } else if (FContainer* panel = TextTipPanel()) {
        panel->AddChild(shown.get());
    }
    // The container was given the bare pointer first, since after this move the local variable is
    // null.
    textTips.push_back(std::move(shown));
    PositionTextTips();
    return true;
}

// Replaces whatever banner is up: HideTips empties the list, and without that AddTextTip would
// refuse the new text.
void TipSystem::AddGenericTip(const LocalizedString& text) {
    HideTips();
    AddTextTip(std::make_unique<TextTip>(TextTip::Kind{"GenericTip"}, text, CityTheme()));
}

// Moves the shown banners between the screen panel and the city's message layer without a visible
// jump. Banners that are already fading stay where they are.
void TipSystem::SetIsTransformLocked(bool value) {
    if (value == isTransformLocked) {
        return;
    }
    isTransformLocked = value;
    const float scale = AspectScale();
    for (auto& shown : textTips) {
        shown->RemoveFromContainer();
        if (value) {
            const City& city = game.GetCity();
            (void)city;
            MessageLayer().AddChild(shown.get());
            const FContainer& layer = MessageLayer();
            const float cityScale = layer.scale() != 0.0f ? layer.scale() : 1.0f;
            // Undoes the layer's offset and scale, so the banner keeps its place on the screen.
            // With the layer at (100, 50), a scale of 2 and a banner height of 80, the local point
            // is (-50, -25 + 40) = (-50, 15), which the layer draws at (100 - 100, 50 + 30) = (0,
            // 80), just where PositionTextTips puts an unlocked banner.
            shown->SetPosition(-layer.x() / cityScale, -layer.y() / cityScale + TextTipHeight * scale / cityScale);
            shown->SetScale(scale / cityScale);
        } else if (FContainer* panel = TextTipPanel()) {
            // Position and scale are not set here: PositionTextTips does so at the next update,
            // now that the lock is off.
            panel->AddChild(shown.get());
        }
    }
}

// A game without the HUD falls back to the overlay of the current scene. The result is null when
// there is no scene either.
FContainer* TipSystem::TextTipPanel() {
    if (auto* hud = dynamic_cast<HudScreen*>(game.Hud())) {
        return &hud->TipPanel();
    }
    Scene* scene = Scene::Current();
    return scene ? &scene->OverlayStage() : nullptr;
}

// Shows a banner now or not at all, and tells the caller which. A remembered type is shown once;
// others come each time they are offered, as long as no banner is in the way.
bool TipSystem::OfferTextTip(std::string_view type, bool remembered, StringKey text, bool pauseIndependent,
                             float delay) {
    if (remembered && !Profile::Instance().IsTipRequired(type)) {
        return false;
    }
    auto made = std::make_unique<TextTip>(TextTip::Kind{type, pauseIndependent, delay}, Lookup(text), CityTheme());
    if (!AddTextTip(std::move(made))) {
        return false;
    }
    // The flag is cleared only after the banner has really been taken, so a tip refused because
    // another was up gets its chance at the next occasion.
    if (remembered) {
        Profile::Instance().SetTipRequired(type, false);
    }
    return true;
}

// Neither the Profile nor the tips already waiting are looked at; callers decide whether the text
// is due. Of several tips queued at the front, the last one comes first.
void TipSystem::QueueTextTip(std::string_view type, StringKey text, bool front, bool pauseIndependent, float delay,
                             bool requiredWhenShown) {
    auto made = std::make_unique<TextTip>(TextTip::Kind{type, pauseIndependent, delay, requiredWhenShown}, Lookup(text),
                                          CityTheme());
    if (front) {
        pendingTips.push_front(std::move(made));
    } else {
        pendingTips.push_back(std::move(made));
    }
}

// Each kind of error has its own flag, so the player sees each explanation once. Errors of other
// kinds pass without a banner.
void TipSystem::HandleLinkErrorAdded(LinkError& error) {
    if (dynamic_cast<NoCrossing*>(&error)) {
        const bool tunnels = game.GetCity().Definition().CrossingStyle() == CrossingStyle::Tunnel;
        OfferTextTip("NoCrossingTip", true, tunnels ? StringId::TUNNELS_TIP : StringId::BRIDGES_TIP);
    } else if (dynamic_cast<DuplicateStation*>(&error)) {
        OfferTextTip("DuplicateStationTip", true, StringId::DUPLICATE_STATION_TIP);
    } else if (dynamic_cast<NoLine*>(&error)) {
        const City& city = game.GetCity();
        // Only lines with an index of 0 or more count as open. With 3 open in a city defined for
        // 7, the text says that more lines can come; with all 7 open it gives the plain message.
        int open = 0;
        for (int i = 0; i < city.LineCount(); ++i) {
            if (city.GetLine(i) && city.GetLine(i)->Index() >= 0) {
                ++open;
            }
        }
        const bool canOpenMore = open < city.Definition().LineCount();
        OfferTextTip("NoLineTip", true, canOpenMore ? StringId::LINES_MORE_TIP : StringId::LINES_TIP);
    }
}

void TipSystem::ShowExtremeTip() {
    OfferTextTip("ExtremeTip", true, StringId::TUTORIAL_EXTREME);
}

// The text follows the game's own limit of locomotives per line, with separate wordings for the
// sandbox. The four-train text serves when none of the cases below applies. It is not remembered,
// so each attempt over the limit can show it.
void TipSystem::HandleLineCapacityExceeded() {
    StringId text = StringId::TRAIN_COUNT_TIP_FOUR;
    const int max = game.MaxLocomotivesPerRoute();
    const bool sandbox = game.Mode() == GameMode::SANDBOX;
    if (max == 5) {
        text = StringId::TRAIN_COUNT_TIP_FIVE;
    } else if (max == 6) {
        text = sandbox ? StringId::TRAIN_COUNT_TIP_SIX_SANDBOX : StringId::TRAIN_COUNT_TIP_SIX;
    } else if (max == 8 && sandbox) {
        text = StringId::TRAIN_COUNT_TIP_EIGHT_SANDBOX;
    }
    OfferTextTip("LocomotiveLimitTip", false, text);
}

void TipSystem::HandleCustomLineCapacityExceeded(int) {
    OfferTextTip("CustomTrainLimitTip", false, StringId::UGC_EXTENSION_TRAIN_LIMIT);
}

void TipSystem::HandleLineCarriageCapacityExceeded() {
    OfferTextTip("CarriageLimitTip", false, StringId::CARRIAGE_COUNT);
}

void TipSystem::HandleCustomAssetNotAllowed(AssetType type) {
    StringId text = StringId::UGC_EXTENSION_ASSET_NOT_ALLOWED;
    switch (type) {
    case AssetType::Locomotive:
        text = StringId::UGC_EXTENSION_LOCOMOTIVE_NOT_ALLOWED;
        break;
    case AssetType::Shinkansen:
        text = StringId::UGC_EXTENSION_SHINKANSEN_NOT_ALLOWED;
        break;
    case AssetType::Tram:
        text = StringId::UGC_EXTENSION_TRAM_NOT_ALLOWED;
        break;
    case AssetType::Carriage:
        text = StringId::UGC_EXTENSION_CARRIAGE_NOT_ALLOWED;
        break;
    default:
        break;
    }
    OfferTextTip("AssetNotAllowedTip", false, text);
}

void TipSystem::HandleCrossingsNotAllowed() {
    const bool tunnels = game.GetCity().Definition().CrossingStyle() == CrossingStyle::Tunnel;
    OfferTextTip("NoCrossingsAllowedTip", false,
                 tunnels ? StringId::UGC_EXTENSION_TUNNEL_NOT_ALLOWED : StringId::UGC_EXTENSION_BRIDGE_NOT_ALLOWED);
}

void TipSystem::HandleAttemptMovePermanentLine() {
    OfferTextTip("PermanentLineTip", false, StringId::UGC_EXTENSION_PERMANENT_LINE);
}

void TipSystem::HandleAttemptEditPermanentLineTrains() {
    OfferTextTip("PermanentLineTrainsTip", false, StringId::UGC_EXTENSION_PERMANENT_LINE_NO_TRAINS);
}

// The flag is cleared when the tip is queued, not when it appears, so a second call cannot queue
// it twice.
void TipSystem::ShowSandboxTips() {
    if (Profile::Instance().IsTipRequired("SandboxTip")) {
        QueueTextTip("SandboxTip", StringId::TUTORIAL_SANDBOX, false, true);
        Profile::Instance().SetTipRequired("SandboxTip", false);
    }
}

// Two banners hang on one flag. Both go to the back of the queue, which keeps the first part ahead
// of the second.
void TipSystem::ShowEfficiencyTips() {
    if (Profile::Instance().IsTipRequired("EfficiencyTip")) {
        QueueTextTip("EfficiencyTip", StringId::TUTORIAL_EFFICIENCY_ONE, false);
        QueueTextTip("MilestoneTip", StringId::TUTORIAL_EFFICIENCY_TWO, false);
        Profile::Instance().SetTipRequired("EfficiencyTip", false);
    }
}

void TipSystem::ShowDailyChallengeTips() {
    if (Profile::Instance().IsTipRequired("DailyChallengeTip")) {
        QueueTextTip("DailyChallengeTip", StringId::TUTORIAL_DAILY_CHALLENGE_ONE, false);
        // The platform's leaderboards are not part of this build (their state is NotSupported): the score tip is
        // left out.
        Profile::Instance().SetTipRequired("DailyChallengeTip", false);
    }
}

void TipSystem::ShowDailyChallengeScoreTip() {
    // Queued only where the platform has leaderboards, which this build's has not; the flag is still marked.
    Profile::Instance().SetTipRequired("DailyChallengeScoreTip", false);
}

void TipSystem::ShowAchievementModeTips() {
    if (Profile::Instance().IsTipRequired("AchievementModeTip")) {
        QueueTextTip("AchievementModeTip", StringId::TUTORIAL_ACHIEVEMENT_MODE, false);
        Profile::Instance().SetTipRequired("AchievementModeTip", false);
    }
}

// Only arms the delay and leaves the flag alone. The flag is cleared when the switch is used, so
// the bubble can return in later games until then.
void TipSystem::ShowSandboxEditButtonTip() {
    if (Profile::Instance().IsTipRequired("SandboxEditButtonTip")) {
        sandboxEditButtonTipDelayTimeRemaining = SANDBOX_EDIT_BUTTON_DELAY_TIME;
    }
}

// The sandbox lessons form a chain: add a station, edit a station, edit a line. Each flag is
// cleared by doing the thing, not by reading about it, and the handler of one step queues the
// next.
void TipSystem::HandleSandboxEditButtonToggled() {
    sandboxEditButtonTipDelayTimeRemaining = -1.0f;
    if (sandboxEditButtonTextTip) {
        sandboxEditButtonTextTip->Hide(BubbleHideDuration);
    }
    Profile& profile = Profile::Instance();
    profile.SetTipRequired("SandboxEditButtonTip", false);
    // Picks up the chain where the player left it. When a station has been added but none edited,
    // nothing is queued here, because that lesson follows the next added station. The line lesson
    // also needs a line in the city.
    if (profile.IsTipRequired("SandboxAddStationTip")) {
        QueueTextTip("SandboxAddStationTip", StringId::SANDBOX_ADD_STATION_TIP, true, true, 2.0f, true);
    } else if (!profile.IsTipRequired("SandboxEditStationTip") && game.GetCity().LineCount() > 0 &&
               profile.IsTipRequired("SandboxEditLineTip")) {
        QueueTextTip("SandboxEditLineTip", StringId::SANDBOX_EDIT_LINE_TIP, true, true, 5.0f, true);
    }
}

// These texts make sense only in edit mode, so waiting ones are deleted and a shown one fades out.
// Their flags stay, so a lesson not yet learned can be queued again when edit mode comes back.
void TipSystem::HandleSandboxEditModeLeft() {
    auto isEditTip = [](const std::unique_ptr<TextTip>& t) {
        return t->Type() == "SandboxAddStationTip" || t->Type() == "SandboxEditStationTip" ||
               t->Type() == "SandboxEditLineTip";
    };
    std::erase_if(pendingTips, isEditTip);
    for (auto it = textTips.begin(); it != textTips.end();) {
        if (isEditTip(*it)) {
            (*it)->Release();
            fadingTextTips.push_back(std::move(*it));
            it = textTips.erase(it);
        } else {
            ++it;
        }
    }
}

// Looks at shown and waiting banners. One that is already fading no longer counts.
bool TipSystem::HasTextTip(std::string_view type) const {
    auto of = [type](const std::unique_ptr<TextTip>& t) { return t->Type() == type; };
    return std::any_of(textTips.begin(), textTips.end(), of) || std::any_of(pendingTips.begin(), pendingTips.end(), of);
}

void TipSystem::HandleSandboxAddStation() {
    Profile& profile = Profile::Instance();
    profile.SetTipRequired("SandboxAddStationTip", false);
    if (profile.IsTipRequired("SandboxEditStationTip")) {
        QueueTextTip("SandboxEditStationTip", StringId::SANDBOX_EDIT_STATION_TIP, true, true, 4.0f, true);
    }
}

// The line lesson follows only if the city has a line to edit; otherwise a later use of the edit
// switch queues it.
void TipSystem::HandleSandboxEditStation() {
    Profile& profile = Profile::Instance();
    profile.SetTipRequired("SandboxEditStationTip", false);
    if (game.GetCity().LineCount() > 0 && profile.IsTipRequired("SandboxEditLineTip")) {
        QueueTextTip("SandboxEditLineTip", StringId::SANDBOX_EDIT_LINE_TIP, true, true, 5.0f, true);
    }
}

void TipSystem::HandleSandboxEditLine() {
    Profile::Instance().SetTipRequired("SandboxEditLineTip", false);
}

// ---- The player's actions ----

void TipSystem::HandleLineAdded(Line& line) {
    if (tip) {
        tip->HandleLineAdded(line);
    }
    buildLink.remaining = -1.0f;
    if (buildLinkTextTips.First) {
        buildLinkTextTips.First->Disable();
        buildLinkTextTips.Second->Disable();
    }
    Profile::Instance().SetTipRequired(BuildLinkTip::Type, false);
    // With one locomotive left after the upgrade gesture has been shown, its bubbles go and its
    // link is forgotten, so the next showing chooses a target afresh.
    if (placeAsset.repeats >= 1 && game.Assets().GetAvailableAssets(AssetType::Locomotive) == 1) {
        if (placeAssetTextTips.First) {
            placeAssetTextTips.First->Hide(BubbleHideDuration);
            placeAssetTextTips.Second->Hide(BubbleHideDuration);
        }
        placeAssetLink = {};
    }
}

// An extension counts as learned whenever it happens. An edit in the middle of a line counts only
// while that gesture is armed, so an early one does not use up the tip.
void TipSystem::HandleLineExtended(Line& line, LinkModifyType kind) {
    if (kind == LinkModifyType::LINE_EXTEND) {
        if (tip) {
            tip->HandleLineExtended(line);
        }
        extendLine.remaining = -1.0f;
        if (extendLineTextTips.First) {
            extendLineTextTips.First->Disable();
            extendLineTextTips.Second->Disable();
        }
        // The hints go too: left in place, a gesture that is armed again would start from the old
        // bar and station.
        extendLineFromStation = {};
        extendLineFromLine = nullptr;
        extendLineToStation = {};
        Profile::Instance().SetTipRequired(ExtendLineTip::Type, false);
    } else if (kind == LinkModifyType::MIDDLE_LINE && middleEdit.remaining != -1.0f) {
        if (middleEditTextTips.First) {
            middleEditTextTips.First->Disable();
            middleEditTextTips.Second->Disable();
        }
        middleEdit.remaining = -1.0f;
        Profile::Instance().SetTipRequired(MiddleEditTip::Type, false);
    }
}

void TipSystem::HandleLinkStateChanged(Link& link, LinkState state) {
    if (tip) {
        tip->HandleLinkStateChanged(link, state);
    }
    // The link the upgrade bubbles point at is being taken out of service, so they are hidden and
    // the next round must find another link.
    if (state == LinkState::MOTHBALLED && &link == placeAssetLink.get()) {
        if (placeAssetTextTips.First) {
            placeAssetTextTips.First->Hide(BubbleHideDuration);
            placeAssetTextTips.Second->Hide(BubbleHideDuration);
        }
        placeAssetLink = {};
    }
}

void TipSystem::HandleAssetApplied(bool isNewAsset) {
    if (tip) {
        tip->HandleAssetApplied(isNewAsset);
    }
    // Applying something that is not new is passed on to the running tip but does not count as
    // learned, so the timer and the flag stay.
    if (isNewAsset) {
        placeAssetLink = {};
        SetPlaceAssetTimer(-1.0f);
        if (placeAssetTextTips.First) {
            placeAssetTextTips.First->Disable();
            placeAssetTextTips.Second->Disable();
        }
        Profile::Instance().SetTipRequired("PlaceUpgradeTip", false);
    }
}

// The remembered line is a bare pointer that may outlive its line. It is compared with the city's
// present lines by address and handed out only when it is among them, so a line that has gone
// gives null and is not touched.
Line* TipSystem::ExtendFromLine() const {
    const City& city = game.GetCity();
    for (int i = 0; extendLineFromLine && i < city.LineCount(); ++i) {
        if (city.GetLine(i) == extendLineFromLine) {
            return extendLineFromLine;
        }
    }
    return nullptr;
}

// Looks at both ends of the line. Station, direction and platform must all match, because a
// station can hold several bars. A bar without an anchored stop does not match.
bool TipSystem::ExtendStartStillOnLine(const Line& line) const {
    for (int e = 0; e < 2; ++e) {
        const Terminator* bar = line.GetTerminator(e);
        const LinkStop* stop = bar ? bar->AnchoredStop() : nullptr;
        if (stop && stop->GetStation() == extendLineFromStation.get() &&
            stop->Direction() == extendLineFromTerminatorDirection &&
            stop->Platform() == extendLineFromTerminatorPlatform) {
            return true;
        }
    }
    return false;
}

void TipSystem::HandleLineEditBegan(Link* link, LinkModifyType kind) {
    AnchoredMessage* first = middleEditTextTips.First.get();
    // The bubbles stay when the player grabs the very link they point at and the first one still
    // sits at its midpoint. The limit is on the squared distance, so 1e-4 means within 0.01 units.
    const bool sameMiddleEdit = kind == LinkModifyType::MIDDLE_LINE && link && link == middleEditLink.get() && first &&
                                (MiddleEditTip::GetLinkMidpoint(*link) - first->GetPosition()).SqrMagnitude() < 1e-4f;
    if (!sameMiddleEdit) {
        if (first) {
            first->Hide(AnchoredMessage::HideQuicklyDuration);
            middleEditTextTips.Second->Hide(AnchoredMessage::HideQuicklyDuration);
        }
        middleEditLink = link;
        if (dynamic_cast<MiddleEditTip*>(tip.get())) {
            tip->Release();
        }
    }
    if (Line* from = ExtendFromLine()) {
        // If the remembered bar is still in place, this edit is about something else, so the
        // bubbles go and the line is forgotten. Otherwise the player has pulled that bar away, and
        // the first bubble follows the loose link instead.
        if (ExtendStartStillOnLine(*from)) {
            if (extendLineTextTips.First) {
                extendLineTextTips.First->Disable();
                extendLineTextTips.Second->Disable();
            }
            extendLineFromLine = nullptr;
        } else if (extendLineTextTips.First) {
            Link* dangling = nullptr;
            if (link && link->GetLine()) {
                Line* edited = link->GetLine();
                // Takes the first link in the DANGLING state on the edited line. With none found,
                // the anchor is set to null.
                for (int i = 0; i < edited->Count() && !dangling; ++i) {
                    if (edited->GetItem(i)->State() == LinkState::DANGLING) {
                        dangling = edited->GetItem(i);
                    }
                }
            }
            extendLineTextTips.First->SetAnchor(dangling);
        }
    }
}

void TipSystem::HandleLineEditEnded(Line& line) {
    if (middleEditLink && middleEditLink.get()->State() == LinkState::MOTHBALLED) {
        // The link was pulled apart: its bubbles go (the link itself leaves the line with this edit).
        if (middleEditTextTips.First) {
            middleEditTextTips.First->Hide(AnchoredMessage::HideQuicklyDuration);
            middleEditTextTips.Second->Hide(AnchoredMessage::HideQuicklyDuration);
        }
        if (dynamic_cast<MiddleEditTip*>(tip.get())) {
            tip->Release();
        }
        middleEditLink = {};
    }
    // While this tip is still due, each finished edit looks for an ambiguous station on the line.
    // The newest one found is remembered, but the delay is armed only when neither of the two
    // clocks is in use.
    if (Profile::Instance().IsTipRequired(AmbiguousStationTip::Type)) {
        if (Station* found = game.GetCity().GetFirstAmbiguousStation(line)) {
            ambiguousStation = found;
            if (ambiguousStationTipDelayTimeRemaining == -1.0f && ambiguousStationTipTimeRemaining == -1.0f) {
                ambiguousStationTipDelayTimeRemaining = AMBIGUOUS_STATION_DELAY_TIME;
            }
        } else if (ambiguousStationTipDelayTimeRemaining > 0.0f && ambiguousStationTipTimeRemaining == -1.0f) {
            // The edit removed the ambiguity before the bubble appeared, so it is called off. A
            // bubble that already shows runs out its time.
            ambiguousStationTipDelayTimeRemaining = -1.0f;
            ambiguousStation = {};
        }
    }
    if (ExtendFromLine()) {
        Terminator* found = nullptr;
        // The reverse of HandleLineEditBegan: if a bar of the edited line is back at the
        // remembered station, direction and platform, the bubble returns to it from the loose
        // link. If not, and this is the remembered line, the bar has moved on and the bubbles have
        // nothing to point at.
        for (int e = 0; e < 2 && !found; ++e) {
            Terminator* bar = line.GetTerminator(e);
            const LinkStop* stop = bar ? bar->AnchoredStop() : nullptr;
            if (stop && stop->GetStation() == extendLineFromStation.get() &&
                stop->Direction() == extendLineFromTerminatorDirection &&
                stop->Platform() == extendLineFromTerminatorPlatform) {
                found = bar;
            }
        }
        if (found && extendLineTextTips.First) {
            extendLineTextTips.First->SetAnchor(found);
        } else if (&line == extendLineFromLine) {
            if (extendLineTextTips.First) {
                extendLineTextTips.First->Disable();
                extendLineTextTips.Second->Disable();
            }
            extendLineFromLine = nullptr;
        }
    }
    if (unconnectedStationTip) {
        Station* station = unconnectedStationTip->GetStation();
        // The bubble has done its work when its station has a line, and has no target when the
        // station is gone.
        if (!station || station->LineCount() > 0) {
            HideUnconnectedTip();
        }
    } else if (unconnectedStationWaitTimeRemaining > 0.0f) {
        // Each finished edit starts the wait over, so the bubble comes only after the player has
        // left the lines alone for the whole time.
        unconnectedStationWaitTimeRemaining = UNCONNECTED_STATION_WAIT_TIME;
    }
}

// ---- Bubble placement ----

Vector2 TipSystem::MessageEndPoint(Vector2 position, CardinalDirection direction, const AnchoredMessage& message) {
    // The bubble's length is in screen units and the position in city units, so the length is
    // divided by the zoom: 120 at a zoom of 2 reaches 60 units into the city. A zoom of zero or
    // less counts as 1, which keeps the division valid.
    const float zoom = game.View().Zoom() > 0.0f ? game.View().Zoom() : 1.0f;
    return position + Direction::ToVector(direction) * (message.VisibleLength() / zoom);
}

// Finds a direction in which the whole bubble lies inside the visible area, starting with the
// ideal one. NONE means that nothing fits, and TipPairIsValid rejects a pair that has it.
CardinalDirection TipSystem::OptimalDirection(Vector2 position, CardinalDirection ideal, CardinalDirection bad,
                                              const AnchoredMessage& message) {
    Rect area = game.GetSafeVisibleArea(-1.0f);
    const AssetPanel* panel = GetAssetPanel();
    if (const AssetToolbar* lines = panel ? panel->GetToolbar(AssetToolbarContent::Line) : nullptr;
        lines && lines->IsUp()) {
        // The raised line buttons take the bottom (or right) edge.
        const Vector2 difference = lines->PositionDifference();
        area = Rect::MinMax(area.xMin(), area.yMin() - difference.y, area.xMax() - difference.x, area.yMax());
    }
    // What is ruled out is the opposite of bad, not bad itself: with SOUTHWEST given, NORTHEAST is
    // never chosen.
    const CardinalDirection excluded = Direction::Opposite(bad);
    auto fits = [&](CardinalDirection d) {
        return d != CardinalDirection::NONE && d != excluded && area.Contains(MessageEndPoint(position, d, message));
    };
    if (ideal == CardinalDirection::NONE) {
        ideal = CardinalDirection::NORTHEAST;
    }
    CardinalDirection d = ideal;
    // Each step replaces the last candidate only if it did not fit. From NORTHEAST the order is
    // NORTHEAST, SOUTHWEST, the two directions of the other diagonal, EAST and then WEST. The last
    // one still has to pass the test in the return.
    if (!fits(d)) {
        d = Direction::Opposite(d);
    }
    if (!fits(d)) {
        d = Direction::Reflect(d, CardinalDirection::NORTH);
    }
    if (!fits(d)) {
        d = Direction::Opposite(d);
    }
    if (!fits(d)) {
        d = CardinalDirection::EAST;
    }
    if (!fits(d)) {
        d = CardinalDirection::WEST;
    }
    return fits(d) ? d : CardinalDirection::NONE;
}

// Tells whether two bubbles can show together without covering each other. Each is taken as the
// segment from its anchor to its far end.
bool TipSystem::TipPairIsValid(const AnchoredMessage& a, Vector2 positionA, CardinalDirection directionA,
                               const AnchoredMessage& b, Vector2 positionB, CardinalDirection directionB) {
    if (directionA == CardinalDirection::NONE || directionB == CardinalDirection::NONE) {
        return false;
    }
    const LineSegment sa(positionA, MessageEndPoint(positionA, directionA, a));
    const LineSegment sb(positionB, MessageEndPoint(positionB, directionB, b));
    // The segments must be further apart than both radii together. With radii of 10 and 12 a
    // distance of 22 still fails, since the bubbles would touch.
    return Geometry::GetDistance(sa, sb) > a.DesiredRadius() + b.DesiredRadius();
}
