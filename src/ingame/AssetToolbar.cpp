/*
 * Lays out and moves one strip of upgrade and line buttons, as a row along the bottom or a column
 * at one side. Two motions are kept apart: the whole panel slides between its on and off positions
 * when shown or hidden, and the inner drag container rises and sinks between its up and down
 * positions. Buttons are owned in one list and referred to from others, and atoms give each placed
 * button its width, which UpdateAtoms turns into positions, the strip's length and the handle's
 * span. Touches are offered to the buttons here, and the button that accepts one receives the rest
 * of it. Sizes have to be settled before buttons are made, and counts and hidden kinds before
 * RestartAtoms.
 */
#include "ingame/AssetToolbar.h"

#include "base/Debug.h"
#include "cityview/AppServices.h"
#include "content/CityDefinition.h"
#include "content/TrainDefinition.h"
#include "editing/AssetBuilder.h"
#include "engine/EngineInput.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"
#include "ingame/AnimatedAssetCircle.h"
#include "ingame/AssetButton.h"
#include "ingame/AssetToolbarAtom.h"
#include "ingame/CountAssetButton.h"
#include "ingame/DragHandle.h"
#include "ingame/LineButton.h"
#include "ingame/LockButton.h"
#include "ingame/StackedAssetButton.h"
#include "music/UIEventType.h"
#include "platform/Platform.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/network/Asset.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineBuilder.h"
#include "ui/ButtonContext.h"
#include "ui/Element.h"

#include <algorithm>

namespace {

// Without a screen the layout assumes 1024 by 768, of which these are the halves.
Vector2 HalfScreen() {
    if (Corvane::screen) {
        return {Corvane::screen->halfWidth, Corvane::screen->halfHeight};
    }
    return {512.0f, 384.0f};
}

float ScreenWidth() {
    return Corvane::screen ? Corvane::screen->width : 1024.0f;
}

Vector2 SafeAreaOffset(CardinalDirection side) {
    return Platform::HasInstance() ? Platform::Instance().GetSafeAreaOffset(side) : Vector2::Zero();
}

} // namespace

// Sets `direction`, which points from the edge into the screen, and the two ends of the show and
// hide slide. With half.y at 384 and an offset e, the bottom toolbar stands at y = e - 384 and
// waits at -384 - e, below the edge. The constructor derives the raised and lowered positions from
// `direction`, so this has to run first.
void AssetToolbar::PlaceOnScreen() {
    const Vector2 o = SafeAreaOffset(side);
    const float e = side == CardinalDirection::SOUTH ? BottomOffset : SideOffset();
    const Vector2 half = HalfScreen();
    switch (side) {
    case CardinalDirection::EAST:
        direction = {-1.0f, 0.0f};
        onPosition = {half.x - e, 0.0f};
        offPosition = {half.x + 1.5f * e, o.y};
        break;
    case CardinalDirection::SOUTH:
        direction = {0.0f, 1.0f};
        onPosition = {0.0f, e - half.y};
        offPosition = {o.x, -half.y - e};
        break;
    case CardinalDirection::WEST:
        direction = {1.0f, 0.0f};
        onPosition = {e - half.x, 0.0f};
        offPosition = {-half.x - 1.5f * e, o.y};
        break;
    default:
        Veldra::Debug::Assert(false, "AssetToolbar: a toolbar stands east, south or west.");
        break;
    }
    // The on position gets the whole safe-area offset, the off position just the part along the
    // edge. Both ends thus agree on that axis and the slide runs straight out.
    onPosition = onPosition + o;
}

// Computes a wing's button diameters and returns the height at which its column starts, measured
// from the bottom of the screen; callers subtract half the screen to place the body. The result is
// at least half the screen: with half.y at 384 and a column needing 350, it returns 384 and the
// body sits at y 0.
float AssetToolbar::SizeWingButtons() {
    const float r = AspectRatioDelta();
    layoutAspect = r;
    buttonDiameter = BUTTON_WIDTH * r;
    lineButtonDiameter = BUTTON_WIDTH * r;
    assetButtonDiameter = ASSET_BUTTON_WIDTH * r;
    const Vector2 half = HalfScreen();
    if (content == AssetToolbarContent::Asset) {
        // A sandbox's upgrade wing reserves height for five buttons instead of four.
        const float k = game.Mode() == GameMode::SANDBOX ? 5.0f : 4.0f;
        return std::max(assetButtonDiameter * k + SideOffset(), half.y);
    }
    const float h = std::max(assetButtonDiameter * 4.0f + SideOffset(), half.y) +
                    (CircleButton::DefaultMobileActiveRadius - LineButton::MobileActiveRadius);
    // The line wing works the other way round: the height is settled first and six buttons share
    // it. If 480 points remain after the side offset, each line gets 80, replacing the diameter
    // set above.
    buttonDiameter = lineButtonDiameter = (h - SideOffset()) / 6.0f;
    return h;
}

// Rescales an existing wing by the ratio of new to old sizes. The old values must be read before
// SizeWingButtons overwrites them. Going from an aspect of 0.8 to 1.0 gives a factor of 1.25, and
// an old value of 0 gives a factor of 1 instead of a division by zero.
void AssetToolbar::ResizeWing() {
    const float oldAspect = layoutAspect;
    const float oldLineDiameter = lineButtonDiameter;
    const float h = SizeWingButtons();
    const float factor = oldAspect > 0.0f ? layoutAspect / oldAspect : 1.0f;
    const float lineFactor = oldLineDiameter > 0.0f ? lineButtonDiameter / oldLineDiameter : 1.0f;
    if (factor != 1.0f) {
        for (AssetButton* button : assetButtons) {
            button->ScaleRadii(factor);
        }
    }
    // Lines have a factor of their own, because their diameter also depends on the screen's
    // height; it can change while the aspect stays the same.
    if (factor != 1.0f || lineFactor != 1.0f) {
        for (LineButton* button : lineButtons) {
            button->ScaleForScreen(factor, lineFactor);
            button->SetAtomWidth(lineButtonDiameter);
        }
    }
    for (auto& atom : atoms) {
        // Spacer atoms have no button and keep their width.
        if (AssetToolbarButton* button = atom->Button()) {
            atom->SetFullWidth(dynamic_cast<LineButton*>(button) ? lineButtonDiameter : assetButtonDiameter);
        }
    }
    UpdateAtoms(nullptr, true);
    // As made, then moved by the buttons' offset as SetAdditionalButtonOffset moves it.
    Body().SetY(h - HalfScreen().y + buttonDiameter * layoutAspect * static_cast<float>(additionalButtonOffset));
}

void AssetToolbar::HandleScreenResized() {
    PlaceOnScreen();
    if (!IsHorizontal()) {
        ResizeWing();
    }
    // A running slide would carry the panel on to the old target, so it is stopped and the panel
    // is put straight at the new place.
    TweenManager::Instance().StopTweensOf(this);
    SetPosition(isShown ? onPosition : offPosition);
}

// Without installed app services the sizes are left unscaled.
float AssetToolbar::AspectRatioDelta() {
    IAppServices* app = AppServices::Installed();
    return app ? app->AspectRatioDelta() : 1.0f;
}

AssetToolbar::AssetToolbar(Game& ownerGame, AssetToolbarContent toolbarContent, CardinalDirection position, bool locked)
    : Panel(ownerGame.GetCity().Definition().GetTheme(), -1.0f, false, nullptr), game(ownerGame),
      content(toolbarContent), side(position) {
    const Vector2 o = SafeAreaOffset(position);
    const Vector2 half = HalfScreen();
    PlaceOnScreen();
    // Distances along `direction`. An unlocked bottom toolbar rests at y -11 when up and at -71
    // when down, so it travels 60 points, and the safe area lowers the down position further: with
    // an offset of 20 it is -91. A locked one travels the same 60 points, from 0 to -60.
    const float u = locked ? 0.0f : -11.0f;
    const float d = locked ? -60.0f : -71.0f;
    const Vector2 s = position == CardinalDirection::SOUTH ? Vector2(0.0f, o.y) : Vector2(o.x, 0.0f);
    upPosition = direction * u;
    downPosition = direction * d - s;
    const CityDefinition& definition = game.GetCity().Definition();
    // More than ten lines that are not permanent need a second row, so the raised position goes up
    // by 52 points to make room.
    if (definition.IsUgc() && definition.LineCount() - definition.PermanentLineCount() > 10) {
        upPosition.y += 52.0f;
    }

    SetPosition(offPosition);
    // The buttons and the handle are constructed with this context, so it has to exist before
    // them.
    CreateButtonContext();
    dragContainer.SetPosition(downPosition);
    Body().AddChild(&dragContainer);

    float h = 0.0f;
    // A wing's diameters go into the buttons' rectangles and the atoms' widths, so they are
    // computed before CreateButtons.
    if (direction.y == 0.0f) {
        h = SizeWingButtons();
    }
    CreateButtons();
    // CreateButtons has set `length` by way of RestartAtoms and UpdateAtoms, so the panel's width
    // can be taken from it now.
    SetWidth(length);
    Build(0.0f, 0.5f);
    if (direction.y == 0.0f) {
        Body().SetY(h - half.y);
    }
    if (!locked) {
        handle = std::make_unique<DragHandle>(GetTheme(), Width(), GetButtonContext());
        handle->SetY(40.0f);
        handle->SignalClick.Connect([this] { OnHandleClick(); });
        handle->SignalDrag.Connect([this](float delta) { OnHandleDrag(delta); });
        handle->SignalDragBegun.Connect([this] { OnHandleDragBegun(); });
        handle->SignalDragEnded.Connect([this] { OnHandleDragEnded(); });
        dragContainer.AddChild(handle.get());
    }
    // Hidden until shown: off screen, body detached.
    RemoveChild(&Body());
    isBodyAttached = false;
    LateUpdate();
    // The first layout ran before the handle existed; this forced one gives the handle its span.
    UpdateAtoms(nullptr, true);
}

// Stops whatever could still call back into the toolbar, then detaches the handle and the buttons
// from their containers before the members are freed.
AssetToolbar::~AssetToolbar() {
    cityFlights.clear();
    upTween.Stop();
    TweenManager::Instance().StopTweensOf(this);
    if (handle) {
        handle->RemoveFromContainer();
    }
    for (auto& button : ownedButtons) {
        button->RemoveFromContainer();
    }
    buttonContainer.RemoveAllChildren();
    dragContainer.RemoveAllChildren();
    // A hidden toolbar has taken its body off; it is attached again so that the base is torn down
    // in the state in which it was built.
    if (!isBodyAttached) {
        AddChild(&Body());
    }
}

// ---- Buttons ----

void AssetToolbar::CreateAssetButton(AssetType kind, bool isActive) {
    // With an unlimited supply a count would say nothing, so the button is told not to show one.
    const bool showCount = !game.HasInfiniteAssets();
    std::unique_ptr<AssetButton> button;
    if (IsHorizontal()) {
        button = std::make_unique<CountAssetButton>(*this, game, kind, GetButtonContext(), showCount);
    } else {
        button = std::make_unique<StackedAssetButton>(*this, game, kind, GetButtonContext(), showCount);
    }
    // The toolbar hands touches to its buttons itself, in HandleSingleTouchBegan; a button
    // listening on its own as well would get them twice.
    button->DisableSingleTouch();
    // Inactive buttons show what the player has, but a press on them starts no build.
    if (isActive) {
        button->SignalPress.Connect([this](UI::Button* b, const FTouch* t) { OnAsset(b, t); });
    }
    buttonContainer.AddChild(button.get());
    // The raw pointer is stored before the move, which leaves `button` empty. ownedButtons alone
    // frees the buttons.
    assetButtons.push_back(button.get());
    ownedButtons.push_back(std::move(button));
}

void AssetToolbar::CreateButtons() {
    buttonContainer.SetIsVisible(false);
    Body().AddChild(&buttonContainer);
    const bool hasAssets = HasContent(content, AssetToolbarContent::Asset);
    const bool hasLines = HasContent(content, AssetToolbarContent::Line);
    if (hasAssets) {
        // Walks the enum's values from Locomotive to Bridge, so the row's order is the enum's
        // order and a reordering there shows here.
        for (int v = static_cast<int>(AssetType::Locomotive); v <= static_cast<int>(AssetType::Bridge); ++v) {
            const AssetType kind = static_cast<AssetType>(v);
            if (!Asset::IsPassive(kind)) {
                CreateAssetButton(kind, true);
            }
        }
    }
    if (hasLines) {
        const CityDefinition& definition = game.GetCity().Definition();
        const int total = game.Assets().GetTotalAssets(AssetType::Line);
        const std::vector<bool>* editable = definition.IsUgc() ? definition.CanEditLines() : nullptr;
        const float dl = lineButtonDiameter;
        for (int i = 0; i < definition.LineCount(); ++i) {
            // Equal to i > 9: the eleventh line and those after it go to the second row.
            const bool onSecondRow = static_cast<int>(lineButtons.size()) > 9;
            auto button =
                std::make_unique<LineButton>(*this, game, i, Rect(-dl / 2.0f, -dl / 2.0f, dl / 2.0f + SideOffset(), dl),
                                             game.CanRemoveTracks(), GetButtonContext(), onSecondRow);
            button->DisableSingleTouch();
            // A line the city's maker has closed to editing is hidden. Lines beyond the end of the
            // list count as editable.
            const bool hidden =
                editable && i < static_cast<int>(editable->size()) && !(*editable)[static_cast<std::size_t>(i)];
            // A hidden line's button joins neither the container nor the atoms, but it stays in
            // lineButtons, so that a position in that list remains the line's index, as GetButton
            // relies on.
            if (hidden) {
                button->SetAvailable(true);
            } else {
                button->SetAvailable(i < total);
                buttonContainer.AddChild(button.get());
                visibleLineButtons.push_back(button.get());
            }
            if (IsHorizontal()) {
                // Releasing a line's button raises the bottom toolbar through OnLine; wings don't
                // connect this.
                button->SignalRelease.Connect([this](UI::Button* b, const FTouch*) { OnLine(b); });
            }
            button->SignalSelect.Connect([this](LineButton* b, bool selected) { LineButtonSelected(b, selected); });
            button->SignalDelete.Connect([this](LineButton* b) { LineButtonDelete(b); });
            lineButtons.push_back(button.get());
            ownedButtons.push_back(std::move(button));
        }
    }
    if (hasAssets) {
        CreateAssetButton(AssetType::Crossing, false);
        CreateAssetButton(AssetType::Bridge, false);
    }
    // The atoms: [active upgrades] space [lines] space [passive upgrades].
    auto addAtom = [this](AssetToolbarButton* button, float width) {
        // An atom's index is the number of atoms before it, so the order of the calls below is the
        // order on screen.
        atoms.push_back(std::make_unique<AssetToolbarAtom>(*this, static_cast<int>(atoms.size()), button, width));
    };
    for (AssetButton* button : assetButtons) {
        if (!Asset::IsPassive(button->Type())) {
            addAtom(button, assetButtonDiameter);
        }
    }
    if (hasLines) {
        if (hasAssets) {
            // A null button with width -1 makes a spacer, needed just where lines and upgrades
            // share the toolbar.
            addAtom(nullptr, -1.0f);
        }
        for (LineButton* button : visibleLineButtons) {
            button->SetAtomWidth(lineButtonDiameter);
            addAtom(button, lineButtonDiameter);
        }
        if (hasAssets) {
            addAtom(nullptr, -1.0f);
        }
    }
    for (AssetButton* button : assetButtons) {
        if (Asset::IsPassive(button->Type())) {
            addAtom(button, assetButtonDiameter);
        }
    }
    for (auto& atom : atoms) {
        if (atom->Button()) {
            atom->Button()->SnapRadius();
        }
    }
    RestartAtoms();
}

// ---- Layout ----

float AssetToolbar::RestartAtoms() {
    for (AssetButton* button : assetButtons) {
        // The total counts as well as the free number, so a button stays when its last piece is in
        // use: with 0 free and 1 in total it still shows.
        const bool visible = (button->Count() >= 1 || game.Assets().GetTotalAssets(button->Type()) >= 1) &&
                             IsAssetVisible(button->Type());
        button->Atom()->SetVisibility(buttonContainer, visible, false, 0.0f);
        button->SnapRadius();
    }
    for (LineButton* button : lineButtons) {
        // Lines hidden by the city have no atom, hence the test.
        if (!button->IsAvailable() && button->Atom()) {
            button->Atom()->SetVisibility(buttonContainer, areUnavailableLinesVisible, false, 0.0f);
        }
    }
    for (auto& atom : atoms) {
        atom->Snap();
        if (atom->Button()) {
            atom->Button()->SnapRadius();
        }
    }
    return UpdateAtoms(nullptr, true);
}

// Places the atoms one after another and returns the strip's length. When no atom is changing and
// the call is not forced it returns 0 and leaves `length` as it was, so the 0 means "nothing
// done", not an empty strip.
float AssetToolbar::UpdateAtoms(const TimeInterval* time, bool forceUpdate) {
    const bool any = std::any_of(atoms.begin(), atoms.end(), [](const auto& atom) { return atom->RequiresUpdate(); });
    if (!any && !forceUpdate) {
        return 0.0f;
    }
    if (time) {
        for (auto& atom : atoms) {
            atom->Update(*time);
        }
    }
    // A bottom toolbar grows to the right, a wing downwards.
    const float sign = IsHorizontal() ? 1.0f : -1.0f;
    const bool isUgc = game.GetCity().Definition().IsUgc();
    float walk = 0.0f;
    float lastWidth = 0.0f;
    float secondRowCursor = 0.0f;
    int firstLine = -1;
    for (int i = 0; i < static_cast<int>(atoms.size()); ++i) {
        AssetToolbarAtom& atom = *atoms[static_cast<std::size_t>(i)];
        const float w = atom.Width();
        const float g = w / 2.0f;
        const bool isLine = dynamic_cast<LineButton*>(atom.Button()) != nullptr;
        // In a user-made city the lines after the tenth start over at the first line's position.
        // With the first line at atom 5, atoms 5 to 14 form the first row, 15 stands level with 5,
        // and 16 follows beside it. `walk` is not advanced here, so the second row does not
        // lengthen the strip.
        if (isLine && firstLine != -1 && i > firstLine + 9 && isUgc) {
            const float p = i > firstLine + 10 ? secondRowCursor + g : secondRowCursor;
            atom.SetPosition(p * sign);
            secondRowCursor = p + g;
        } else {
            // The first atom with a width is centred on 0, and later ones follow edge to edge.
            // Widths 80, 80 and 40 give centres 0, 80 and 140, with `walk` ending at 160.
            const float p = walk > 0.0f ? walk + g : walk;
            atom.SetPosition(p * sign);
            if (firstLine == -1 && isLine) {
                firstLine = i;
                secondRowCursor = p;
            }
            walk = p + g;
        }
        // Collapsed atoms are passed over, so that the length ends at the last one that takes up
        // room.
        if (w > 0.0f) {
            lastWidth = w;
        }
    }
    // The distance between the first and the last centre: 160 - 20 = 140 for the widths above.
    float result = walk - lastWidth / 2.0f;
    float leftWidth = 0.0f;
    if (IsHorizontal()) {
        const int placed = static_cast<int>(visibleLineButtons.size());
        bool centred = false;
        float midpoint = 0.0f;
        // Finds the point of the line buttons to put in the middle of the screen: halfway between
        // the first and at most the eighth in a user-made city, otherwise between the third and
        // fourth. Eight lines spaced 80 apart run from 0 to 560, so the midpoint is 280 and the
        // body moves to x -280. With fewer lines than the tests ask for, the body stays where it
        // is.
        if (isUgc && placed >= 3) {
            midpoint = (visibleLineButtons[0]->x() +
                        visibleLineButtons[static_cast<std::size_t>(std::min(placed - 1, 7))]->x()) /
                       2.0f;
            centred = true;
        } else if (!isUgc && placed >= 4) {
            midpoint = (visibleLineButtons[2]->x() + visibleLineButtons[3]->x()) / 2.0f;
            centred = true;
        }
        if (centred) {
            leftWidth = midpoint;
            Body().SetX(-leftWidth);
        }
        // On a screen 1024 wide this applies above about 683 points. Upgrades other than Crossing
        // move right by half the distance between the first two, 40 points for a spacing of 80,
        // and the strip is counted shorter by the same amount.
        if (result > ScreenWidth() * 2.0f / 3.0f && assetButtons.size() >= 2) {
            const float shift = (assetButtons[1]->x() - assetButtons[0]->x()) / 2.0f;
            result -= shift;
            for (AssetButton* button : assetButtons) {
                if (button->Type() != AssetType::Crossing) {
                    button->SetX(button->x() + shift);
                }
            }
        }
    }
    if (handle) {
        // The handle gets its extent on either side of the screen's centre, since the body was
        // shifted by leftWidth.
        handle->SetWidth(leftWidth, result - leftWidth);
    }
    length = result;
    return result;
}

// ---- Raising and lowering ----

void AssetToolbar::TweenDragContainer(Vector2 to, float duration, EaseType ease) {
    upTween.Stop();
    FContainer* container = &dragContainer;
    TweenConfig config;
    // The tween is filed under upTween's address and not under `this`, so that Show and Hide,
    // which stop the tweens of `this`, leave a rise or fall running.
    config.SetTarget(Watch(), &upTween)
        .Vector2Prop([container] { return container->GetPosition(); },
                     [container](Vector2 v) { container->SetPosition(v); }, to)
        .SetEaseType(ease);
    upTween = TweenManager::Instance().To(duration, std::move(config));
}

// Raises or lowers the strip together with the state that goes with it: the arrow shortcuts, the
// drop timer and, on the way down, the selection of lines.
void AssetToolbar::SetIsUp(bool value) {
    isUp = value;
    if (value && forceUpOnNextLineOpen) {
        // Cleared first, because SetIsForcedUp calls this method again with true; with the flag
        // still set the two would call each other without end.
        forceUpOnNextLineOpen = false;
        SetIsForcedUp(true);
    }
    if (handle) {
        handle->SetShortcutKey(value ? KeyCode::DownArrow : KeyCode::UpArrow);
        handle->LockButton().SetShortcutKey(value ? KeyCode::UpArrow : KeyCode::None);
    }
    if (value) {
        manualDropTimer = MANUAL_DROP_DELAY;
        // Compares squared distance, so anything within 0.00001 points counts as already there and
        // starts no tween.
        if ((dragContainer.GetPosition() - upPosition).SqrMagnitude() >= 1e-10f) {
            TweenDragContainer(upPosition, TWEEN_UP_TIME, EaseType::ElasticOut);
        }
    } else {
        if (handle) {
            handle->SetCanLock(false);
        }
        ignoreHoverUntilOverLost = true;
        DeselectAllLines();
        manualDropTimer = -1.0f;
        if ((dragContainer.GetPosition() - downPosition).SqrMagnitude() >= 1e-10f) {
            TweenDragContainer(downPosition, TWEEN_DOWN_TIME, EaseType::BackIn);
        }
    }
    // The row is made visible on the way down too, so that the buttons are seen sinking.
    buttonContainer.SetIsVisible(true);
}

// One alerting button is enough to hold the strip up, even when nobody has forced it.
bool AssetToolbar::IsForcedUp() const {
    if (isForcedUp) {
        return true;
    }
    return std::any_of(assetButtons.begin(), assetButtons.end(),
                       [](const AssetButton* b) { return b->IsAlerting(); }) ||
           std::any_of(lineButtons.begin(), lineButtons.end(), [](const LineButton* b) { return b->IsAlerting(); });
}

void AssetToolbar::SetIsForcedUp(bool value) {
    isForcedUp = value;
    if (value) {
        SetIsUp(true);
    } else {
        // Ending the force does not lower the strip at once; it starts the shorter or longer wait
        // of FORCED_DROP_DELAY.
        manualDropTimer = FORCED_DROP_DELAY;
    }
}

void AssetToolbar::SnapUp() {
    // SetIsUp comes first for its state changes; the tween it may have started is then stopped and
    // the end position set directly.
    SetIsUp(true);
    upTween.Stop();
    dragContainer.SetPosition(upPosition);
}

void AssetToolbar::ScheduleToolbarEvent(int uiEventType) {
    // The handle plays the sound, so a toolbar without one stays silent.
    if (handle) {
        handle->ScheduleUIEvent(static_cast<UIEventType>(uiEventType));
    }
}

void AssetToolbar::OnHandleClick() {
    SetIsUp(!isUp);
    // isUp has just been flipped by the line above, so it names the new state.
    ScheduleToolbarEvent(static_cast<int>(isUp ? UIEventType::AssetPanelUp : UIEventType::AssetPanelDown));
}

void AssetToolbar::OnHandleDragBegun() {
    isDragging = true;
    // Drag deltas are measured from the start of the drag, so its starting height is kept and each
    // delta is added to that. The drop timer is switched off so that it can't pull the strip away
    // from the finger.
    dragOrigin = dragContainer.y();
    manualDropTimer = -1.0f;
    buttonContainer.SetIsVisible(true);
}

void AssetToolbar::OnHandleDrag(float dragDelta) {
    upTween.Stop();
    const float target = dragOrigin + dragDelta;
    if (target < downPosition.y) {
        dragContainer.SetY(downPosition.y);
    } else if (target > upPosition.y) {
        // Above the top the strip resists: 40 points too far move it by 20, 120 by 30, and the 40
        // in the formula is a limit it can't reach.
        const float o = std::min(target - upPosition.y, RUBBER_BAND);
        dragContainer.SetY(upPosition.y + o / (o / 40.0f + 1.0f));
    } else {
        dragContainer.SetY(target);
    }
}

// Settles the strip on the nearer end. Between -71 and -11 the middle is -41: released at -40 it
// goes up, at -41 exactly it goes down, because the share must exceed one half.
void AssetToolbar::OnHandleDragEnded() {
    const float y = dragContainer.y();
    bool up = false;
    if (y > upPosition.y) {
        up = true;
    } else if (y <= downPosition.y) {
        dragContainer.SetY(downPosition.y);
    } else {
        up = (y - downPosition.y) / (upPosition.y - downPosition.y) > 0.5f;
    }
    SetIsUp(up);
    isDragging = false;
}

// ---- Showing and hiding ----

void AssetToolbar::Show(bool snap) {
    // The body has to be attached again before the slide, or an empty panel would move in.
    if (!isBodyAttached) {
        AddChild(&Body());
        isBodyAttached = true;
    }
    isShown = true;
    if (isRowHiddenByHide) {
        // The row comes back with the toolbar (a sandbox's edit mode hid it, not the player's drag).
        buttonContainer.SetIsVisible(true);
        isRowHiddenByHide = false;
    }
    // Also drops a hide still under way, whose completion would take the body off again.
    TweenManager::Instance().StopTweensOf(this);
    if (snap) {
        SetPosition(onPosition);
        return;
    }
    TweenConfig config;
    config.SetTarget(Watch(), this)
        .Vector2Prop([this] { return GetPosition(); }, [this](Vector2 v) { SetPosition(v); }, onPosition)
        .SetEaseType(EaseType::ElasticOut);
    TweenManager::Instance().To(ShowDuration, std::move(config));
}

void AssetToolbar::Hide() {
    // Set before the tween starts, since its completion reads it: the body is removed only if
    // nobody has shown the toolbar in the meantime.
    isShown = false;
    TweenManager::Instance().StopTweensOf(this);
    TweenConfig config;
    config.SetTarget(Watch(), this)
        .Vector2Prop([this] { return GetPosition(); }, [this](Vector2 v) { SetPosition(v); }, offPosition)
        .SetEaseType(EaseType::BackIn)
        .OnComplete([this] {
            if (isBodyAttached && !isShown) {
                RemoveChild(&Body());
                isBodyAttached = false;
            }
        });
    TweenManager::Instance().To(HideDuration, std::move(config));
    // Buttons of a lowered strip can be forced up on their own. The row is hidden just when there
    // are none, and the flag lets Show undo exactly this hiding.
    const bool anyForced =
        std::any_of(assetButtons.begin(), assetButtons.end(), [](const AssetButton* b) { return b->IsForcedUp(); }) ||
        std::any_of(lineButtons.begin(), lineButtons.end(), [](const LineButton* b) { return b->IsForcedUp(); });
    if (!isUp && !anyForced && buttonContainer.isVisible()) {
        buttonContainer.SetIsVisible(false);
        isRowHiddenByHide = true;
    }
}

void AssetToolbar::UpdateNotchState() {
    if (!IsHorizontal()) {
        Show(false);
    }
}

void AssetToolbar::HandleScreenTransition(bool isNewScreen) {
    if (isNewScreen && handle) {
        handle->ReleaseDrag();
    }
}

// Puts the toolbar back to its state before a game: off screen, body detached, timers at -1 (off),
// counts read afresh from the game's assets. It does not show the toolbar; that takes a call of
// Show.
void AssetToolbar::Restart() {
    cityFlights.clear();
    isRowHiddenByHide = false;
    if (handle) {
        handle->ReleaseDrag();
    }
    TweenManager::Instance().StopTweensOf(this);
    isDragging = false;
    upTween.Stop();
    // Without a handle the player could not raise the strip, and a pinned one is meant to stay up;
    // both start raised.
    if (!handle || handle->IsPinned()) {
        dragContainer.SetPosition(upPosition);
        buttonContainer.SetIsVisible(true);
        if (handle) {
            handle->SetShortcutKey(KeyCode::DownArrow);
            handle->LockButton().SetShortcutKey(KeyCode::UpArrow);
        }
    } else {
        isUp = false;
        handle->SetShortcutKey(KeyCode::UpArrow);
        handle->LockButton().SetShortcutKey(KeyCode::None);
        handle->SetCanLock(false);
        dragContainer.SetPosition(downPosition);
        buttonContainer.SetIsVisible(false);
    }
    dragContainer.SetIsVisible(true);
    SetPosition(offPosition);
    if (isBodyAttached) {
        RemoveChild(&Body());
        isBodyAttached = false;
    }
    isShown = false;
    isForcedUp = false;
    manualDropTimer = -1.0f;
    // Pending actions and the touched button belong to the old game, so they are dropped before
    // the buttons restart.
    actions.clear();
    activeButton = nullptr;
    hoverTimer = actionTimer = autoDropTimer = -1.0f;
    suppressHover = ignoreHoverUntilOverLost = false;
    pulseAlertTimer = pulseRestoreTimer = -1.0f;
    DeselectAllLines();
    for (AssetButton* button : assetButtons) {
        button->Restart();
        button->SetCount(game.Assets().GetAvailableAssets(button->Type()));
    }
    const int total = game.Assets().GetTotalAssets(AssetType::Line);
    for (LineButton* button : lineButtons) {
        button->Restart();
        button->SetAvailable(button->LineIndex() < total);
        button->SetIsActive(game.GetCity().GetLineByIndex(button->LineIndex()) != nullptr);
    }
    // Has to come before RestartAtoms, which reads the hidden kinds and the counts set above to
    // decide which upgrades show.
    hiddenAssets.clear();
    RestartAtoms();
}

// Brings the line buttons in step with the city and lays the strip out again. Unlike Restart it
// leaves the panel's place, the upgrades' counts and the hidden kinds alone.
void AssetToolbar::Sync() {
    const int total = game.Assets().GetTotalAssets(AssetType::Line);
    // A bottom toolbar rises along y, a wing moves along x.
    const float raise = IsHorizontal() ? dragContainer.y() : dragContainer.x();
    for (LineButton* button : lineButtons) {
        button->Restart();
        button->SetAvailable(button->LineIndex() < total);
        button->SetIsActive(game.GetCity().GetLineByIndex(button->LineIndex()) != nullptr);
        button->UpdateHeight(isUp, raise);
    }
    buttonContainer.SetIsVisible(false);
    RestartAtoms();
}

void AssetToolbar::SetAdditionalButtonOffset(int value) {
    if (value == additionalButtonOffset) {
        return;
    }
    // The old offset is taken back before the new one is applied, so the value is absolute:
    // setting 2 and then 1 leaves the body one step from its base, not three.
    MoveButtons(-additionalButtonOffset);
    additionalButtonOffset = value;
    MoveButtons(value);
}

void AssetToolbar::MoveButtons(int steps) {
    // A bottom toolbar has no column to shift.
    if (IsHorizontal()) {
        return;
    }
    Body().SetY(Body().y() + buttonDiameter * AspectRatioDelta() * static_cast<float>(steps));
}

// ---- Visibility ----

bool AssetToolbar::IsHandleVisible() const {
    // Without a handle the answer is true, so a wing does not report its handle as switched off.
    return !handle || handle->isVisible();
}

void AssetToolbar::SetIsHandleVisible(bool value) {
    if (handle) {
        handle->SetIsVisible(value);
        handle->SetIsEnabled(value);
    }
}

void AssetToolbar::SetAreLinesVisible(bool value) {
    areLinesVisible = value;
    // On a toolbar shared with upgrades the row holds both, so hiding it would hide the upgrades
    // too; there the value is just recorded.
    if (content == AssetToolbarContent::Line) {
        buttonContainer.SetIsVisible(value);
    }
}

void AssetToolbar::SetAreUnavailableLinesVisible(bool value) {
    areUnavailableLinesVisible = value;
    float delay = 0.0f;
    for (LineButton* button : lineButtons) {
        if (button->IsAvailable() || !button->Atom()) {
            continue;
        }
        if (value) {
            // Appearing lines are staggered by a third of a second: the first waits 1/3 s, the
            // third 1 s. When hiding, the delay stays 0 and they go together.
            delay += 1.0f / 3.0f;
        }
        button->Atom()->SetVisibility(buttonContainer, value, value, delay);
    }
}

void AssetToolbar::SetAreAssetsVisible(bool value) {
    if (!HasContent(content, AssetToolbarContent::Asset)) {
        return;
    }
    for (AssetButton* button : assetButtons) {
        if (value) {
            auto it = std::find(hiddenAssets.begin(), hiddenAssets.end(), button->Type());
            if (it != hiddenAssets.end()) {
                hiddenAssets.erase(it);
            }
        } else {
            hiddenAssets.push_back(button->Type());
        }
        button->Atom()->SetVisibility(buttonContainer, value, value, 0.0f);
    }
    // A raise that was waiting for the next line to open is redeemed by showing the upgrades as
    // well. The flag is cleared first so that SetIsUp does not act on it again.
    if (value && forceUpOnNextLineOpen) {
        forceUpOnNextLineOpen = false;
        SetIsForcedUp(true);
    }
}

bool AssetToolbar::IsAssetVisible(AssetType type) const {
    return std::find(hiddenAssets.begin(), hiddenAssets.end(), type) == hiddenAssets.end();
}

void AssetToolbar::SetAssetVisible(AssetType type, bool visible, bool applyImmediately) {
    if (!HasContent(content, AssetToolbarContent::Asset)) {
        return;
    }
    if (visible) {
        hiddenAssets.erase(std::remove(hiddenAssets.begin(), hiddenAssets.end(), type), hiddenAssets.end());
    } else if (IsAssetVisible(type)) {
        hiddenAssets.push_back(type);
    }
    // Without applyImmediately the list alone changes, and the buttons follow at the next
    // RestartAtoms.
    if (!applyImmediately) {
        return;
    }
    if (AssetButton* button = GetButton(type)) {
        button->Atom()->SetVisibility(buttonContainer, visible, visible, 0.0f);
    }
    if (forceUpOnNextLineOpen) {
        forceUpOnNextLineOpen = false;
        SetIsForcedUp(true);
    }
}

// ---- Queries ----

AssetButton* AssetToolbar::GetButton(AssetType type) const {
    for (AssetButton* button : assetButtons) {
        if (button->Type() == type) {
            return button;
        }
    }
    return nullptr;
}

LineButton* AssetToolbar::GetButton(int lineIndex) const {
    // The index is the line's own, since hidden lines keep their place in the list; anything out
    // of range gives null.
    if (lineIndex < 0 || lineIndex >= static_cast<int>(lineButtons.size())) {
        return nullptr;
    }
    return lineButtons[static_cast<std::size_t>(lineIndex)];
}

AssetToolbarAtom* AssetToolbar::GetAtom(int index) const {
    if (index < 0 || index >= static_cast<int>(atoms.size())) {
        return nullptr;
    }
    return atoms[static_cast<std::size_t>(index)].get();
}

Vector2 AssetToolbar::GetGlobalButtonPosition(Vector2 localButtonPosition) {
    return buttonContainer.LocalToGlobal(localButtonPosition);
}

float AssetToolbar::Height() const {
    // Measured by the first upgrade's radius, so a toolbar of lines alone reports 0.
    return assetButtons.empty() ? 0.0f : assetButtons.front()->Radius();
}

float AssetToolbar::DropTimer() const {
    // The longer of the two waits decides, and a lowered strip reports -1, the value for a timer
    // that is off.
    return isUp ? std::max(autoDropTimer, manualDropTimer) : -1.0f;
}

// ---- Following the drag container ----

void AssetToolbar::LateUpdate() {
    // Passes the drag container's current travel to the buttons, so they follow a drag or a tween
    // in progress and not just its end points.
    const float panelHeight = IsHorizontal() ? dragContainer.y() : dragContainer.x();
    for (AssetButton* button : assetButtons) {
        button->UpdateHeight(false, panelHeight);
    }
    for (LineButton* button : lineButtons) {
        button->UpdateHeight(false, panelHeight);
    }
}

// ---- Touches ----

bool AssetToolbar::HandleSingleTouchBegan(const FTouch& touch) {
    // Upgrades are asked before lines and the first taker wins, which settles overlaps. A button
    // without a container is not on screen and is passed over.
    for (AssetButton* button : assetButtons) {
        if (button->container() && button->isVisible() && button->HandleSingleTouchBegan(touch)) {
            activeButton = button;
            return true;
        }
    }
    for (LineButton* button : lineButtons) {
        if (button->container() && button->isVisible() && button->HandleSingleTouchBegan(touch)) {
            activeButton = button;
            return true;
        }
    }
    return false;
}

void AssetToolbar::HandleSingleTouchMoved(const FTouch& touch) {
    if (activeButton) {
        activeButton->HandleSingleTouchMoved(touch);
    }
}

void AssetToolbar::HandleSingleTouchEnded(const FTouch& touch) {
    if (activeButton) {
        AssetToolbarButton* button = activeButton;
        // Cleared before the call, because the button's handlers may lead back into the toolbar,
        // which should then no longer see a touch in progress.
        activeButton = nullptr;
        button->HandleSingleTouchEnded(touch);
    }
}

void AssetToolbar::HandleSingleTouchCanceled(const FTouch& touch) {
    HandleSingleTouchEnded(touch);
}

void AssetToolbar::ResetButtonContext() {
    if (ButtonContext* context = GetButtonContext()) {
        context->Reset(true);
    }
}

// ---- Button callbacks ----

void AssetToolbar::OnAsset(UI::Button* button, const FTouch* touch) {
    auto* assetButton = dynamic_cast<AssetButton*>(button);
    IAssetBuilder* builder = game.GetAssetBuilder();
    // The build starts at the finger's position, so a press that comes without a touch is ignored,
    // as is one when the game has no builder.
    if (!assetButton || !builder || !touch) {
        return;
    }
    const ::TrainDefinition* trains = game.GetCity().Definition().TrainDefinition();
    // A city without a train definition falls back to a capacity of 6.
    builder->NewAsset(assetButton->Type(), trains ? trains->Capacity() : 6, touch->position, nullptr);
}

void AssetToolbar::OnLine(UI::Button* button) {
    auto* lineButton = dynamic_cast<LineButton*>(button);
    // Raises the strip just for a release that left the line selected and active; a line already
    // mothballed does not count.
    if (!lineButton || !lineButton->IsSelected() || !lineButton->IsActive()) {
        return;
    }
    if (const Line* line = lineButton->Line(); line && line->IsMothballed()) {
        return;
    }
    // One line stays selected at a time, so the others are deselected and their own small buttons
    // snapped away.
    for (LineButton* other : lineButtons) {
        if (other != lineButton) {
            other->SetIsSelected(false);
            other->SnapAssetButtons();
        }
    }
    SetIsUp(true);
}

void AssetToolbar::LineButtonSelected(LineButton* button, bool isSelected) {
    // Mirrors the button's selection in the simulation's line. A button whose line has not been
    // drawn has none, hence the test.
    if (::Line* line = button->Line()) {
        line->SetIsSelected(isSelected);
    }
}

void AssetToolbar::LineButtonDelete(LineButton* button) {
    if (::Line* line = button->Line()) {
        // The line is mothballed and not destroyed here, which is why OnLine has to test for that
        // state.
        line->Mothball();
    }
}

void AssetToolbar::DeselectAllLines() {
    // Hidden lines are included, and a drag still running on a button is cancelled with the
    // selection. SetIsUp(false) and Restart rely on both.
    for (LineButton* button : lineButtons) {
        button->SetIsSelected(false);
        button->CancelDrag();
    }
}
