/*
 * Turns a path into a band of triangles. Stroke asks the path for its edges, offsets every corner
 * to two sides, and fills the space between neighbouring corners with two triangles per edge. The
 * sides stay in per-thread scratch vectors, which the optional fringe pass reads again to trace
 * the outline. A fade limits the length requested and gives each corner an alpha from its distance
 * along the stroke.
 */
#include "framework/FSolidBrush.h"

#include "framework/BrushFade.h"
#include "framework/FGeo.h"
#include "framework/FPath.h"
#include "math/PlaneGeometry.h"

#include <vector>

namespace {

// Corner points of the band's two sides and the fringe outline; reused between strokes (the thread's:
// games on two threads stroke at once).
struct SolidBrushScratch {
    std::vector<Vector2> sideA;
    std::vector<Vector2> sideB;
    std::vector<Vector2> outline;
};

SolidBrushScratch& Scratch() {
    thread_local SolidBrushScratch scratch;
    return scratch;
}

} // namespace

std::shared_ptr<FGeo> FSolidBrush::Stroke(const FPath& path, FStrokePosition strokePosition, bool addAlphaFringe,
                                          bool indexGeo, float previouslyStrokedLength) const {
    float e1 = 0.0f;
    float e2 = 0.0f;
    GetOffsets(strokePosition, width, e1, e2);
    const bool looping = path.isLooping();
    const bool fading = startFade >= 0.0f && !looping;
    // Length left before full transparency, counted from this path's start. With startFade 10,
    // fadeLength 5 and 12 already stroked, 3 remain; with 15 stroked nothing remains and the
    // result is null.
    const float maxLength = fading ? startFade + fadeLength - previouslyStrokedLength : -1.0f;
    if (fading && maxLength <= 0.0f) {
        return nullptr;
    }
    const FPath::EdgeList& edges = path.GetEdges(maxLength, startFade - previouslyStrokedLength);
    const int edgeCount = edges.Length();
    if (edgeCount == 0) {
        return nullptr;
    }
    // A loop has as many corners as edges (repeated points are merged into one corner).
    const int n = looping ? edgeCount : edgeCount + 1;
    SolidBrushScratch& scratch = Scratch();
    scratch.sideA.resize(static_cast<std::size_t>(n));
    scratch.sideB.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        // Corner k lies between edge k - 1 and edge k. A loop uses its last edge before corner 0;
        // an open path has the null segment at both ends.
        const LineSegment& previous = k > 0 ? edges[k - 1] : (looping ? edges[edgeCount - 1] : LineSegment::Null());
        const LineSegment& next = k < edgeCount ? edges[k] : LineSegment::Null();
        scratch.sideB[static_cast<std::size_t>(k)] = Geometry::GetExtrudedLineSegmentIntersection(previous, next, e1);
        scratch.sideA[static_cast<std::size_t>(k)] = Geometry::GetExtrudedLineSegmentIntersection(previous, next, e2);
    }

    auto geo = std::make_shared<FGeo>(FFacetType::Triangle, indexGeo, AllVertexChannels);
    const BrushFade fade{startFade, fadeLength};
    const auto& A = scratch.sideA;
    const auto& B = scratch.sideB;
    float walked = previouslyStrokedLength;
    bool anyFaded = false;
    for (int i = 0; i < edgeCount; ++i) {
        const std::size_t ci = static_cast<std::size_t>(i);
        // Only a loop reaches i == n - 1, where its last edge closes onto corner 0.
        const std::size_t cj = static_cast<std::size_t>(i == n - 1 ? 0 : i + 1);
        int a0 = 255;
        int a1 = 255;
        if (fading) {
            a0 = fade.AlphaAt(walked);
            walked += edges[i].Length();
            a1 = fade.AlphaAt(walked);
        }
        anyFaded = anyFaded || a0 < 255 || a1 < 255;
        // Two triangles share the diagonal from A[i] to B[j]: A[i], B[j], B[i], then A[i], A[j],
        // B[j].
        const int x = geo->AddVertex(A[ci], Vector2(), a0, true);
        const int y = geo->AddVertex(B[cj], Vector2(), a1, true);
        geo->AddVertex(B[ci], Vector2(), a0, true);
        geo->AddIndex(x);
        geo->AddVertex(A[cj], Vector2(), a1, true);
        geo->AddIndex(y);
    }

    if (addAlphaFringe) {
        std::vector<Vector2>& outline = scratch.outline;
        outline.clear();
        // B backwards followed by A forwards makes one contour around an open band. A loop has two
        // separate contours, so B is handed over and cleared before A is collected.
        for (int k = n - 1; k >= 0; --k) {
            outline.push_back(B[static_cast<std::size_t>(k)]);
        }
        if (looping) {
            geo->AddAlphaFringe(outline.data(), static_cast<int>(outline.size()), true, false);
            outline.clear();
        }
        for (int k = 0; k < n; ++k) {
            outline.push_back(A[static_cast<std::size_t>(k)]);
        }
        geo->AddAlphaFringe(outline.data(), static_cast<int>(outline.size()), true, !looping && anyFaded);
    }
    return geo;
}
