/*
 * Walks a path by length, alternating dashes and gaps, and turns the dashes into triangles. Stroke
 * first works out the offsets across the line and how much of the path is still visible, then
 * records cross-sections, alphas and dash sizes in a per-thread scratch. AddDashes reads that
 * scratch back to emit the quads and, when asked, an alpha fringe. The scratch holds one stroke at
 * a time, so it is cleared before the walk and used up before Stroke returns.
 */
#include "framework/FDashedBorderBrush.h"

#include "framework/BrushFade.h"
#include "framework/FGeo.h"
#include "framework/FPath.h"

#include <vector>

namespace {

// Pieces shorter than this are not given a cross-section of their own.
constexpr float MinPiece = 0.1f;

// Cross-sections (2 or 4 points each), their alphas and the number of cross-sections of each dash; reused
// between strokes (the thread's: games on two threads stroke at once).
struct DashedBrushScratch {
    // Flat array: section i starts at i * stride. Its points run from the outer offset to the
    // inner one, with the two border edges between them when there are four.
    std::vector<Vector2> sections;
    // One entry a cross-section, so its size also serves as the section count during the walk.
    std::vector<int> alphas;
    std::vector<int> dashSizes;
    std::vector<Vector2> outline;
};

DashedBrushScratch& Scratch() {
    thread_local DashedBrushScratch scratch;
    return scratch;
}

// The walked dashes' quads (`stride` points a cross-section) into `geo`, with their fringe when asked.
void AddDashes(FGeo& geo, DashedBrushScratch& scratch, std::size_t stride, bool addAlphaFringe) {
    const auto& Q = scratch.sections;
    const auto& alphas = scratch.alphas;
    auto point = [&](std::size_t section, std::size_t index) { return Q[section * stride + index]; };
    bool anyFaded = false;
    for (int alpha : alphas) {
        anyFaded = anyFaded || alpha < 255;
    }
    std::size_t first = 0;
    for (int dashSize : scratch.dashSizes) {
        // A dash of n sections gives n - 1 quads; one with a single section draws nothing but
        // still has to be stepped over below.
        for (int k = 0; k + 1 < dashSize; ++k) {
            const std::size_t a = first + static_cast<std::size_t>(k);
            const std::size_t b = a + 1;
            // Points pair up as 0-1 and 2-3. With a stride of 4 that gives two strips and leaves
            // the space between points 1 and 2 empty; with 2 there is one solid strip.
            for (std::size_t strip = 0; strip < stride; strip += 2) {
                // Two triangles share the diagonal from a's first point to b's second. Each vertex
                // carries the alpha of its own section, so a fade runs smoothly along the quad.
                geo.AddVertex(point(a, strip), Vector2(), alphas[a], true);
                geo.AddVertex(point(a, strip + 1), Vector2(), alphas[a], true);
                geo.AddVertex(point(b, strip + 1), Vector2(), alphas[b], true);
                geo.AddVertex(point(a, strip), Vector2(), alphas[a], true);
                geo.AddVertex(point(b, strip + 1), Vector2(), alphas[b], true);
                geo.AddVertex(point(b, strip), Vector2(), alphas[b], true);
            }
        }
        first += static_cast<std::size_t>(dashSize);
    }

    if (addAlphaFringe) {
        std::vector<Vector2>& outline = scratch.outline;
        for (std::size_t strip = 0; strip < stride; strip += 2) {
            first = 0;
            for (int dashSize : scratch.dashSizes) {
                if (dashSize > 1) {
                    outline.clear();
                    // Back along the strip's first side, then forward along the second, which
                    // makes a closed ring. Three sections give points 2, 1, 0 and then 0, 1, 2 of
                    // the other side: six in all.
                    for (int k = dashSize - 1; k >= 0; --k) {
                        outline.push_back(point(first + static_cast<std::size_t>(k), strip));
                    }
                    for (int k = 0; k < dashSize; ++k) {
                        outline.push_back(point(first + static_cast<std::size_t>(k), strip + 1));
                    }
                    geo.AddAlphaFringe(outline.data(), static_cast<int>(outline.size()), true, anyFaded);
                }
                first += static_cast<std::size_t>(dashSize);
            }
        }
    }
}

} // namespace

std::shared_ptr<FGeo> FDashedBorderBrush::Stroke(const FPath& path, FStrokePosition strokePosition, bool addAlphaFringe,
                                                 bool indexGeo, float previouslyStrokedLength) const {
    float inner = 0.0f;
    float outer = 0.0f;
    GetOffsets(strokePosition, width, inner, outer);
    // A looping path does not fade, and a negative startFade turns fading off.
    const bool fading = startFade >= 0.0f && !path.isLooping();
    // The visible length left for this path. With startFade 100, fadeLength 20 and 90 already
    // stroked, 30 remain, and the fade begins 10 into the path.
    const float maxLength = fading ? startFade + fadeLength - previouslyStrokedLength : -1.0f;
    // Null means the fade ended before this path began; a path without edges gives an empty
    // geometry instead. Callers have to expect both.
    if (fading && maxLength <= 0.0f) {
        return nullptr;
    }
    const FPath::EdgeList& edges = path.GetEdges(maxLength, startFade - previouslyStrokedLength);
    auto geo = std::make_shared<FGeo>(FFacetType::Triangle, indexGeo, AllVertexChannels);
    const int edgeCount = edges.Length();
    if (edgeCount == 0) {
        return geo;
    }

    const int pointsPerSection = borderWidth < width ? 4 : 2;
    // Enough cross-sections to fill any scaffold; a walk that would make more is cut short.
    const std::size_t maxSections = static_cast<std::size_t>(FGeo::ScaffoldCapacity);
    const BrushFade fade{startFade, fadeLength};
    DashedBrushScratch& scratch = Scratch();
    scratch.sections.clear();
    scratch.alphas.clear();
    scratch.dashSizes.clear();
    // `t` is the distance along the edge and `s` the distance along the whole stroke, which only
    // the fade uses.
    auto addSection = [&](const LineSegment& edge, float t, float s) {
        const Vector2 p = edge.Start() + edge.Direction() * t;
        const Vector2 normal = edge.Normal();
        scratch.sections.push_back(p + normal * outer);
        if (pointsPerSection == 4) {
            scratch.sections.push_back(p + normal * (outer - borderWidth));
            scratch.sections.push_back(p + normal * (inner + borderWidth));
        }
        scratch.sections.push_back(p + normal * inner);
        scratch.alphas.push_back(fading ? fade.AlphaAt(s) : 255);
    };

    int edgeIndex = 0;
    float t = 0.0f;
    // Starts at the length already stroked so that the fade carries on from the previous path. The
    // dash pattern does not carry on: every stroke opens with a dash.
    float s = previouslyStrokedLength;
    bool ended = false;
    while (!ended && scratch.alphas.size() < maxSections) {
        const int dashStartEdge = edgeIndex;
        const float dashStartT = t;
        addSection(edges[edgeIndex], t, s);
        int sections = 1;
        float remaining = dashLength;
        // Without a gap the remaining length no longer stops the loop; it then runs to the last
        // edge or to the section limit.
        while ((remaining > 0.0f || gapLength <= 0.0f) && scratch.alphas.size() < maxSections) {
            const LineSegment& edge = edges[edgeIndex];
            const float rest = edge.Length() - t;
            // The dash reaches the end of this edge. With 10 remaining and 6 left on the edge, a
            // section goes at the edge's end and the dash continues on the next edge with 4. That
            // next edge gets no section at its start, so the quad across the corner begins with
            // the finished edge's normal.
            if (remaining >= rest || gapLength <= 0.0f) {
                s += rest;
                if (rest > MinPiece) {
                    addSection(edge, edge.Length(), s);
                    ++sections;
                }
                if (edgeIndex + 1 < edgeCount) {
                    ++edgeIndex;
                    t = 0.0f;
                    remaining -= rest;
                } else {
                    ended = true;
                    break;
                }
            } else {
                // The dash ends inside this edge, and the gap starts from the same `t`.
                s += remaining;
                t += remaining;
                if (rest > MinPiece) {
                    addSection(edge, t, s);
                    ++sections;
                }
                remaining = 0.0f;
            }
        }
        scratch.dashSizes.push_back(sections);
        if (ended) {
            break;
        }
        // A gap may span several edges: 5 to skip with 3 left on the edge leaves 2 to skip on the
        // next one.
        float g = gapLength;
        while (g > 0.0f) {
            const LineSegment& edge = edges[edgeIndex];
            const float rest = edge.Length() - t;
            const bool isLast = edgeIndex + 1 >= edgeCount;
            if (g < rest) {
                t += g;
                // What is left of the last edge is too short to start another dash on.
                if (isLast && edge.Length() - t <= MinPiece) {
                    ended = true;
                }
                break;
            }
            if (isLast) {
                ended = true;
                break;
            }
            g -= rest;
            ++edgeIndex;
            t = 0.0f;
        }
        // The gap counts towards the fade distance although nothing is drawn in it.
        s += gapLength;
        // Dash and gap lengths too small to move along the path would never end the walk.
        if (edgeIndex == dashStartEdge && !(t > dashStartT)) {
            ended = true;
        }
    }

    AddDashes(*geo, scratch, static_cast<std::size_t>(pointsPerSection), addAlphaFringe);
    return geo;
}
