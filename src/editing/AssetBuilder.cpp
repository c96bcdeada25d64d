/*
 * Drags one upgrade, new from the toolbar or a railcar already running, to a line or station.
 * NewAsset starts the drag and makes the icon; touch moves only store a screen point, which
 * LateUpdate turns into a city position, a snapped track position and a heading. The touch-over
 * and touch-out handlers set and clear the target on the asset. A drop goes through ApplyAsset and
 * a cancelled touch through ReleaseAsset. A filled asset means a drag is in progress, and a
 * non-null existingAsset means it began with a running railcar.
 */
#include "editing/AssetBuilder.h"

#include "base/Debug.h"
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "engine/TweenManager.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/KQMath.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "platform/Platform.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/DeviceClass.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/common/IGameTips.h"
#include "simulation/common/ITouchable.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineBuilder.h"
#include "simulation/network/Link.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/TrackCursor.h"
#include "simulation/network/Train.h"

#include <algorithm>
#include <cmath>

namespace {

// 180 divided by pi.
constexpr float RadiansToDegrees = 57.29578f;
constexpr float ScaleInDuration = 0.65f;
constexpr float IconColorDuration = 0.25f;
constexpr float TabletIconScale = 2.5f;
constexpr float PhoneIconScale = 4.0f;

} // namespace

AssetBuilder::AssetBuilder(Game& owner) : game(owner) {
    iconContainer.SetAlpha(ASSET_ICON_ALPHA);
    HandleGameCityChanged();
}

AssetBuilder::~AssetBuilder() {
    // The tween callbacks hold raw pointers to the container and the sprite, so they must be
    // stopped before either is destroyed.
    TweenManager::Instance().StopTweensOf(&iconContainer);
    if (icon) {
        TweenManager::Instance().StopTweensOf(icon.get());
    }
    iconContainer.RemoveAllChildren();
    iconContainer.RemoveFromContainer();
}

void AssetBuilder::HandleGameCityChanged() {
    // The icon container hangs in a layer of the current city, so it leaves the old layer before
    // joining the new one. The constructor uses this same path for the first city.
    iconContainer.RemoveFromContainer();
    iconParent = &game.GetCity().GetCityLayer().AssetLayer();
    iconParent->AddChild(&iconContainer);
}

// With no drag in progress nothing narrows the choice, so all touchables are reported.
int AssetBuilder::TouchableType() const {
    return asset ? asset->TouchableType() : Asset::TouchableAll;
}

bool AssetBuilder::FavourSelectedLine() const {
    return TouchableType() != Asset::TouchableRoute;
}

Color32 AssetBuilder::IdleIconColor() const {
    return UI::Constants::DARK_GREY.GetColor(game.GetCity().Definition().GetTheme());
}

// Stamps the event with both the audio time and the city's clock. It reads existingAsset, so
// callers must schedule before they clear that field; for a toolbar drag the railcar is null.
void AssetBuilder::ScheduleAssetEvent(AudioEventType eventType, const Line* line) const {
    City& city = game.GetCity();
    SimulationAudioEvent event;
    event.type = eventType;
    event.dspTime = city.AudioDspTime();
    event.clockTime = city.Clock().Time();
    event.clock = &city.Clock();
    event.line = line;
    event.railcar = existingAsset;
    city.ScheduleAudioEvent(event);
}

void AssetBuilder::SetReserved(AssetType type, bool reserved) {
    // The game may have no asset panel, and then there is no button to mark.
    if (IAssetPanel* panel = game.GetAssetPanel()) {
        panel->SetAssetReserved(type, reserved);
    }
}

// ---- Starting ----

bool AssetBuilder::NewAsset(AssetType type, int capacity, Vector2 touchPosition, Railcar* railcar) {
    Veldra::Debug::Log("AssetBuilder: NewAsset({0}, {1}, ({2}, {3}), {4})", type, capacity, touchPosition.x,
                       touchPosition.y, railcar != nullptr);
    // These three refusals come before ReleaseAsset, so a refused start leaves a drag already in
    // progress untouched.
    if (game.GetLineBuilder().IsBuilding()) {
        Veldra::Debug::Log(" ... cancelled! (LineBuilder)");
        return false;
    }
    if (!isEnabled) {
        return false;
    }
    if (game.IsScreenChangeScheduled()) {
        Veldra::Debug::Log(" ... cancelled! (Game.IsScreenChangeScheduled)");
        return false;
    }
    // An unfinished drag is given back first; otherwise its button would stay reserved or its
    // railcar would stay a ghost once the fields below are overwritten.
    ReleaseAsset();
    if (railcar) {
        asset.emplace(type, railcar);
        existingAsset = railcar;
        // The car on the line shows as a ghost while its copy is dragged.
        railcar->SetState(RailcarState::MOTHBALLED);
    } else {
        // By now the earlier drag has been released, so failing here leaves no drag at all.
        std::optional<Asset> stock = game.Assets().GetAsset(type);
        if (!stock) {
            return false;
        }
        asset = std::move(stock);
        // Remembers that this drag holds the reservation. A railcar taken from a line never sets
        // it, so no button is freed for one.
        reservedButton = true;
        SetReserved(type, true);
    }
    game.SetHasTouchOffset(true);
    if (IAssetPanel* panel = game.GetAssetPanel()) {
        panel->DeselectAllLines();
    }

    // The icon: an interchange previews a station, everything else shows its car.
    if (const Scene* scene = Scene::Current()) {
        const Color32 color = IdleIconColor();
        std::unique_ptr<FInstancedGeoSprite> sprite =
            type == AssetType::Interchange
                ? GeoFactory::Instance().GetStationPreviewSprite(color, StationType::CIRCLE, scene->AssetPartitionId(),
                                                                 1)
                : GeoFactory::Instance().GetRailcarSprite(color, type, capacity, Asset::IsLocomotive(type),
                                                          scene->AssetPartitionId(), 1);
        if (sprite) {
            sprite->SetScale(SimulationDevice::IsPhone() ? PhoneIconScale : TabletIconScale);
            // The container gets only a raw pointer while icon keeps ownership, so the child must
            // be removed from the container before icon is reset.
            iconContainer.AddChild(sprite.get());
            icon = std::move(sprite);
        }
    }
    // A scale-in left from an earlier drag would otherwise keep writing the scale after it is set
    // back to 0.
    TweenManager::Instance().StopTweensOf(&iconContainer);
    iconContainer.SetScale(0.0f);
    TweenConfig scaleIn;
    FContainer* container = &iconContainer;
    scaleIn.SetTarget(container->Watch(), container)
        .FloatProp([container] { return container->scale(); }, [container](float v) { container->SetScale(v); }, 1.0f)
        .SetEaseType(EaseType::ElasticOut);
    TweenManager::Instance().To(ScaleInDuration, std::move(scaleIn));
    iconContainer.SetRotation(0.0f);
    isTweeningRotation = false;

    // Gives LateUpdate a valid point for its first frame. The touch offset was switched on above,
    // and the asset is already set, without which HandleTouchMove would return at once.
    HandleTouchMove(game.HasTouchOffset() ? touchPosition + Game::TouchOffset() : touchPosition);
    ScheduleAssetEvent(AudioEventType::AssetDragged, nullptr);
    if (Platform::HasInstance()) {
        Platform::Instance().PrepareHapticEngine();
    }
    return true;
}

// ---- Following the finger ----

void AssetBuilder::HandleTouchMove(Vector2 position) {
    if (!asset || !isEnabled) {
        return;
    }
    assetPosition = position;
    const float now = static_cast<float>(Engine::Get().Time().RealtimeSinceStartup());
    // Prepares the haptic engine again only when more than a second has passed: after a call at
    // 10.0 s, the next comes with the first move later than 11.0 s.
    if (lastFramePreparedHaptic < now - 1.0f) {
        if (Platform::HasInstance()) {
            Platform::Instance().PrepareHapticEngine();
        }
        lastFramePreparedHaptic = now;
    }
}

void AssetBuilder::UpdateAssetPosition() {
    // Converted anew each frame from the stored screen point, so the icon follows the view even
    // while the finger rests.
    iconContainer.SetPosition(game.View().ScreenToCity(assetPosition));
}

void AssetBuilder::LateUpdate() {
    if (!asset) {
        return;
    }
    UpdateAssetPosition();
    // Read before trackPosition is overwritten: null means the icon was off the track last frame,
    // which separates arriving on a line from moving along it.
    const Track* previousTrack = trackPosition.GetTrack();
    float heading = 0.0f;
    Line* line = asset->GetLine();
    if (line) {
        trackPosition = line->GetPositionAtPoint(iconContainer.GetPosition());
        if (!trackPosition.IsNull()) {
            TrackCursor cursor(trackPosition, LineDirection::FORWARDS);
            const DirectedTrack start(trackPosition.GetTrack(), LineDirection::FORWARDS);
            // Samples the track one HeadingSpan behind the snapped point, then moves two spans on
            // to reach one span ahead. The angle is measured from the y axis: a at (0, 0) and b at
            // (2, 0) give atan2(-2, 0), which is -90 degrees.
            const Vector2 a = cursor.Move(-HeadingSpan, start, true).Position();
            const Vector2 b = cursor.Move(2.0f * HeadingSpan, start, true).Position();
            heading = std::atan2(a.x - b.x, a.y - b.y) * RadiansToDegrees;
            const Link* link = trackPosition.GetLink();
            const float length = link ? link->Length() : 0.0f;
            // How far along its link the icon is, from 0 at the start; a missing link or one of no
            // length gives 0 instead of a division by zero.
            const float fraction = length > 0.0f ? trackPosition.LinkDistance() / length : 0.0f;
            if (previousTrack) {
                if (Asset::IsLocomotive(asset->Type())) {
                    // A locomotive keeps its direction until it passes the threshold for the other
                    // one. The heading was computed for forward travel, so a backward one needs
                    // the extra 180 degrees in every frame, not just when it turns.
                    if (trackDirection == LineDirection::BACKWARDS) {
                        if (fraction > TurnForwardFraction) {
                            trackDirection = LineDirection::FORWARDS;
                            isTweeningRotation = true;
                        } else {
                            heading += 180.0f;
                        }
                    } else if (fraction < TurnBackwardFraction) {
                        trackDirection = LineDirection::BACKWARDS;
                        isTweeningRotation = true;
                        heading += 180.0f;
                    }
                }
            } else {
                // On arrival there is no earlier direction to keep, so the half of the link
                // decides: 0.3 faces backwards and 0.7 forwards.
                if (fraction < 0.5f) {
                    trackDirection = LineDirection::BACKWARDS;
                    heading += 180.0f;
                } else {
                    trackDirection = LineDirection::FORWARDS;
                }
                isTweeningRotation = true;
            }
        }
    } else if (previousTrack) {
        // Off the line, heading stays 0 and the icon eases back to upright. Dropping the track
        // also makes the next touch of a line count as an arrival.
        isTweeningRotation = true;
        trackPosition = TrackPosition(nullptr, trackPosition.TrackDistance());
    }

    if (isTweeningRotation) {
        // Each frame turns a quarter of what is left: 80 degrees become 60, then 45. Below 5
        // degrees the icon snaps to the heading and follows it directly from then on.
        const float delta = KQMath::GetDegreeDelta(iconContainer.rotation(), heading);
        if (std::fabs(delta) < 5.0f) {
            iconContainer.SetRotation(heading);
            isTweeningRotation = false;
        } else {
            iconContainer.SetRotation(iconContainer.rotation() + delta * 0.25f);
        }
    } else {
        iconContainer.SetRotation(heading);
    }

    // A carriage joins a train, not just a line, so the train chosen for it is highlighted and
    // changes as the icon moves.
    if (asset->Type() == AssetType::Carriage) {
        if (line && !trackPosition.IsNull()) {
            const Train* own = existingAsset ? existingAsset->GetTrain() : nullptr;
            Train* closest = line->GetClosestTrain(trackPosition, own);
            if (closest != closestTrain) {
                SelectClosestTrain(closest);
            }
        } else if (closestTrain) {
            SelectClosestTrain(nullptr);
        }
    }
}

// The old train is deselected before the new one is marked, so this drag highlights one train at a
// time; null only clears the highlight.
void AssetBuilder::SelectClosestTrain(Train* train) {
    if (closestTrain) {
        closestTrain->SetIsSelected(false);
    }
    closestTrain = train;
    if (closestTrain) {
        closestTrain->SetIsSelected(true);
    }
}

// ---- Lines and stations under the finger ----

void AssetBuilder::HandleLineTouchOver(Line& line) {
    if (!asset || !isEnabled) {
        return;
    }
    // Setting the line on the asset does two jobs: it is the target for the drop, and it tells the
    // touch-out handler that there is a highlight to undo.
    if (asset->CanBeAppliedToLine(line)) {
        asset->SetLine(&line);
        SetIconColor(game.GetCity().Definition().GetTheme()->GetLineColor(line.ColorIndex(), false));
        line.SetIsSelected(true);
        ScheduleAssetEvent(AudioEventType::AssetOver, &line);
        if (Platform::HasInstance()) {
            Platform::Instance().TriggerHapticEvent(HapticEventType::AssetHover);
        }
    } else {
        // The refused line is only remembered here; ApplyAsset uses it to explain the refusal if
        // the finger lets go.
        errorLine = &line;
    }
}

void AssetBuilder::HandleLineTouchOut(Line& line) {
    if (!asset || !isEnabled) {
        return;
    }
    if (asset->GetLine() == &line) {
        ScheduleAssetEvent(AudioEventType::AssetOut, &line);
        asset->SetLine(nullptr);
        SetIconColor(IdleIconColor());
        line.SetIsSelected(false);
    }
    errorLine = nullptr;
}

void AssetBuilder::HandleStationTouchOver(Station& station) {
    if (!asset || !isEnabled) {
        return;
    }
    // A station that refuses the asset is ignored, with nothing kept for a tip as there is for
    // lines.
    if (asset->CanBeAppliedToStation(station)) {
        asset->SetStation(&station);
        station.OnInterchangeTouchOver();
        ScheduleAssetEvent(AudioEventType::AssetOver, nullptr);
        if (Platform::HasInstance()) {
            Platform::Instance().TriggerHapticEvent(HapticEventType::AssetHover);
        }
    }
}

void AssetBuilder::HandleStationTouchOut(Station& station) {
    if (!asset || !isEnabled) {
        return;
    }
    // Only the station set as the target is answered, so each OnInterchangeTouchOut follows an
    // OnInterchangeTouchOver.
    if (asset->GetStation() == &station) {
        ScheduleAssetEvent(AudioEventType::AssetOut, nullptr);
        asset->SetStation(nullptr);
        station.OnInterchangeTouchOut();
    }
}

void AssetBuilder::SetIconColor(Color32 value) {
    // The cast gives null both for no icon and for a sprite of another kind, so one test covers
    // the two.
    FInstancedGeoSprite* sprite = dynamic_cast<FInstancedGeoSprite*>(icon.get());
    if (!sprite) {
        return;
    }
    // The old fade is stopped and the new one starts from the colour now on screen, so sliding
    // quickly on and off a line does not make the icon jump. The scale-in belongs to the container
    // and runs on.
    TweenManager::Instance().StopTweensOf(sprite);
    const Color from = sprite->color().ToColor();
    const Color to = value.ToColor();
    TweenConfig config;
    config.SetTarget(sprite->Watch(), sprite)
        .FloatProp([sprite, from, to](float t) { sprite->SetColor(Color::Lerp(from, to, t).ToColor32()); }, 0.0f, 1.0f)
        .SetEaseType(EaseType::Linear);
    TweenManager::Instance().To(IconColorDuration, std::move(config));
}

// ---- Dropping ----

void AssetBuilder::HandleTouchEnded(Vector2 touchPosition) {
    if (!asset || !isEnabled) {
        return;
    }
    // Must come before ApplyAsset, which ends by emptying the asset and with it the pointer to the
    // line.
    if (Line* line = asset->GetLine()) {
        line->SetIsSelected(false);
    }
    ApplyAsset(game.View().ScreenToCity(touchPosition));
    errorLine = nullptr;
    if (closestTrain) {
        closestTrain->SetIsSelected(false);
    }
}

void AssetBuilder::ApplyAsset(Vector2 position) {
    Veldra::Debug::Log("AssetBuilder: ApplyAsset(({0}, {1}))", position.x, position.y);
    if (!asset) {
        Veldra::Debug::Log(" ... null asset.");
        return;
    }
    if (!isEnabled) {
        return;
    }
    const AssetType type = asset->Type();
    // A drop that would break the current achievement's challenge takes the same way back as a
    // failed one.
    bool undo = !PassesAchievementChallenge();
    // A train dropped where it already runs, or on the link it is about to enter, stays as it was.
    if (!undo && existingAsset && Asset::IsLocomotive(type) && !trackPosition.IsNull()) {
        if (const Train* train = existingAsset->GetTrain()) {
            const DirectedLink current = train->Link();
            DirectedLink next = current.NextLink();
            // Past the last link the train turns round, so its next link is the current one in
            // reverse.
            if (next.IsNull()) {
                next = current;
                next.Reverse();
            }
            // The direction is part of the comparison: dropping on the same link but facing the
            // other way does not match the current link and can still go ahead.
            const DirectedLink snapped(trackPosition.GetLink(), trackDirection);
            if (!current.IsNull() && snapped == current) {
                Veldra::Debug::Log(" ... cancelled, moved to existing link.");
                undo = true;
            } else if (!next.IsNull() && snapped == next) {
                Veldra::Debug::Log(" ... cancelled, moved to next link.");
                undo = true;
            }
        }
    }
    if (!undo) {
        if (errorLine) {
            ShowRefusalTip(*errorLine, type);
        }
        std::optional<TrackPosition> at = trackPosition;
        if (asset->Apply(at, trackDirection, existingAsset)) {
            Veldra::Debug::Log(" ... success!");
            // The flag is true for an upgrade from the toolbar and false for a railcar that was
            // only moved.
            game.HandleAssetApplied(existingAsset == nullptr);
            FinishDrop(type);
            return;
        }
        Veldra::Debug::Log(" ... cancelled, failed to apply asset.");
    }
    if (existingAsset) {
        Veldra::Debug::Log(" ... restoring original railcar.");
        existingAsset->SetState(RailcarState::ACTIVE);
    } else if (reservedButton) {
        SetReserved(type, false);
    }
    // Scheduled before FinishDrop, which clears the existingAsset that the event carries.
    ScheduleAssetEvent(AudioEventType::AssetReleased, nullptr);
    FinishDrop(type);
}

// Reads the asset without a test, so the caller must have checked that one is held; ApplyAsset
// does so first.
bool AssetBuilder::PassesAchievementChallenge() {
    const AssetType type = asset->Type();
    // Where the upgrade would go: the snapped point of the track, else where the finger let go.
    const Vector2 at = trackPosition.IsNull() ? iconContainer.GetPosition() : trackPosition.Position();
    if (type == AssetType::Locomotive) {
        Line* line = asset->GetLine();
        // Both questions are asked whenever they apply: each may show its own reason.
        const bool added = !line || game.CurrentAchievementPassesIfAssetAdded(AssetType::Locomotive, line->Index(), at);
        bool carriages = true;
        if (line && existingAsset) {
            if (const Train* train = existingAsset->GetTrain()) {
                // A moved locomotive takes its carriages along: a train of 3 railcars asks about 2
                // carriages.
                carriages = game.CurrentAchievementPassesIfCarriagesAddedToLine(*line, train->RailcarCount() - 1, at);
            }
        }
        return added && carriages;
    }
    if (type == AssetType::Carriage && closestTrain) {
        // For a carriage the question names the train by its id, where a locomotive's names the
        // line by its index.
        return game.CurrentAchievementPassesIfAssetAdded(AssetType::Carriage, closestTrain->Id(), at);
    }
    return true;
}

void AssetBuilder::ShowRefusalTip(const Line& line, AssetType type) {
    IGameTips* tips = game.Tips();
    const CityDefinition& definition = game.GetCity().Definition();
    const int slot = line.Index();
    const bool isUgc = definition.IsUgc();
    const auto allowsType = [&](AssetType kind) {
        const auto& allowed = definition.AllowedTrains();
        if (slot < 0 || slot >= static_cast<int>(allowed.size())) {
            return false;
        }
        const auto& list = allowed[static_cast<std::size_t>(slot)];
        return std::find(list.begin(), list.end(), kind) != list.end();
    };
    // A user-made map without the list lets every line's trains be edited.
    const auto trainsEditable = [&] {
        const std::vector<bool>* editable = definition.CanEditTrains();
        if (!editable) {
            return true;
        }
        return slot >= 0 && slot < static_cast<int>(editable->size()) && (*editable)[static_cast<std::size_t>(slot)];
    };
    // Without a tips object nothing can be shown, so each way through this method tests for it
    // before calling.
    if (isUgc && !allowsType(type) && tips) {
        tips->HandleCustomAssetNotAllowed(type);
    }
    if (Asset::IsLocomotive(type)) {
        Veldra::Debug::Log(" ... cancelled, capacity exceeded.");
        if (!tips) {
            return;
        }
        const int limit = line.MaxLocomotivesPerLine();
        if (line.ActiveTrainCount() < limit) {
            // Room for a train: the line's carriages (or the map's rules) are what refused it.
            if (!isUgc) {
                tips->HandleLineCarriageCapacityExceeded();
            } else if (!trainsEditable()) {
                tips->HandleAttemptEditPermanentLineTrains();
            } else if (!allowsType(type)) {
                tips->HandleCustomAssetNotAllowed(type);
            }
        } else if (limit == game.MaxLocomotivesPerRoute()) {
            tips->HandleLineCapacityExceeded();
        } else {
            tips->HandleCustomLineCapacityExceeded(slot);
        }
    } else if (type == AssetType::Carriage && tips) {
        if (!isUgc) {
            tips->HandleLineCarriageCapacityExceeded();
        } else if (!trainsEditable()) {
            tips->HandleAttemptEditPermanentLineTrains();
        } else if (allowsType(AssetType::Carriage)) {
            tips->HandleLineCarriageCapacityExceeded();
        } else {
            tips->HandleCustomAssetNotAllowed(AssetType::Carriage);
        }
    }
}

// Common end of a successful and a refused drop. The type comes in as a parameter because the
// asset is emptied here, and callers must be done with existingAsset by then.
void AssetBuilder::FinishDrop(AssetType type) {
    // The challenge counts its carriages or locomotives again, whatever became of the drop.
    game.OnAssetApplied(type);
    // A successful drop from the toolbar leaves the button's reservation to the toolbar, which settles it when
    // the consumed count arrives.
    asset.reset();
    existingAsset = nullptr;
    reservedButton = false;
    iconContainer.RemoveAllChildren();
    if (icon) {
        TweenManager::Instance().StopTweensOf(icon.get());
        icon.reset();
    }
    game.SetHasTouchOffset(false);
}

// ---- Cancelling ----

void AssetBuilder::HandleTouchCanceled() {
    if (!asset || !isEnabled) {
        return;
    }
    // Runs while the asset is still held, because HandleStationTouchOut returns early without one
    // and the station would keep its touch-over state.
    if (Station* station = asset->GetStation()) {
        HandleStationTouchOut(*station);
    }
    if (Line* line = asset->GetLine()) {
        line->SetIsSelected(false);
    }
    ReleaseAsset();
    errorLine = nullptr;
    if (closestTrain) {
        closestTrain->SetIsSelected(false);
    }
}

// Gives the drag back without trying to place it: a reserved button is freed, or the ghost railcar
// becomes active again. Calling it with no drag in progress does nothing but log, which lets
// NewAsset call it every time.
void AssetBuilder::ReleaseAsset() {
    Veldra::Debug::Log("AssetBuilder: ReleaseAsset()");
    if (!asset) {
        Veldra::Debug::Log(" ... null asset.");
        return;
    }
    // The event and the reservation both need the drag's fields, so they come before the resets
    // below.
    ScheduleAssetEvent(AudioEventType::AssetReleased, nullptr);
    if (reservedButton) {
        SetReserved(asset->Type(), false);
    }
    asset->Release();
    asset.reset();
    reservedButton = false;
    game.SetHasTouchOffset(false);
    if (existingAsset) {
        existingAsset->SetState(RailcarState::ACTIVE);
        existingAsset = nullptr;
    }
    iconContainer.RemoveAllChildren();
    if (icon) {
        TweenManager::Instance().StopTweensOf(icon.get());
        icon.reset();
    }
}
