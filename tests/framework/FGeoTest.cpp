/*
 * Takes FGeo through its whole life: vertices and indices are appended to a build buffer, Build
 * turns them into arrays of the geometry's own, and the result is merged, copied, clipped,
 * fringed, or written to a byte record and read back. The shared build buffers are counted in
 * static state, so the count a test sees depends on which geometries are still under construction.
 * Vertex reuse and clipping are also run on random input against ReferenceAdd, a plain linear
 * search whose indices they must match exactly. The last tests feed hand-made and damaged records
 * to FromStream.
 */
#include "framework/FGeo.h"
#include "TestSupport.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "engine/Mathf.h"
#include "framework/FPath.h"
#include "math/PlaneGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace {

// With indexed false, AddVertex does not look for an equal vertex, so each append stores a new
// one. Its last argument decides separately whether an index is written too.
std::shared_ptr<FGeo> NewGeo(bool indexed = true) {
    return std::make_shared<FGeo>(FFacetType::Triangle, indexed, AllVertexChannels);
}

// A unit square of two triangles sharing the diagonal (0,0)-(1,1), clockwise (y up).
std::shared_ptr<FGeo> Square() {
    // Six appends leave four vertices, because the second a and c are found again: the indices
    // become 0, 1, 2, 0, 2, 3. Tests that merge or fringe a square rely on these counts.
    auto geo = NewGeo();
    Vector2 a(0, 0), b(0, 1), c(1, 1), d(1, 0);
    for (Vector2 p : {a, b, c, a, c, d}) {
        geo->AddVertex(p, true);
    }
    return geo;
}

std::vector<std::uint8_t> Record(FGeo& geo) {
    BinaryWriter w;
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and does not
    // compile in a function that returns bytes.
    EXPECT_TRUE(geo.ToStream(w));
    return w.Take();
}

bool LogHas(LogCapture& log, std::string_view part) {
    // Matches a fragment anywhere in a captured line, so a test can look for a message without
    // fixing its full wording.
    for (const std::string& line : log->Texts()) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void PutInt(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value) {
    // Shifting the unsigned form keeps negative values well defined: -3 becomes 0xFFFFFFFD and is
    // stored low byte first as FD FF FF FF. The caller must leave four bytes at the offset, as
    // nothing is checked here.
    std::uint32_t u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
    }
}

} // namespace

TEST(FGeo, ReusesEqualVerticesOnlyWhenIndexed) {
    auto geo = NewGeo();
    EXPECT_EQ(geo->AddVertex({1, 2}, {0, 0}, 200, true), 0);
    EXPECT_EQ(geo->AddVertex({1, 2}, {0, 0}, 200, true), 0);
    EXPECT_EQ(geo->VertexCount(), 1);
    EXPECT_EQ(geo->IndexCount(), 2);
    EXPECT_EQ(geo->AddVertex({1, 2}, {0, 0}, 100, true), 1); // other alpha
    EXPECT_EQ(geo->AddVertex({1, 2}, {0, 1}, 200, true), 2); // other normal
    // Without reuse the vertex is stored but no index is written, and -1 is returned because there
    // is no index to give. Hence four vertices, while the index count stays at the four written by
    // the earlier calls.
    EXPECT_EQ(geo->AddVertex({1, 2}, {0, 0}, 200, false), -1);
    EXPECT_EQ(geo->VertexCount(), 4);
    EXPECT_EQ(geo->IndexCount(), 4);

    auto plain = NewGeo(false);
    plain->AddVertex({1, 2}, true);
    plain->AddVertex({1, 2}, true);
    EXPECT_EQ(plain->VertexCount(), 2);
    EXPECT_EQ(plain->IndexCount(), 2);
}

TEST(FGeo, FourthGeometryUnderConstructionUsesPrivateBuffer) {
    LogCapture log;
    {
        // Three geometries use up the shared buffers, so the next one has to build in memory of
        // its own. The expected count of 3 also requires that no geometry from before still holds
        // a buffer.
        auto a = NewGeo(), b = NewGeo(), c = NewGeo();
        EXPECT_EQ(FGeo::ClaimedScaffoldCount(), 3);
        auto d = NewGeo();
        d->AddVertex({0, 0}, true);
        d->AddVertex({1, 0}, true);
        d->AddVertex({0, 1}, true);
        EXPECT_TRUE(LogHas(log, "has no build buffer"));
        d->Build();
        EXPECT_EQ(d->vertices().size(), 3u);
        EXPECT_EQ(d->indices(), (std::vector<std::int32_t>{0, 1, 2}));
        a->Build();
        // Released buffers are claimed again, in order.
        auto e = NewGeo();
        // Build handed a's buffer back and e took it, so b, c and e make three.
        EXPECT_EQ(FGeo::ClaimedScaffoldCount(), 3);
        e->AddVertex({0, 0}, true);
        EXPECT_EQ(e->VertexCount(), 1);
    }
    // Geometry dropped while building gives its buffer back.
    EXPECT_EQ(FGeo::ClaimedScaffoldCount(), 0);
}

TEST(FGeo, OversizedBuildGivesDegenerateGeometry) {
    LogCapture log;
    auto geo = NewGeo(false);
    // The buffer takes all 50001 vertices, as the count in the message shows, so it is Build that
    // refuses them and not AddVertex. Passing false writes no indices, which gives the 0 in the
    // message.
    for (int i = 0; i < 50001; ++i) {
        geo->AddVertex({static_cast<float>(i), 0}, false);
    }
    geo->Build();
    EXPECT_TRUE(
        log->Contains("Attempted to build an FGeo with 50001 vertices and 0 indices. This geo will not be rendered."));
    // What remains is one vertex of alpha 0 and the triangle 0, 0, 0, which has no area. The
    // arrays stay non-empty and the indices stay valid for code that reads them.
    EXPECT_EQ(geo->vertices().size(), 1u);
    EXPECT_EQ(geo->alphas()[0], 0);
    EXPECT_EQ(geo->indices(), (std::vector<std::int32_t>{0, 0, 0}));
    geo->Build(); // built: nothing happens
    EXPECT_EQ(geo->vertices().size(), 1u);
}

TEST(FGeo, AppendsBeyondTheBufferAreDroppedNotWritten) {
    LogCapture log;
    auto geo = NewGeo(false);
    // The last ten appends find the buffer full. Because the geometry is not indexed, vertices and
    // indices reach the capacity together.
    for (int i = 0; i < FGeo::ScaffoldCapacity + 10; ++i) {
        geo->AddVertex({static_cast<float>(i), 1}, true);
    }
    EXPECT_EQ(geo->VertexCount(), FGeo::ScaffoldCapacity);
    EXPECT_EQ(geo->IndexCount(), FGeo::ScaffoldCapacity);
    // Here -1 means that the vertex was dropped, whereas for an append with reuse off it is the
    // normal result. A caller that passes true can therefore take -1 as a refusal.
    EXPECT_EQ(geo->AddVertex({-1, -1}, true), -1);
    for (int i = 0; i < 10; ++i) {
        geo->AddIndex(0);
    }
    EXPECT_EQ(geo->IndexCount(), FGeo::ScaffoldCapacity);
    EXPECT_TRUE(LogHas(log, "has no room for more"));

    // Merging into a full buffer and fringing it are refused as well.
    auto other = Square();
    geo->AddGeo(*other);
    EXPECT_EQ(geo->VertexCount(), FGeo::ScaffoldCapacity);
    FPath path(true);
    path.AddCircle({0, 0}, 1, 1);
    geo->AddAlphaFringe(path, false);
    EXPECT_EQ(geo->VertexCount(), FGeo::ScaffoldCapacity);
    geo->Build();
    EXPECT_EQ(geo->vertices().size(), 1u);
}

TEST(FGeo, AddGeoOffsetsIndicesAndFreesTheOthersBuffer) {
    auto geo = Square();
    auto other = Square();
    EXPECT_TRUE(geo->CanAddGeo(*other));
    // Merging builds the source first, which releases its buffer and leaves geo's as the one still
    // claimed. The source's indices are shifted by the four vertices already in geo: its first
    // index 0 becomes 4 and its last index 3 becomes 7.
    geo->AddGeo(*other);
    EXPECT_TRUE(other->IsBuilt());
    EXPECT_EQ(FGeo::ClaimedScaffoldCount(), 1);
    geo->Build();
    ASSERT_EQ(geo->indices().size(), 12u);
    EXPECT_EQ(geo->vertices().size(), 8u);
    EXPECT_EQ(geo->indices()[6], 4);
    EXPECT_EQ(geo->indices()[11], 7);

    // Built into built: new arrays.
    auto third = Square();
    third->Build();
    // The same shift applies to built arrays: 8 + 4 vertices, and the last index 3 + 8 = 11.
    geo->AddGeo(*third);
    EXPECT_EQ(geo->vertices().size(), 12u);
    EXPECT_EQ(geo->indices().back(), 11);
    // geo is built while the temporary square is still under construction, a pair that CanAddGeo
    // refuses.
    EXPECT_FALSE(geo->CanAddGeo(*Square()));
}

TEST(FGeo, BoundsDuplicateAndFacets) {
    auto geo = NewGeo(false);
    geo->AddVertex({1, 2}, true);
    geo->AddVertex({3, 5}, true);
    geo->AddVertex({2, 3}, true);
    EXPECT_EQ(geo->numFacets(), 1);
    geo->Build();
    // The rectangle is given as corner and size: x runs from 1 to 3 and y from 2 to 5, so the size
    // is 2 by 3.
    EXPECT_EQ(geo->rect(), Rect(1, 2, 2, 3));

    auto origin = NewGeo();
    origin->AddVertex({0, 0}, {1, 0}, 255, true);
    // The point (0,0) is unchanged by the scale, moves to (10,0) and is then turned a quarter
    // circle to (0,10). A y of 20 would mean that the offset had been scaled, and a different axis
    // that the rotation came before the offset.
    auto copy = origin->Duplicate({10, 0}, 2.0f, Color32(), Mathf::PI / 2);
    ASSERT_EQ(copy->vertices().size(), 1u);
    EXPECT_NEAR(copy->vertices()[0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(copy->vertices()[0].y, 10.0f, 1e-5f);
    EXPECT_NEAR(copy->fringeNormals()[0].y, 1.0f, 1e-6f); // rotated, not scaled
    EXPECT_TRUE(copy->IsBuilt());
    EXPECT_NE(copy->Id(), origin->Id());
}

TEST(FGeo, ClipKeepsTrianglesInsideTheRectangle) {
    auto geo = NewGeo();
    for (Vector2 p : {Vector2(0, 0), Vector2(0, 10), Vector2(10, 10), Vector2(0, 0), Vector2(10, 10), Vector2(10, 0)}) {
        geo->AddVertex(p, true);
    }
    geo->Clip(Rect(0, 0, 5, 5));
    geo->Build();
    ASSERT_FALSE(geo->indices().empty());
    float area = 0;
    for (std::size_t t = 0; t < geo->indices().size(); t += 3) {
        Vector2 a = geo->vertices()[geo->indices()[t]], b = geo->vertices()[geo->indices()[t + 1]],
                c = geo->vertices()[geo->indices()[t + 2]];
        // Half the cross product of two sides is the triangle's area, and taking the absolute
        // value makes the sum independent of winding. The 10 by 10 square cut to 5 by 5 must give
        // 25; gaps or overlaps between the pieces would change the sum.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
    }
    EXPECT_NEAR(area, 25.0f, 1e-3f);
    Rect r = geo->rect();
    EXPECT_GE(r.xMin(), -1e-4f);
    EXPECT_LE(r.xMax(), 5.0001f);
    EXPECT_LE(r.yMax(), 5.0001f);
}

namespace {

// A vertex as the linear search sees it.
struct PlainVertex {
    // The tests fill this struct by position, as in {p, Vector2(), 255}, so the order of the
    // fields matters.
    Vector2 position;
    Vector2 normal;
    int alpha;
};

// The index AddVertex gives with the search written out: the latest equal vertex, else a new one.
int ReferenceAdd(std::vector<PlainVertex>& vertices, PlainVertex v) {
    // Searching backwards decides which index is returned. Equality within a tolerance is not
    // transitive, so a vertex can match two earlier ones that do not match each other, and then
    // the later one must win.
    for (int i = static_cast<int>(vertices.size()) - 1; i >= 0; --i) {
        const PlainVertex& o = vertices[static_cast<std::size_t>(i)];
        if (o.alpha == v.alpha && Mathf::PointsEqual(o.position, v.position) &&
            Mathf::PointsEqual(o.normal, v.normal)) {
            return i;
        }
    }
    vertices.push_back(v);
    return static_cast<int>(vertices.size()) - 1;
}

// Positions clustered a little under and over the point tolerance apart, on and around multiples of small
// powers of two and of the tolerance, with duplicates and non-finite ones.
Vector2 AwkwardPosition(std::mt19937& random, const std::vector<PlainVertex>& earlier) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const float steps[] = {0.0f, 1e-5f, 2e-5f, 4e-5f, 8e-5f, 1.0f / 65536, 0.5f, 3.0f};
    // The factor runs from 0 to 3. A coordinate is zero when either the step or the factor is,
    // which happens in 11 of 32 draws, so points crowd together and matches are frequent.
    const float bx = steps[random() % std::size(steps)] * static_cast<float>(random() % 4);
    const float by = steps[random() % std::size(steps)] * static_cast<float>(random() % 4);
    switch (random() % 8) {
    case 0:
        // Repeats an earlier position exactly. The test for an empty list also prevents a modulo
        // by zero on the first draw.
        return earlier.empty() ? Vector2(bx, by) : earlier[random() % earlier.size()].position;
    case 1:
        return {bx + static_cast<float>(random() % 3) * 0.99e-5f, by};
    case 2:
        // Gives the next float below bx, and a negative zero that compares equal to 0 but has
        // different bits. A search keyed on raw bits would miss such a match.
        return {std::nextafter(bx, -1.0f), -0.0f};
    case 3:
        // The finite pair is large enough that squaring either coordinate overflows a float to
        // infinity.
        return random() % 2 ? Vector2(std::numeric_limits<float>::quiet_NaN(), by) : Vector2(1e30f, -3e38f);
    default:
        return {bx + unit(random) * 1.2e-5f, by + unit(random) * 1.2e-5f};
    }
}

} // namespace

// The hashed search must return exactly what the linear search over every earlier vertex returns, whatever way
// the vertices were appended.
TEST(FGeo, VertexReuseMatchesTheLinearSearch) {
    // The fixed seed repeats the same sequence of cases, so the round and step printed on failure
    // can be found again.
    std::mt19937 random(99);
    const Vector2 normals[] = {{0, 0}, {1, 0}, {0, 1}, {0, 1.000004f}};
    const int alphas[] = {255, 0, 128};
    for (int round = 0; round < 20; ++round) {
        auto geo = NewGeo();
        std::vector<PlainVertex> reference;
        for (int step = 0; step < 600; ++step) {
            // Members in braces are initialised from left to right, which keeps the random draws
            // in a fixed order.
            PlainVertex v{AwkwardPosition(random, reference), normals[random() % std::size(normals)],
                          alphas[random() % std::size(alphas)]};
            switch (random() % 10) {
            case 0: // stored without a search
                EXPECT_EQ(geo->AddVertex(v.position, v.normal, v.alpha, false), -1);
                // Skipping the search affects this append alone: the stored vertex can still be
                // the match for a later one, so the reference has to record it.
                reference.push_back(v);
                break;
            case 1: { // merged in from another geometry
                // Not indexed, so the two close vertices stay separate. Merging copies them over
                // without searching geo, which is why the reference pushes both instead of calling
                // ReferenceAdd.
                auto other = NewGeo(false);
                other->AddVertex(v.position, v.normal, v.alpha, true);
                other->AddVertex(v.position + Vector2(0.5e-5f, 0), v.normal, v.alpha, true);
                geo->AddGeo(*other);
                reference.push_back(v);
                reference.push_back({v.position + Vector2(0.5e-5f, 0), v.normal, v.alpha});
                break;
            }
            default: {
                const int expected = ReferenceAdd(reference, v);
                // One wrong index would put the two lists out of step and make the later
                // comparisons meaningless, so the test stops here.
                ASSERT_EQ(geo->AddVertex(v.position, v.normal, v.alpha, true), expected)
                    << "round " << round << ", step " << step;
                break;
            }
            }
        }
        ASSERT_EQ(geo->VertexCount(), static_cast<int>(reference.size()));
    }
}

// Clipping welds the clipped triangles and rebuilds the vertices: the same vertices, indices and order as the
// direct weld and the linear search give.
TEST(FGeo, ClipMatchesTheDirectWeldAndSearch) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-1.0f, 11.0f);
    // The rectangle reaches from 0.5 to 8.5 while the corners range from -1 to 11, so triangles
    // can fall inside, across or outside it.
    const Rect clip(0.5f, 0.5f, 8.0f, 8.0f);
    for (int round = 0; round < 10; ++round) {
        // A fan of triangles around shared corners, some shifted by less than the weld distance.
        std::vector<Vector2> corners;
        for (int i = 0; i < 60; ++i) {
            corners.emplace_back(coordinate(random), coordinate(random));
        }
        auto geo = NewGeo();
        std::vector<Vector2> triangles;
        for (int t = 0; t < 150; ++t) {
            for (int k = 0; k < 3; ++k) {
                Vector2 p = corners[random() % corners.size()];
                if (random() % 4 == 0) {
                    // Shifts are 0, 0.0004, 0.0008 or 0.0012, which puts copies of a corner on
                    // both sides of the 0.001 weld distance.
                    p += Vector2(0.0004f * static_cast<float>(random() % 4), 0.0f);
                }
                triangles.push_back(p);
                geo->AddVertex(p, true);
            }
        }
        // What clipping does, with the weld and the search written out.
        std::vector<Vector2> clipped;
        for (std::size_t t = 0; t < triangles.size(); t += 3) {
            std::vector<Vector2> one;
            Geometry::ClipTriangle(triangles[t], triangles[t + 1], triangles[t + 2], clip, one);
            clipped.insert(clipped.end(), one.begin(), one.end());
        }
        // The earlier point wins and is written in place, so later passes see moved points. With x
        // at 0, 0.0008 and 0.0016, the second moves to 0 and the third then stays, being 0.0016
        // away; comparing original positions would have welded it to the second.
        for (std::size_t i = 0; i < clipped.size(); ++i) {
            for (std::size_t j = i + 1; j < clipped.size(); ++j) {
                if (Vector2::Distance(clipped[i], clipped[j]) < 0.001f) {
                    clipped[j] = clipped[i];
                }
            }
        }
        std::vector<PlainVertex> vertices;
        std::vector<std::int32_t> indices;
        for (Vector2 p : clipped) {
            indices.push_back(ReferenceAdd(vertices, {p, Vector2(), 255}));
        }

        geo->Clip(clip);
        geo->Build();
        ASSERT_EQ(geo->indices(), indices) << "round " << round;
        ASSERT_EQ(geo->vertices().size(), vertices.size());
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            // Compares the bits, so even a -0 in place of 0 fails.
            ASSERT_EQ(std::memcmp(&geo->vertices()[i], &vertices[i].position, sizeof(Vector2)), 0) << i;
        }
    }
}

TEST(FGeo, BoundaryFringeFollowsClosedLoopsOnly) {
    auto square = Square();
    square->AddAlphaFringe();
    // One loop of four edges: an inner and an outer vertex per corner, two triangles per edge.
    EXPECT_EQ(square->VertexCount(), 4 + 8);
    EXPECT_EQ(square->IndexCount(), 6 + 24);
    square->Build();
    // Fringe vertices follow the square's own four in pairs, inner at the even index and outer at
    // the odd one.
    for (std::size_t i = 4; i < square->vertices().size(); i += 2) {
        Vector2 p = square->vertices()[i + 1];
        Vector2 n = square->fringeNormals()[i + 1];
        EXPECT_EQ(square->alphas()[i], 255);
        EXPECT_EQ(square->alphas()[i + 1], 0);
        EXPECT_GT(Vector2::Dot(n, p - Vector2(0.5f, 0.5f)), 0.0f) << "outer normal points away from the square";
        EXPECT_NEAR(std::fabs(n.x), 1.0f, 1e-5f); // unit offset at a right-angled corner
        EXPECT_NEAR(std::fabs(n.y), 1.0f, 1e-5f);
    }

    // Three triangles on one edge: its boundary chains never close, so nothing is fringed.
    auto fan = NewGeo();
    // Reusing a and b gives 5 vertices for 9 indices, so the three triangles really share one edge
    // by index.
    Vector2 a(0, 0), b(1, 0);
    for (Vector2 p : {a, b, Vector2(0.5f, 1), a, b, Vector2(0.5f, -1), a, b, Vector2(2, 2)}) {
        fan->AddVertex(p, true);
    }
    int before = fan->VertexCount();
    fan->AddAlphaFringe();
    EXPECT_EQ(fan->VertexCount(), before);
}

TEST(FGeo, FringeGoesOutsideWhicheverWayAFilledPathRuns) {
    for (bool reversed : {false, true}) {
        FPath circle(true);
        circle.AddCircle({5, 5}, 2, 1); // clockwise
        if (reversed) {
            circle.Reverse();
        }
        auto geo = circle.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true);
        geo->Build();
        int outer = 0;
        for (std::size_t i = 0; i < geo->vertices().size(); ++i) {
            // Alpha 0 marks the outer fringe vertices; the count after the loop confirms that
            // nothing else in the fill has it.
            if (geo->alphas()[i] == 0) {
                ++outer;
                EXPECT_GT(Vector2::Dot(geo->fringeNormals()[i], geo->vertices()[i] - Vector2(5, 5)), 0.0f)
                    << "reversed " << reversed;
            }
        }
        EXPECT_EQ(outer, circle.count()); // one fringe vertex per outline point, at any circle resolution
    }
}

TEST(FGeo, FindAlphaAndEdgeIntersection) {
    auto geo = NewGeo();
    // 255 is the answer when no vertex lies at the point, including for a geometry without
    // vertices.
    EXPECT_EQ(geo->FindAlpha({0, 0}), 255);
    geo->AddVertex({1, 1}, {}, 40, true);
    EXPECT_EQ(geo->FindAlpha({1, 1}), 40);
    EXPECT_EQ(geo->FindAlpha({1, 2}), 255);

    Vector2 hit;
    // East then north (a left turn): a's direction has a positive dot with b's normal (east).
    EXPECT_TRUE(FGeo::TryEdgeIntersection(LineSegment({0, 0}, {10, 0}), LineSegment({10, 0}, {10, 10}), hit));
    // Lines one unit inside the corner, y = 1 and x = 9, cross at (9,1). The right turn below is
    // refused, and hit, still holding that point, must be reset to the default.
    EXPECT_NEAR(hit.x, 9.0f, 1e-5f);
    EXPECT_NEAR(hit.y, 1.0f, 1e-5f);
    EXPECT_FALSE(FGeo::TryEdgeIntersection(LineSegment({0, 0}, {10, 0}), LineSegment({10, 0}, {10, -10}), hit));
    EXPECT_EQ(hit, Vector2());
}

TEST(FGeo, RecordRoundTripsByteForByte) {
    FPath circle(true);
    circle.AddCircle({3, -2}, 1.5f, 0.5f);
    auto geo = circle.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true);
    auto bytes = Record(*geo);
    BinaryReader r(bytes);
    auto back = FGeo::FromStream(r);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back->facetType(), FFacetType::Triangle);
    EXPECT_EQ(back->indices(), geo->indices());
    EXPECT_EQ(back->vertices(), geo->vertices());
    EXPECT_EQ(back->fringeNormals(), geo->fringeNormals());
    EXPECT_EQ(back->alphas(), geo->alphas());
    // Writing the copy again must give identical bytes, which also covers fields that the
    // comparisons above leave out.
    EXPECT_EQ(Record(*back), bytes);

    FGeo quad(FFacetType::Quad, 1, 4, AllVertexChannels);
    auto quadBytes = Record(quad);
    BinaryReader qr(quadBytes);
    auto quadBack = FGeo::FromStream(qr);
    ASSERT_NE(quadBack, nullptr);
    EXPECT_EQ(quadBack->facetType(), FFacetType::Quad);
    EXPECT_EQ(quadBack->vertices().size(), 4u);
}

TEST(FGeo, RecordWithoutOptionalChannelsReadsDefaults) {
    BinaryWriter w;
    // The values follow the record's order: flags, facet size, index count, indices, vertex count,
    // vertices. With positions alone a vertex is just x and y, so three of them take six floats;
    // the missing alphas must read as 255 and the normals as the default vector.
    w.WriteInt32(1); // positions only
    w.WriteInt32(3);
    w.WriteInt32(3);
    for (int i : {0, 1, 2}) {
        w.WriteInt32(i);
    }
    w.WriteInt32(3);
    for (float f : {0.f, 0.f, 1.f, 0.f, 0.f, 1.f}) {
        w.WriteSingle(f);
    }
    BinaryReader r(w.Bytes());
    auto geo = FGeo::FromStream(r);
    ASSERT_NE(geo, nullptr);
    EXPECT_EQ(geo->alphas(), (std::vector<std::int32_t>{255, 255, 255}));
    EXPECT_EQ(geo->fringeNormals()[2], Vector2());
}

TEST(FGeo, DamagedRecordsReadAsNothing) {
    // A triangle: flags, facet size, 3 indices, 3 vertices of x, y, nx, ny, alpha.
    auto geo = NewGeo(false);
    geo->AddVertex({0, 0}, true);
    geo->AddVertex({1, 0}, true);
    geo->AddVertex({0, 1}, true);
    const std::vector<std::uint8_t> good = Record(*geo);
    // Three header integers take 12 bytes and three indices another 12, so the vertex count is at
    // 24 and the first vertex at 28. Its alpha follows four floats, at 28 + 16 = 44.
    const std::size_t vertexCountAt = 12 + 12;
    const std::size_t firstVertexAt = vertexCountAt + 4;
    struct Damage {
        const char* what;
        std::size_t offset;
        std::int32_t value;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::int32_t nanBits;
    // Copies the bit pattern into an integer, because PutInt writes integers and a numeric
    // conversion would not keep a NaN.
    std::memcpy(&nanBits, &nan, 4);
    const Damage damages[] = {
        {"flags 9", 0, 9},
        {"flags 0", 0, 0},
        {"flags 6", 0, 6},
        {"facet size 5", 4, 5},
        {"facet size 2", 4, 2},
        {"index count not a multiple of the facet", 8, 2},
        {"negative index count", 8, -3},
        {"index count beyond the stream", 8, 3000},
        {"index past the vertices", 12, 3},
        {"negative index", 16, -1},
        {"negative vertex count", vertexCountAt, -1},
        {"vertex count beyond the stream", vertexCountAt, 4},
        {"alpha above 255", firstVertexAt + 16, 256},
        {"negative alpha", firstVertexAt + 16, -1},
        {"coordinate not a number", firstVertexAt, nanBits},
    };
    for (const Damage& d : damages) {
        // Starts from the good record each time, so a rejection can be traced to a single damaged
        // field.
        std::vector<std::uint8_t> bytes = good;
        PutInt(bytes, d.offset, d.value);
        BinaryReader r(bytes);
        EXPECT_EQ(FGeo::FromStream(r), nullptr) << d.what;
        EXPECT_TRUE(r.Failed()) << d.what;
    }
    std::vector<std::uint8_t> seven = good;
    // Seven indices would fit in the bytes that remain, so the stream's length does not rule the
    // count out; seven is just not a multiple of three.
    PutInt(seven, 8, 7);
    BinaryReader r7(seven);
    EXPECT_EQ(FGeo::FromStream(r7), nullptr);

    // Cuts the record at each length short of the full one, so the end of the data falls inside
    // every field in turn.
    for (std::size_t length = 0; length < good.size(); ++length) {
        BinaryReader r(good.data(), length);
        EXPECT_EQ(FGeo::FromStream(r), nullptr) << "truncated at " << length;
    }
}
