/*
 * Answers questions about the joint between two stops and frees it when nothing needs it. The two
 * stop pointers and the two welds share one index, so each lookup by stop goes through
 * GetStopIndex. Who holds the joint decides its shape: with both stops holding it, it is drawn as
 * a curve of its own, while a discontinuous joint held by one stop is a branch that takes its
 * radius and curve partly from the joint of the other stop. Connect sets up that holding, and
 * Release and ReleaseIfUnheld end it.
 */
#include "simulation/network/LinkConnection.h"

#include "base/Debug.h"
#include "base/ExitSafePool.h"
#include "base/Format.h"
#include "math/Direction.h"
#include "simulation/network/Link.h"

#include <algorithm>

void* LinkConnection::operator new(std::size_t size) {
    return ExitSafePool<LinkConnection>::Allocate(size);
}

void LinkConnection::operator delete(void* p, std::size_t size) noexcept {
    ExitSafePool<LinkConnection>::Deallocate(p, size);
}

// The null test matters because Release clears the slots: without it a null argument would match
// an emptied slot and return 0 instead of -1.
int LinkConnection::GetStopIndex(const LinkStop* stop) const {
    if (stop && stops[0] == stop) {
        return 0;
    }
    if (stop && stops[1] == stop) {
        return 1;
    }
    return -1;
}

LinkStop* LinkConnection::GetOtherStop(const LinkStop* stop) const {
    int i = GetStopIndex(stop);
    return i == -1 ? nullptr : stops[static_cast<std::size_t>(1 - i)];
}

LineSegment LinkConnection::GetWeld(const LinkStop* stop) const {
    int i = GetStopIndex(stop);
    return i == -1 ? LineSegment() : welds[static_cast<std::size_t>(i)];
}

void LinkConnection::SetWeld(const LinkStop* stop, const LineSegment& weld) {
    int i = GetStopIndex(stop);
    if (i != -1) {
        welds[static_cast<std::size_t>(i)] = weld;
    }
}

bool LinkConnection::IsContinuous() const {
    if (forceDiscontinuous || !stops[0] || !stops[1]) {
        return false;
    }
    // The difference counts 45-degree steps, so two directions 90 degrees apart give 2 and the
    // train runs through, while 45 degrees gives 1 and it has to reverse. SetIsContinuous(false)
    // overrules the geometry in the test above.
    return Direction::Difference(stops[0]->Direction(), stops[1]->Direction()) > 1;
}

bool LinkConnection::IsHeldBy(const LinkStop* stop) const {
    return stop && stop->Connection() == this;
}

bool LinkConnection::IsReciprocal() const {
    return IsHeldBy(stops[0]) && IsHeldBy(stops[1]);
}

// Gives 0 until both links are LIVE, so no track is cut back for a link in another state. In b and
// r, -1 is a marker for "curved" that becomes CurvedWeldRadius further down.
float LinkConnection::WeldRadius() const {
    if (!stops[0] || !stops[1] || !stops[0]->GetLink() || !stops[1]->GetLink()) {
        return 0.0f;
    }
    auto live = [](const LinkStop* stop) { return HasAnyFlag(stop->GetLink()->State(), LinkState::LIVE); };
    if (!live(stops[0]) || !live(stops[1])) {
        return 0.0f;
    }
    float b = -1.0f;
    // When both stops share one platform point, a gap of three or more steps is straight enough to
    // need no curve. Opposite directions (4 steps) on one point give radius 0, a right angle (2
    // steps) gives 30, and opposite directions on two different platform points give 30 again,
    // because the tracks must shift sideways.
    if ((stops[0]->PlatformPosition() - stops[1]->PlatformPosition()).SqrMagnitude() < 1e-10f) {
        b = Direction::Difference(stops[0]->Direction(), stops[1]->Direction()) < 3 ? -1.0f : 0.0f;
    }
    float r = IsContinuous() ? b : 0.0f;
    if (r == -1.0f) {
        r = CurvedWeldRadius;
    }
    if (IsReciprocal()) {
        return r;
    }
    // A branch is cut at least as far out as the joint it runs into.
    LinkStop* other = IsHeldBy(stops[0]) ? stops[1] : stops[0];
    // The test against this connection keeps the call from recursing into itself.
    if (other->Connection() && other->Connection() != this) {
        return std::max(r, other->Connection()->WeldRadius());
    }
    return r;
}

std::optional<Spline> LinkConnection::GetWeldSpline(const LinkStop* start) const {
    int i = GetStopIndex(start);
    if (i == -1 || welds[0].IsNull() || welds[1].IsNull()) {
        return std::nullopt;
    }
    int o = 1 - i;
    // The curve runs from one weld's start to the other's, with the two weld ends as its inner
    // control points. The welds are taken in the order of i, so asking from the other stop gives
    // the same curve reversed.
    auto direct = [&]() {
        Spline spline(Spline::Type::Casteljau, false);
        spline.AddControlPoint(welds[static_cast<std::size_t>(i)].Start());
        spline.AddControlPoint(welds[static_cast<std::size_t>(i)].End());
        spline.AddControlPoint(welds[static_cast<std::size_t>(o)].End());
        spline.AddControlPoint(welds[static_cast<std::size_t>(o)].Start());
        return spline;
    };
    if (IsContinuous() || IsReciprocal()) {
        return direct();
    }
    // From here on this is a branch: h is the stop that holds it, and n is the stop it runs into,
    // whose own joint supplies the curve to merge with.
    int h = IsHeldBy(stops[0]) ? 0 : 1;
    LinkStop* n = stops[static_cast<std::size_t>(1 - h)];
    LinkConnection* joint = n->Connection();
    std::optional<Spline> into = joint && joint != this ? joint->GetWeldSpline(n) : std::nullopt;
    if (!into) {
        return direct();
    }
    // A joint of either kind returns its direct curve, which ends the nested GetWeldSpline call
    // after one level.
    Veldra::Debug::Assert(joint->IsContinuous() || joint->IsReciprocal(),
                          "LinkConnection: a branch runs into a joint that is neither continuous nor reciprocal.");
    const LineSegment& held = welds[static_cast<std::size_t>(h)];
    // The branch meets the other joint at the middle of its curve. Its handle there is as long as
    // the held weld and points back at the held stop, so both ends bend in the same measure.
    Vector2 middle = into->GetPointAt(0.5f);
    float handle = Vector2::Distance(held.Start(), held.End());
    Vector2 towards = (held.Start() - middle).Normalized();
    Spline spline(Spline::Type::Casteljau, false);
    // Both arms build the same four points, in opposite order, so that the spline begins at the
    // link of the stop passed in.
    if (i == h) {
        spline.AddControlPoint(held.Start());
        spline.AddControlPoint(held.End());
        spline.AddControlPoint(middle + towards * handle);
        spline.AddControlPoint(middle);
    } else {
        spline.AddControlPoint(middle);
        spline.AddControlPoint(middle + towards * handle);
        spline.AddControlPoint(held.End());
        spline.AddControlPoint(held.Start());
    }
    return spline;
}

bool LinkConnection::Connect(Link& x, Link& y) {
    LinkStop* a = nullptr;
    LinkStop* b = nullptr;
    // The start of x is tried first, so two links that share both stations are joined there and
    // not at the end of x.
    if (x.Start().GetStation() == y.End().GetStation()) {
        a = &x.Start();
        b = &y.End();
    } else if (x.End().GetStation() == y.Start().GetStation()) {
        a = &x.End();
        b = &y.Start();
    } else {
        return false;
    }
    LinkConnection* joint = Create(a, b);
    LinkState aState = a->GetLink()->State();
    LinkState bState = b->GetLink()->State();
    bool bEditing = bState == LinkState::DANGLING || bState == LinkState::PENDING;
    bool aEditing = aState == LinkState::DANGLING || aState == LinkState::PENDING;
    // An ACTIVE stop facing a DANGLING or PENDING one lists the joint only as inbound and keeps
    // its own connection. Any other pairing, such as two ACTIVE links, makes both stops hold it,
    // which is what IsReciprocal tests.
    if (aState == LinkState::ACTIVE && bEditing) {
        b->SetConnection(joint);
        a->AddInboundConnection(joint);
        return true;
    }
    a->SetConnection(joint);
    if (aEditing && bState == LinkState::ACTIVE) {
        b->AddInboundConnection(joint);
    } else {
        b->SetConnection(joint);
    }
    return true;
}

void LinkConnection::Release() {
    if (releasing) {
        return;
    }
    // Set before the stops are told, because dropping the connection makes LinkStop call
    // ReleaseIfUnheld, which would otherwise delete this object while the loop is still running.
    releasing = true;
    Track::NoteLayoutChange();
    for (LinkStop*& stop : stops) {
        if (stop) {
            stop->RemoveConnection(this);
        }
        stop = nullptr;
    }
    // The object is gone after this, so a caller must not use its pointer again.
    delete this;
}

// Being listed as inbound counts as a reference just like being a stop's own connection. A joint
// fresh from Create has neither, so this must not be called before it is attached.
void LinkConnection::ReleaseIfUnheld() {
    if (releasing) {
        return;
    }
    for (LinkStop* stop : stops) {
        if (!stop) {
            continue;
        }
        if (stop->Connection() == this) {
            return;
        }
        for (int i = 0; i < stop->InboundConnectionCount(); ++i) {
            if (stop->GetInboundConnection(i) == this) {
                return;
            }
        }
    }
    delete this;
}

std::string LinkConnection::ToString() const {
    auto id = [](const LinkStop* stop) { return stop && stop->GetLink() ? stop->GetLink()->Id() : -1; };
    return Veldra::FormatV("[LinkConnection Stops=[{0}, {1}]]", id(stops[0]), id(stops[1]));
}
