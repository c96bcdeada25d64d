// The game's touch routing: one finger acts on the station, line, end bar or railcar under it, or pans the
// camera over empty ground; a second finger turns the touch into a pinch. The object under the finger hears of
// the touch through ITouchable, and the line builder does the editing; while an upgrade is dragged the touch
// search looks only for what the upgrade may land on, and the finger's movement and its end go to the upgrade
// drag. In the sandbox's edit mode taps on empty ground, stations and lines go to the station editor.

#include "base/BuildFlags.h"
#include "content/AchievementRestrictionDefinition.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FTouchManager.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"
#include "simulation/common/ITouchable.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineEditing.h"
#include "simulation/network/Terminator.h"

#include <algorithm>
#include <cmath>

namespace {

const FTouch* FindFinger(const std::vector<FTouch>& touches, int fingerId) {
    for (const FTouch& t : touches) {
        if (t.fingerId == fingerId) {
            return &t;
        }
    }
    return nullptr;
}

bool IsInProgress(const FTouch& t) {
    return t.phase != FTouchPhase::Ended && t.phase != FTouchPhase::Canceled;
}

} // namespace

bool Game::IsFollowingFinger(int fingerId) const {
    return touchRouting.IsFollowing(fingerId);
}

bool Game::HasTouchOffset() const {
    return touchRouting.hasTouchOffset && BuildFlags::IsTouch;
}

// ---- The smart-touch layer ----

bool Game::HandleSmartTouchBegan(int, const FTouch& touch) {
    if (camera.isZooming || IsFollowingFinger(touch.fingerId) || touch.fingerId == touchRouting.hudFinger) {
        return true;
    }
    // The HUD comes first (its clock and speed buttons); what it takes never reaches the city.
    if (OfferTouchToHud(touch)) {
        return true;
    }
    if (touchRouting.touches.size() < static_cast<std::size_t>(MaxFollowedFingers)) {
        touchRouting.touches.push_back(touch.fingerId);
    }
    if (touchRouting.touches.size() > 1) {
        // A second finger: whatever the first was doing stops (the pinch takes over in the multi-touch pass).
        HandleTouchCanceled();
    }
    // A game that is over or locked (a screen over it) edits nothing.
    if (!isOver && !isLocked) {
        HandleTouchBegan(touch.position);
    }
    return true;
}

void Game::HandleSmartTouchMoved(int, const FTouch& touch) {
    if (RouteTouchToHud(touch, HudTouchPhase::Moved)) {
        return;
    }
    if (camera.isZooming || !IsFollowingFinger(touch.fingerId) || isOver || isLocked) {
        return;
    }
    const Vector2 offset = HasTouchOffset() ? TouchOffset() : Vector2();
    if (camera.isPanning) {
        UpdateGesture(touch.position + offset);
    } else {
        HandleTouchMoved(touch.position + offset);
    }
}

void Game::HandleSmartTouchEnded(int, const FTouch& touch) {
    if (RouteTouchToHud(touch, HudTouchPhase::Ended)) {
        return;
    }
    if (camera.isZooming || !IsFollowingFinger(touch.fingerId)) {
        return;
    }
    touchRouting.touches.erase(std::find(touchRouting.touches.begin(), touchRouting.touches.end(), touch.fingerId));
    EndTouch(&touch.position);
}

void Game::EndAllTouches() {
    if (camera.isZooming) {
        return;
    }
    touchRouting.touches.clear();
    EndTouch(nullptr);
}

void Game::EndTouch(const Vector2* position) {
    if (camera.isPanning) {
        EndGesture();
        camera.isPanning = false;
        // A pan that went somewhere is only a pan; one that stayed within reach is a tap on empty ground. Without
        // a finger there is no place to tap.
        if (!position || Vector2::Distance(*position, touchRouting.firstTouchPosition) > TapDistanceThreshold) {
            return;
        }
    }
    HandleTouchEnded(position ? *position : Vector2());
}

void Game::HandleSmartTouchCanceled(int, const FTouch& touch) {
    if (RouteTouchToHud(touch, HudTouchPhase::Canceled)) {
        return;
    }
    if (camera.isZooming || !IsFollowingFinger(touch.fingerId)) {
        return;
    }
    touchRouting.touches.erase(std::find(touchRouting.touches.begin(), touchRouting.touches.end(), touch.fingerId));
    if (camera.isPanning) {
        EndGesture();
        camera.isPanning = false;
    } else {
        HandleTouchCanceled();
    }
}

// ---- The pinch ----

void Game::HandleMultiTouch(const std::vector<FTouch>& frameTouches) {
    if (isOver || isLocked || mode == GameMode::FAQ) {
        if (camera.isZooming) {
            EndGesture();
            camera.isZooming = false;
        }
        return;
    }
    const FTouch* first = FindFinger(frameTouches, 0);
    const FTouch* second = FindFinger(frameTouches, 1);
    if (camera.isZooming) {
        if (std::none_of(frameTouches.begin(), frameTouches.end(), IsInProgress)) {
            EndGesture();
            camera.isZooming = false;
            return;
        }
        if (!first || !second || !IsInProgress(*first) || !IsInProgress(*second)) {
            // One finger lifted: the other pans on from where it is, at the zoom the pinch left.
            camera.isZooming = false;
            const FTouch* staying = nullptr;
            for (const FTouch& t : frameTouches) {
                if (IsInProgress(t)) {
                    staying = &t;
                    break;
                }
            }
            touchRouting.touches.clear();
            if (staying) {
                touchRouting.touches.push_back(staying->fingerId);
                touchRouting.firstTouchPosition = touchRouting.lastTouchPosition = staying->position;
                BeginPanGesture(staying->position);
            } else {
                EndGesture();
            }
            return;
        }
        if (first->phase == FTouchPhase::Moved || second->phase == FTouchPhase::Moved) {
            const float distance = Vector2::Distance(first->position, second->position);
            if (camera.pinchZoomScreenDistance > 0.0f) {
                camera.zoom.SetRawValue(distance * camera.rawZoomAtStartOfPinchZoom / camera.pinchZoomScreenDistance);
            }
            UpdateGesture((first->position + second->position) / 2.0f);
        }
        return;
    }
    if (first && second && frameTouches.size() >= 2 && IsInProgress(*first) && IsInProgress(*second)) {
        HandleTouchCanceled();
        touchRouting.touches.clear();
        camera.isPanning = false;
        BeginGesture((first->position + second->position) / 2.0f);
        camera.shouldReturnZoom = false;
        camera.isZooming = true;
        camera.pinchZoomScreenDistance = Vector2::Distance(first->position, second->position);
        camera.rawZoomAtStartOfPinchZoom = camera.zoom.RawValue();
    }
}

// ---- Touches on the map ----

ITouchable* Game::GetTouchableAt(Vector2 position) {
    // The route-search overlay picks passengers: then nothing else on the map takes a touch.
    if (developerModes.IsDebuggingPathfind()) {
        return city->GetPeepAt(position);
    }
    if (IsAssetBuilding()) {
        return city->GetTouchableAt(view->ScreenToCity(position), assetBuilder->TouchableType(), true,
                                    touchRouting.focusObject, assetBuilder->FavourSelectedLine(), &LineEditorOfGame());
    }
    return city->GetTouchableAt(view->ScreenToCity(position), ITouchable::AllTypes, false, touchRouting.focusObject,
                                false, &LineEditorOfGame());
}

void Game::SetActiveObject(ITouchable* touchable, Vector2 position) {
    touchRouting.activeObject = touchRouting.focusObject = touchable;
    if (touchable) {
        touchable->HandleTouchBegan(*this, position);
        // The touch may take the object away (an end bar is removed as its line is extended from it).
        if (city->HasTouchable(touchable)) {
            touchable->HandleTouchOver(*this, position);
        } else {
            ForgetTouchable(touchable);
        }
    }
    touchRouting.didAction = true;
}

bool Game::HandleTouchBegan(Vector2 position) {
    if (camera.isZooming || camera.isPanning) {
        return true;
    }
    touchRouting.ambiguouslyTouchedStation = nullptr;
    editMode.touchClosedEditor = false;
    ITouchable* target = GetTouchableAt(position);
    if (target) {
        if (touchRouting.tappedObject && touchRouting.tappedObject != target) {
            touchRouting.tappedObject = nullptr;
            touchRouting.doubleTapTimer = 0.0f;
        }
        if (target->OnlyTouchOnMove()) {
            touchRouting.pendingTouchedObject = target;
            touchRouting.pendingTouchOrigin = touchRouting.pendingTouchPosition = position;
            touchRouting.pendingTouchMovement = 0.0f;
        } else {
            touchRouting.pendingTouchedObject = nullptr;
            SetActiveObject(target, position);
        }
        if (dynamic_cast<Line*>(target) || dynamic_cast<Terminator*>(target)) {
            ITouchable* station = city->GetTouchableAt(view->ScreenToCity(position), ITouchable::StationBit, false,
                                                       nullptr, true, nullptr);
            touchRouting.ambiguouslyTouchedStation = dynamic_cast<Station*>(station);
        }
    } else {
        // A touch on nothing closes the station editor's menus; that tap places nothing.
        if (editMode.stationEditor) {
            editMode.touchClosedEditor = editMode.stationEditor->IsEditing();
            editMode.stationEditor->HandleTouchCanceled();
        }
        if (BuildFlags::IsTouch) {
            BeginPanGesture(position);
        }
    }
    touchRouting.firstTouchPosition = touchRouting.lastTouchPosition = position;
    return true;
}

void Game::HandleTouchMoved(Vector2 position) {
    if (touchRouting.pendingTouchedObject) {
        touchRouting.pendingTouchMovement += Vector2::Distance(position, touchRouting.pendingTouchPosition);
        touchRouting.pendingTouchPosition = position;
        if (touchRouting.pendingTouchMovement >= TouchMovementThreshold) {
            ITouchable* pending = touchRouting.pendingTouchedObject;
            touchRouting.pendingTouchedObject = nullptr;
            SetActiveObject(pending, touchRouting.pendingTouchOrigin);
        }
    }
    // An object that left the city during the touch (a line removed, a station closed) hears nothing more.
    if (touchRouting.focusObject && !city->HasTouchable(touchRouting.focusObject)) {
        touchRouting.focusObject = nullptr;
    }
    if (touchRouting.focusObject) {
        touchRouting.focusObject->HandleTouchMoved(*this, position);
    }
    ITouchable* target = GetTouchableAt(position);
    if (touchRouting.ambiguouslyTouchedStation) {
        if (target == touchRouting.ambiguouslyTouchedStation) {
            const Vector2 movement = (position - touchRouting.lastTouchPosition).Normalized();
            const Vector2 towards = (view->CityToScreen(touchRouting.ambiguouslyTouchedStation->Position()) -
                                     touchRouting.lastTouchPosition)
                                        .Normalized();
            if (Vector2::Dot(movement, towards) >= 0.75f) {
                touchRouting.ambiguouslyTouchedStation = nullptr; // heading into the station
            } else {
                target = nullptr; // sliding along the line past it
            }
        } else if (target != touchRouting.pendingTouchedObject) {
            touchRouting.ambiguouslyTouchedStation = nullptr;
        }
    }
    if (target != touchRouting.focusObject) {
        if (touchRouting.focusObject) {
            touchRouting.focusObject->HandleTouchOut(*this, position);
        }
        if (target) {
            target->HandleTouchOver(*this, position);
        }
        touchRouting.focusObject = target;
    }
    Vector2 last = position;
    ILineEditor& editor = LineEditorOfGame();
    const bool isDragging = IsAssetBuilding();
    if (isDragging) {
        assetBuilder->HandleTouchMove(position);
    }
    if (editor.IsBuilding() || isDragging) {
        if (editor.IsBuilding()) {
            editor.HandleTouchMove(position);
        }
        if (camera.zoom.RawValue() > camera.zoom.Min() && BuildFlags::IsTouch) {
            last = position - (HasTouchOffset() ? TouchOffset() : Vector2());
            DetectEdgeScroll(last);
        }
    }
    touchRouting.lastTouchPosition = last;
}

void Game::HandleTouchEnded(Vector2 position) {
    // An empty-ground tap (nothing became active, nothing under the finger, within reach of where it began)
    // goes to the sandbox's station editor while the edit mode is on.
    const bool isEmptyTap = !touchRouting.didAction && !isOver && !isLocked &&
                            Vector2::Distance(position, touchRouting.firstTouchPosition) <= TapDistanceThreshold &&
                            !GetTouchableAt(position);
    touchRouting.focusObject = nullptr;
    camera.hasMovedFinger = false;
    StopEdgeScroll();
    CountRestriction(RestrictionType::Carriage);
    LineEditorOfGame().HandleTouchEnded();
    if (IsAssetBuilding()) {
        assetBuilder->HandleTouchEnded(position);
    }
    if (isOver || isLocked) {
        touchRouting.didAction = false;
        return;
    }
    if (isEmptyTap && editMode.isEditModeActive && editMode.stationEditor && !editMode.touchClosedEditor) {
        editMode.stationEditor->HandleEmptyTap(position);
    }
    editMode.touchClosedEditor = false;
    // Objects gone since they were touched (a line removed, a station closed) take no taps.
    if (!city->HasTouchable(touchRouting.activeObject)) {
        touchRouting.activeObject = nullptr;
    }
    if (!city->HasTouchable(touchRouting.tappedObject)) {
        touchRouting.tappedObject = nullptr;
    }
    if (touchRouting.activeObject && touchRouting.activeObject == GetTouchableAt(position)) {
        if (!touchRouting.tappedObject) {
            touchRouting.tappedObject = touchRouting.activeObject;
            touchRouting.activeObject->HandleSingleTap(*this);
            touchRouting.doubleTapTimer = DoubleTapDelay;
        } else if (touchRouting.tappedObject == touchRouting.activeObject) {
            ITouchable* tapped = touchRouting.tappedObject;
            touchRouting.tappedObject = nullptr;
            touchRouting.doubleTapTimer = 0.0f;
            tapped->HandleDoubleTap(*this);
        }
    }
    touchRouting.didAction = false;
}

void Game::HandleTouchCanceled() {
    touchRouting.focusObject = nullptr;
    LineEditorOfGame().HandleTouchCanceled();
    if (assetBuilder) {
        assetBuilder->HandleTouchCanceled();
    }
    if (editMode.stationEditor) {
        editMode.stationEditor->HandleTouchCanceled();
    }
    touchRouting.pendingTouchedObject = nullptr;
}

void Game::UpdateTouches(const TimeInterval& interval) {
    if (touchRouting.doubleTapTimer > 0.0f) {
        // The player's real time: the second tap is as quick at any speed and while paused.
        touchRouting.doubleTapTimer -= interval.UnsyncedDelta();
        if (touchRouting.doubleTapTimer <= 0.0f) {
            touchRouting.doubleTapTimer = 0.0f;
            touchRouting.tappedObject = nullptr;
        }
    }
    const EngineInput& input = Engine::Get().Input();
    if (touchRouting.isTouchRouted && (input.WheelDelta() != 0.0f || input.PinchDelta() != 0.0f)) {
        // The desktop's zoom: the wheel (or a touchpad's pinch) about the pointer.
        const MousePosition mouse = input.Mouse();
        const Vector2 pointer = FTouchManager::MouseToCorvane(Vector2(mouse.x, mouse.y), true);
        ZoomAbout(pointer,
                  std::pow(WheelZoomStep, input.WheelDelta()) * std::exp(TouchpadPinchZoom * input.PinchDelta()));
    }
    // A gesture whose finger is gone (released outside the window, lost with the focus) ends as a touch end.
    if (touchRouting.isTouchRouted && LineEditorOfGame().IsBuilding() && !input.GetMouseButton() &&
        std::none_of(input.Touches().begin(), input.Touches().end(),
                     [](const EngineTouch& t) { return t.phase != 3 && t.phase != 4; })) {
        EndAllTouches();
    }
}

void Game::ResetTouches() {
    touchRouting.touches.clear();
    touchRouting.activeObject = touchRouting.focusObject = touchRouting.tappedObject =
        touchRouting.pendingTouchedObject = nullptr;
    touchRouting.ambiguouslyTouchedStation = nullptr;
    touchRouting.doubleTapTimer = 0.0f;
    touchRouting.didAction = false;
    camera.isGesturing = camera.isPanning = camera.isZooming = camera.isScrolling = false;
    camera.hasGestureMoved = camera.hasMovedFinger = false;
    camera.scrollingDirection = camera.cachePosition = Vector2();
    camera.isFocusing = camera.shouldReturnZoom = false;
}

void Game::ForgetTouchable(const ITouchable* touchable) {
    if (!touchable) {
        return;
    }
    for (ITouchable** held : {&touchRouting.activeObject, &touchRouting.focusObject, &touchRouting.tappedObject,
                              &touchRouting.pendingTouchedObject}) {
        if (*held == touchable) {
            *held = nullptr;
        }
    }
    if (touchRouting.ambiguouslyTouchedStation &&
        static_cast<const ITouchable*>(touchRouting.ambiguouslyTouchedStation) == touchable) {
        touchRouting.ambiguouslyTouchedStation = nullptr;
    }
}

void Game::SetIsTouchTarget(bool value) {
    if (value == touchRouting.isTouchRouted) {
        return;
    }
    touchRouting.isTouchRouted = value;
    FTouchManager* manager = Corvane::touchManager;
    if (!manager) {
        return;
    }
    if (value) {
        manager->AddSmartTouchTarget(this);
        if (BuildFlags::IsTouch) {
            manager->AddMultiTouchTarget(this);
        }
    } else {
        manager->RemoveSmartTouchTarget(this);
        manager->RemoveMultiTouchTarget(this);
    }
}
