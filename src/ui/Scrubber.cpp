/*
 * Draws a two-layer bar with a draggable disc and keeps both in step with one number, the cursor
 * position. Playback and dragging both feed SetCursorPosition, which stores the value, has
 * UpdateCursorPosition move the disc and stretch the played bar, and then raises SignalPosition.
 * The played bar is never rebuilt: one end of its mesh is moved in place, which ties the code to
 * the vertex numbering of BuildTimelineGeo. A press must come before a move, because it stores the
 * grab offset that the move adds, and it also stops playback.
 */
#include "ui/Scrubber.h"

#include "content/UIConstants.h"
#include "engine/TweenConfig.h"
#include "engine/TweenManager.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "ui/ButtonContext.h"

#include <algorithm>

namespace {

int MenuGeoPartition() {
    Scene* scene = Scene::Current();
    return scene ? scene->MenuGeoPartitionId() : -1;
}

// The vertices of the bar's right end (its left end is the even ones).
constexpr int RightEnd[] = {1, 3, 5, 7, 9, 11};
// Both arrays must keep the same length: UpdateCursorPosition picks one with a conditional
// expression, and arrays of different sizes would decay to pointers, which a range loop can't
// walk.
constexpr int LeftEnd[] = {0, 2, 4, 6, 8, 10};

} // namespace

ScrubberHandle::ScrubberHandle(const Theme* handleTheme, ButtonContext* context, int layer)
    : CircleButton(handleTheme, context, layer, -1, false, 1.0f, true) {
    if (FInstancedGeoSprite* ring = Circle()) {
        ring->SetScale(0.6f);
        ring->SetColor(UI::Constants::BLACK.GetColor(handleTheme));
    }
    // A negative layer gets no inner disc, hence the null check in HandleThemeChanged. The disc's
    // 0.53 against the ring's 0.6 leaves the dark rim showing.
    if (layer >= 0) {
        innerCircle =
            std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircleTiny(), MenuGeoPartition(), layer);
        innerCircle->SetScale(0.53f);
        innerCircle->SetColor(UI::Constants::WHITE.GetColor(handleTheme));
        CircleContainer().AddChild(innerCircle.get());
    }
}

ScrubberHandle::~ScrubberHandle() = default;

void ScrubberHandle::HandleThemeChanged(const Theme* newTheme) {
    CircleButton::HandleThemeChanged(newTheme);
    if (innerCircle) {
        innerCircle->SetColor(UI::Constants::WHITE.GetColor(newTheme));
    }
    if (FInstancedGeoSprite* ring = Circle()) {
        ring->SetColor(UI::Constants::BLACK.GetColor(newTheme));
    }
}

// Vertices 0 to 3 are the opaque corners; 4 to 11 repeat them with alpha 0 and an outward
// direction, two per side, to form the fringe. Left and right alternate, so even indices lie at
// minX and odd ones at maxX. Reordering them would break LeftEnd and RightEnd.
std::shared_ptr<FGeo> Scrubber::BuildTimelineGeo(float minX, float maxX, float h) {
    auto geo = std::make_shared<FGeo>(FFacetType::Triangle, true, AllVertexChannels);
    const Vector2 corners[] = {{minX, h}, {maxX, h}, {minX, -h}, {maxX, -h}};
    for (const Vector2 c : corners) {
        geo->AddVertex(c, Vector2(), 255, false);
    }
    geo->AddVertex(corners[0], Vector2(0.0f, 1.0f), 0, false);
    geo->AddVertex(corners[1], Vector2(0.0f, 1.0f), 0, false);
    geo->AddVertex(corners[0], Vector2(-1.0f, 0.0f), 0, false);
    geo->AddVertex(corners[1], Vector2(1.0f, 0.0f), 0, false);
    geo->AddVertex(corners[2], Vector2(-1.0f, 0.0f), 0, false);
    geo->AddVertex(corners[3], Vector2(1.0f, 0.0f), 0, false);
    geo->AddVertex(corners[2], Vector2(0.0f, -1.0f), 0, false);
    geo->AddVertex(corners[3], Vector2(0.0f, -1.0f), 0, false);
    // Two triangles fill the core, eight form the four side fringes and the last four close the
    // gaps at the corners.
    static constexpr int Faces[][3] = {{0, 1, 2}, {2, 1, 3}, {4, 5, 0},  {0, 5, 1},  {6, 0, 8},
                                       {8, 0, 2}, {1, 7, 3}, {3, 7, 9},  {2, 3, 10}, {10, 3, 11},
                                       {6, 4, 0}, {5, 7, 1}, {8, 2, 10}, {3, 9, 11}};
    for (const auto& f : Faces) {
        geo->AddFace(f[0], f[1], f[2]);
    }
    geo->Build();
    return geo;
}

Scrubber::Scrubber(const Theme* scrubberTheme, float barWidth, bool isReverse)
    : reverse(isReverse), width(barWidth), theme(scrubberTheme) {
    const int partition = MenuGeoPartition();
    timelineGeo = BuildTimelineGeo(-width / 2.0f, width / 2.0f, timelineHeight);
    timelineSprite = std::make_unique<FGeoSprite>(timelineGeo, partition, 1);
    timelineSprite->SetColor(UI::Constants::BLACK.Resolve());
    AddChild(timelineSprite.get());

    // The played bar starts with no length, both ends at the inset start: for a width of 200 that
    // is x = -98, or 98 when mirrored. UpdateCursorPosition later moves only the other end.
    const float s = reverse ? -(-width / 2.0f + timelineBorder) : -width / 2.0f + timelineBorder;
    timelinePlayedGeo = BuildTimelineGeo(s, s, timelineBorder);
    timelinePlayedSprite = std::make_unique<FGeoSprite>(timelinePlayedGeo, partition, 1);
    timelinePlayedSprite->SetColor(UI::Constants::WHITE.Resolve());
    AddChild(timelinePlayedSprite.get());

    // The context is declared before the cursor in the class, so it is destroyed after the button
    // that holds a pointer to it.
    cursorContext = std::make_unique<ButtonContext>();
    cursor = std::make_unique<ScrubberHandle>(theme, cursorContext.get(), 1);
    cursor->SignalPress.Connect([this](UI::Button*, const FTouch* touch) {
        if (touch) {
            OnCursorPress(touch->position);
        }
    });
    cursor->SignalMove.Connect([this](UI::Button*, const FTouch* touch) {
        if (touch) {
            OnCursorMove(touch->position);
        }
    });
    AddChild(cursor.get());

    cursorPosition = 0.0f;
    UpdateCursorPosition();
}

Scrubber::~Scrubber() {
    // The tween's callbacks capture this, so it is stopped before the members go.
    playTween.Stop();
    if (cursor) {
        cursor->Release();
    }
}

void Scrubber::SetCursorPosition(float value) {
    // An equal value raises nothing, so listeners hear real changes only.
    if (value == cursorPosition) {
        return;
    }
    cursorPosition = value;
    UpdateCursorPosition();
    SignalPosition.Raise(*this, cursorPosition);
}

void Scrubber::UpdateCursorPosition() {
    const float p = cursorPosition;
    // With a width of 200 and p = 0.25 the cursor sits at x = -50, or at 50 when mirrored.
    cursor->SetX(reverse ? -width / 2.0f + width * (1.0f - p) : -width / 2.0f + width * p);
    const float length = p * (width - 8.0f);
    const float moving = reverse ? width / 2.0f - timelineBorder - length : -width / 2.0f + timelineBorder + length;
    std::vector<Vector2>& vertices = timelinePlayedGeo->vertices();
    for (int index : reverse ? LeftEnd : RightEnd) {
        vertices[static_cast<std::size_t>(index)].x = moving;
    }
    // The vertices were written directly, so the geometry and then its sprite have to be told, or
    // the old shape could stay on screen.
    timelinePlayedGeo->HandleVerticesChanged();
    timelinePlayedSprite->dirtyMesh();
    timelinePlayedSprite->SetNeedsRedraw(true);
}

void Scrubber::Play(float duration) {
    // The jump back to 0 goes through the setter, so listeners hear it before playback starts.
    if (cursorPosition == 1.0f) {
        SetCursorPosition(0.0f);
    }
    playTween.Stop();
    TweenConfig config;
    config.SetTarget(Watch(), this)
        .FloatProp([this] { return cursorPosition; }, [this](float v) { SetCursorPosition(v); }, 1.0f)
        .OnComplete([this] {
            // Cleared before the signal: a listener may call Play again, and clearing afterwards
            // would throw away the new handle.
            playTween = TweenHandle();
            SignalStop.Raise(*this);
        });
    // Only the remaining share of the time is used, which keeps the speed the same from any start:
    // from 0.25 with a duration of 8, the tween lasts 6 seconds.
    playTween = TweenManager::Instance().To((1.0f - cursorPosition) * duration, std::move(config));
}

// Raises SignalPause even if nothing was playing, so each press on the cursor is reported as a
// pause.
void Scrubber::Pause() {
    playTween.Stop();
    SignalPause.Raise(*this);
}

void Scrubber::HandleThemeChanged(const Theme* newTheme) {
    cursor->HandleThemeChanged(newTheme);
    timelineSprite->SetColor(UI::Constants::BLACK.GetColor(newTheme));
    timelinePlayedSprite->SetColor(UI::Constants::WHITE.GetColor(newTheme));
}

void Scrubber::OnCursorPress(Vector2 touchStagePosition) {
    // Remembers how far the finger is from the cursor's centre, so that the cursor doesn't jump
    // under it on the first move.
    cursorPressOffset = cursor->LocalToGlobal(Vector2()) - touchStagePosition;
    Pause();
}

void Scrubber::OnCursorMove(Vector2 touchStagePosition) {
    // Both ends are taken to global coordinates, so the bar's placement and scale are accounted
    // for. With ends at 100 and 500, an offset of -10 and a touch at 330, p is (330 - 10 - 100) /
    // 400 = 0.55, or 0.45 when mirrored.
    const float left = LocalToGlobal(Vector2(-width / 2.0f, 0.0f)).x;
    const float right = LocalToGlobal(Vector2(width / 2.0f, 0.0f)).x;
    // A bar with no extent on screen would divide by zero below.
    if (right == left) {
        return;
    }
    const float p = std::clamp((touchStagePosition.x + cursorPressOffset.x - left) / (right - left), 0.0f, 1.0f);
    SetCursorPosition(reverse ? 1.0f - p : p);
}
