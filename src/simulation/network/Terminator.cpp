/*
 * Lays, draws and takes touches for the stub that closes a line's end with a bar. GenerateTracks
 * sets the free stop at stem length from the anchored platform and lets Link lay the pieces;
 * GenerateGeo then draws the bar across that stop and stores the two segments that HandleCentre
 * and DistanceToPoint read. Both do no work of their own without an anchored stop. The bar is a
 * separate sprite, so visibility, colour, partition and release are each passed to Link first and
 * then repeated for it.
 */
#include "simulation/network/Terminator.h"

#include "base/Format.h"
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "math/Direction.h"
#include "math/PlaneGeometry.h"
#include "math/Vector2Extensions.h"
#include "simulation/City.h"
#include "simulation/common/ICityGame.h"
#include "simulation/common/IStationEditor.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineEditing.h"
#include "simulation/network/LinkBuilder.h"
#include "simulation/network/NetworkScene.h"

#include <algorithm>

int Terminator::GetPartitionId(const Line& line) {
    return NetworkScene::Partition(line.GetCity().IsPreview() ? &Scene::PreviewLinePartitionId
                                                              : &Scene::TerminatorPartitionId);
}

Terminator::Terminator(Line* owner, int linkId, float scale)
    : Link(owner, owner->Type(), LinkState::ACTIVE, linkId, GetPartitionId(*owner)), lengthScale(scale) {
    City& city = owner->GetCity();
    handle = std::make_unique<LinkSprite>(&city.GetCityLayer().TerminatorLayer(), city.Definition().GetTheme(),
                                          GetPartitionId(*owner), city.IsPreview() ? city.Definition().Order() : -1,
                                          city.Layer());
    handle->SetColor(Color());
    // Comes last because Refresh shows, hides and scales the bar, which must exist by then.
    Refresh();
}

Terminator::~Terminator() {
    if (!IsReleased()) {
        Terminator::Release(false);
    }
}

std::string Terminator::ToString() const {
    return Veldra::FormatV("[Terminator: Line={0}]", GetLine() ? GetLine()->Index() : -1);
}

bool Terminator::TerminatorVisible() const {
    const Line* owner = GetLine();
    // A terminator without a line counts as visible, whereas one on a loop is hidden when its city
    // has no game.
    if (!owner || !owner->IsLooping()) {
        return true;
    }
    ICityGame* game = owner->GetCity().Game();
    return game && game->Mode() != GameMode::EXTREME; // a game that allows tracks to be removed
}

void Terminator::Refresh() {
    barVisible = TerminatorVisible();
    SetIsVisible(barVisible);
    const Line* owner = GetLine();
    // Tests the present state and not a change of it, so each call on an animated line scales a
    // visible bar in again.
    if (barVisible && owner && owner->IsAnimated()) {
        if (Sprite()) {
            Sprite()->ScaleIn(ScaleInTime);
        }
        if (handle) {
            handle->ScaleIn(ScaleInTime);
        }
    }
}

void Terminator::SetIsVisible(bool value) {
    Link::SetIsVisible(value);
    if (handle) {
        handle->SetIsVisible(value);
    }
}

void Terminator::OnMessageShow() {
    Link::OnMessageShow();
    if (handle) {
        handle->SetPartitionId(NetworkScene::Partition(&Scene::TipTargetPartitionId));
    }
}

void Terminator::OnMessageHide() {
    Link::OnMessageHide();
    // The normal partition is worked out from the line, so without one the bar stays in the
    // partition it has.
    if (handle && GetLine()) {
        handle->SetPartitionId(GetPartitionId(*GetLine()));
    }
}

void Terminator::UpdateColor(float duration) {
    Link::UpdateColor(duration);
    if (handle) {
        handle->TweenToColor(Color(), duration);
    }
}

LinkStop* Terminator::AnchoredStop() {
    for (int i = 0; i < 2; ++i) {
        // Both conditions must hold, which lets callers take OtherStop() of the result as the free
        // end.
        if (GetStop(i).GetStation() && GetStop(i).ConnectedStop()) {
            return &GetStop(i);
        }
    }
    return nullptr;
}

const LinkStop* Terminator::AnchoredStop() const {
    return const_cast<Terminator*>(this)->AnchoredStop();
}

Vector2 Terminator::HandleCentre() const {
    if (!collisionLines[1].IsNull()) {
        return (collisionLines[1].Start() + collisionLines[1].End()) * 0.5f;
    }
    const LinkStop* anchored = AnchoredStop();
    return anchored ? anchored->Position() : Vector2();
}

float Terminator::DistanceToPoint(Vector2 point) const {
    float best = -1.0f;
    for (const LineSegment& segment : collisionLines) {
        if (!segment.IsNull()) {
            float d = Geometry::GetDistance(segment, point);
            // The starting -1 marks that nothing has been measured yet; a plain minimum would keep
            // it for good.
            best = best < 0.0f ? d : std::min(best, d);
        }
    }
    // A bar with no segments laid yet is nowhere: no touch reaches it.
    return best < 0.0f ? -1.0f : std::max(best - Line::LineWidth / 2.0f, 0.0f);
}

float Terminator::StemLengthFor(int platform) const {
    // At a length scale of 1, platform 0 gives 54, and each higher platform takes off one line
    // width.
    return StemLength * lengthScale - Line::LineWidth * static_cast<float>(platform);
}

bool Terminator::HandleTouchBegan(Vector2 point) {
    const City* owner = GetCity();
    // The installed editor stands in only when there is no city; a city whose own editor is null
    // refuses the touch.
    ILineEditor* editor = owner ? owner->LineEditor() : LineEditing::Installed();
    if (!TerminatorVisible() || !editor) {
        return false;
    }
    editor->HandleTerminatorTouchBegan(*this, point);
    return true;
}

bool Terminator::OnlyTouchOnMove() const {
    const City* owner = GetCity();
    const ILineEditor* editor = owner ? owner->LineEditor() : nullptr;
    return !(editor && editor->IsStationEditModeActive());
}

void Terminator::HandleTouchBegan(ITouchGame& game, Vector2 position) {
    if (game.IsEditModeActive() && game.GetStationEditor()) {
        if (TerminatorVisible()) {
            game.GetStationEditor()->HandleLinkTouchBegan(*this);
        }
        // In edit mode the touch ends here even when the bar is hidden, so it never reaches the
        // line editor as well.
        return;
    }
    HandleTouchBegan(game.ScreenToCity(position));
}

bool Terminator::Configure() {
    // Set while GenerateTracks moves the free stop; reporting success here keeps that move from
    // starting another configuration.
    if (suppressConfiguration) {
        return true;
    }
    return LinkBuilder::Instance().ConfigureTerminator(*this);
}

void Terminator::Remove(bool tween) {
    if (GetLine()) {
        GetLine()->RemoveTerminator(this, tween);
    } else {
        Release(tween);
    }
}

void Terminator::Release(bool tween) {
    // Read before Link::Release, which can change the answer, so that the bar's sprite is let go
    // on the first release only.
    const bool wasReleased = IsReleased();
    Link::Release(tween);
    if (!wasReleased) {
        ReleaseSprite(handle, tween);
    }
    barVisible = false;
}

void Terminator::HandleStopConnectionChanged(LinkStop& stop) {
    if (!IsReleased()) {
        // Goes to the builder directly and not through Configure, so suppressConfiguration has no
        // say here.
        LinkBuilder::Instance().ConfigureTerminator(*this);
    }
    Link::HandleStopConnectionChanged(stop);
}

void Terminator::GenerateTracks() {
    LinkStop* anchored = AnchoredStop();
    if (!anchored || !anchored->ConnectedStop()) {
        return;
    }
    Vector2 d = Direction::ToVector(anchored->Direction());
    Vector2 start = anchored->PlatformPosition();
    suppressConfiguration = true;
    // With a platform at (100, 50), direction (1, 0), platform 0 and scale 1, the free stop lands
    // at (154, 50). It must be there before Link lays the pieces between the two stops.
    anchored->OtherStop()->SetPosition(start + d * StemLengthFor(anchored->Platform()));
    suppressConfiguration = false;
    Link::GenerateTracks();
}

void Terminator::GenerateGeo(bool) {
    Link::GenerateGeo(false);
    LinkStop* anchored = AnchoredStop();
    if (!anchored) {
        return;
    }
    LinkStop* free = anchored->OtherStop();
    Vector2 v = Direction::ToVector(Direction::Opposite(free->Direction()));
    // The bar runs along the tangent, half its length to each side: a free stop at (154, 50) with
    // tangent (0, 1) gives ends at y 69.575 and 30.425.
    Vector2 t = Vector2Extensions::GetTangent(v);
    Vector2 p = free->Position();
    FPath bar(false);
    bar.AddPoint(p + t * (BarLength / 2.0f));
    bar.AddPoint(p - t * (BarLength / 2.0f));
    if (handle) {
        // Without this, each rebuild would add one more bar to those already drawn.
        handle->Clear();
        handle->AddPath(std::move(bar), true, false, false);
    }
    collisionLines[0] = LineSegment(anchored->Position(), free->Position());
    // The ends are worked out afresh because the path was moved into the handle above.
    collisionLines[1] = LineSegment(p + t * (BarLength / 2.0f), p - t * (BarLength / 2.0f));
}
