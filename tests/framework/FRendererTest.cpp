/*
 * Checks how the renderer sorts facet nodes into layers and what reaches the graphics device. A
 * node brings a render context; nodes with equal contexts share a layer of their partition until
 * it is full, and a change rebuilds only the contexts it touches. Frame() does this work, gives
 * layers their depth and uploads their meshes, so each change is followed by a frame before the
 * results are read. Emptied layers are cached for reuse, and meshes go back to a class-wide pool
 * that is pruned by age and size. The device records draws, objects and uploads for the tests to
 * compare.
 */
#include "FrameworkTestSupport.h"
#include "TestSupport.h"
#include "framework/FAtlasManager.h"

#include <vector>

namespace {

// The smallest layer that can be added beside the facet layers. It keeps the depth it was given,
// and -1 means that it was never updated.
struct Loose : FRenderableLayerInterface {
    explicit Loose(int order) : sortOrder(order) {}
    void Update(FRenderPartition&, int d) override { depth = d; }
    int SortOrder() const override { return sortOrder; }
    int sortOrder;
    int depth = -1;
};

class RendererTest : public FrameworkTest {
protected:
    // The base fixture comes first, since it sets up the corvane object that the stage is added
    // to.
    void SetUp() override {
        FrameworkTest::SetUp();
        stage = std::make_unique<FStage>("s");
        first = stage->renderer().AddPartition("first", false, -1);
        second = stage->renderer().AddPartition("second", true, -1);
        corvane->AddStage(stage.get());
        atlasB = FAtlasManager::Instance().LoadAtlasFromTexture("b", 0, 1, 1, false);
    }
    // Nodes go before the stage that points to them, and both go before the base fixture is taken
    // down.
    void TearDown() override {
        nodes.clear();
        stage.reset();
        FrameworkTest::TearDown();
    }
    // Calls with the same atlas give equal contexts, whose nodes can share a layer. Passing
    // another atlas is the simple way to get a separate one.
    FFacetRenderContext Quads(FAtlas* atlas = nullptr) const {
        return FFacetRenderContext(FFacetType::Quad, FShader::Basic, atlas ? atlas : Corvane::whiteElement->atlas, 0,
                                   -1, nullptr);
    }
    // The returned reference stays valid as more nodes are added, because the vector holds
    // pointers and growing it does not move the nodes.
    TestQuadNode& Add(int partition, const FFacetRenderContext& context, int quads) {
        nodes.push_back(std::make_unique<TestQuadNode>(partition, context, quads));
        stage->AddChild(nodes.back().get());
        return *nodes.back();
    }
    std::vector<GfxHandle> DrawnObjects() const {
        std::vector<GfxHandle> out;
        for (const auto& d : device->LastFrame()) {
            out.push_back(d.object);
        }
        return out;
    }

    std::unique_ptr<FStage> stage;
    int first = -1;
    int second = -1;
    FAtlas* atlasB = nullptr;
    std::vector<std::unique_ptr<TestQuadNode>> nodes;
};

} // namespace

TEST_F(FrameworkTest, PartitionIdsIncreaseAndOthersAreRefused) {
    LogCapture log;
    FStage s("ids");
    FRenderer& r = s.renderer();
    // An id of -1 asks for the next free one: 0 at first, then 6 after the explicit 5. The ids
    // between are not filled in, so looking up 3 gives null.
    EXPECT_EQ(r.AddPartition("a", false, -1), 0);
    EXPECT_EQ(r.AddPartition("b", false, 5), 5);
    EXPECT_EQ(r.Partition(3), nullptr);
    EXPECT_EQ(r.AddPartition("c", false, -1), 6);
    // Not increasing: refused, and id 5 still names "b".
    EXPECT_EQ(r.AddPartition("stale", false, 5), -1);
    EXPECT_EQ(r.AddPartition("older", false, 2), -1);
    EXPECT_EQ(r.Partition(5)->Name(), "b");
    EXPECT_EQ(r.PartitionCount(), 3);
    // The refused calls used up no id, so the next one after 6 is 7.
    EXPECT_EQ(r.AddPartition("d", false, -1), 7);
}

TEST_F(RendererTest, PartitionsDrawInOrderOfAdditionWhateverTheTreeOrder) {
    // The node of the second partition is added first, so tree order and partition order disagree.
    TestQuadNode& top = Add(second, Quads(), 1);
    TestQuadNode& bottom = Add(first, Quads(), 1);
    Loose looseA(5), looseB(7), looseC(5);
    stage->renderer().AddRenderableLayer(first, &looseA);
    stage->renderer().AddRenderableLayer(first, &looseB);
    stage->renderer().AddRenderableLayer(first, &looseC);
    Frame();
    ASSERT_NE(bottom.renderLayer(), nullptr);
    ASSERT_NE(top.renderLayer(), nullptr);
    // Facet layers of a partition first, then its loose layers by descending sort order, then the next partition.
    EXPECT_EQ(bottom.renderLayer()->Depth(), 0);
    // looseB leads with sort order 7. looseA and looseC tie at 5 and keep the order in which they
    // were added.
    EXPECT_EQ(looseB.depth, 1);
    EXPECT_EQ(looseA.depth, 2);
    EXPECT_EQ(looseC.depth, 3);
    EXPECT_EQ(top.renderLayer()->Depth(), 4);
    // The loose layers take up depths 1 to 3 but draw nothing, so only the two facet layers show
    // up.
    EXPECT_EQ(DrawnObjects(),
              (std::vector<GfxHandle>{bottom.renderLayer()->engineObject(), top.renderLayer()->engineObject()}));
    // The queue is 3000 plus the layer's depth, here 4.
    EXPECT_EQ(device->Material(top.renderLayer()->material())->renderQueue, 3004);
}

TEST_F(RendererTest, ARebuiltContextReusesItsLayerAndDrawsOverTheOthers) {
    TestQuadNode& a = Add(first, Quads(), 2);
    TestQuadNode& b = Add(first, Quads(atlasB), 2);
    Frame();
    FFacetRenderLayer* layerA = a.renderLayer();
    FFacetRenderLayer* layerB = b.renderLayer();
    // A reference to the partition's own list, so the later checks see it change without fetching
    // it again.
    const auto& live = stage->renderer().Partition(first)->LiveLayers();
    ASSERT_EQ(live, (std::vector<FFacetRenderLayer*>{layerA, layerB}));
    // The number of engine objects now; if it is unchanged later, layers were reused and not
    // created.
    const int objects = device->LiveObjectCount();

    // A second node of context A: only A rebuilds, in the same layer (previous-live), now drawn last.
    const int bWrites = b.writes;
    TestQuadNode& a2 = Add(first, Quads(), 3);
    Frame();
    EXPECT_EQ(a2.renderLayer(), layerA);
    // The facets of node a fill places 0 and 1, so a2 starts at 2.
    EXPECT_EQ(a2.firstFacetIndex(), 2);
    EXPECT_EQ(b.writes, bWrites); // context B untouched
    EXPECT_EQ(live, (std::vector<FFacetRenderLayer*>{layerB, layerA}));
    EXPECT_EQ(device->LiveObjectCount(), objects);

    // Every node of A gone: its layer is cached, inactive; a later A node takes it back instead of a new one.
    a.RemoveFromContainer();
    a2.RemoveFromContainer();
    // Removal takes effect at the next frame; only then does the emptied layer move to the cache.
    Frame();
    const auto& cached = stage->renderer().Partition(first)->CachedLayers();
    ASSERT_EQ(cached, (std::vector<FFacetRenderLayer*>{layerA}));
    EXPECT_FALSE(device->IsActiveInHierarchy(layerA->engineObject()));
    Add(first, Quads(), 1);
    Frame();
    EXPECT_TRUE(cached.empty());
    EXPECT_TRUE(device->IsActiveInHierarchy(layerA->engineObject()));
    EXPECT_EQ(device->LiveObjectCount(), objects);
    EXPECT_EQ(stage->renderer().Partition(first)->AllLayerCount(), 2);

    // A context that does not fit one layer spills into a second, numbered right after it.
    TestQuadNode& huge = Add(second, Quads(), 10000);
    // Together the nodes need 11,000 quads and a layer holds 10,833, so the second node has to go
    // to another layer.
    TestQuadNode& more = Add(second, Quads(), 1000);
    Frame();
    EXPECT_NE(huge.renderLayer(), more.renderLayer());
    EXPECT_EQ(more.renderLayer()->Depth(), huge.renderLayer()->Depth() + 1);
}

TEST_F(RendererTest, QuadLayersStopAtTheLargestMesh) {
    TestQuadNode& n = Add(first, Quads(), 1);
    Frame();
    FFacetRenderLayer& layer = *n.renderLayer();
    // Opening empties the layer, so its full capacity can be asked for.
    layer.Open();
    EXPECT_TRUE(layer.CanFitFacets(FQuadRenderLayer::LargestMesh));
    // The vertex rule alone would take 16,000 quads; the largest quad mesh holds 10,833.
    EXPECT_FALSE(layer.CanFitFacets(FQuadRenderLayer::LargestMesh + 1));
    EXPECT_FALSE(layer.CanFitFacets(16000));
    // Both largest meshes come to the same 64,998 indexes: 21,666 triangles of 3 or 10,833 quads
    // of 6.
    EXPECT_EQ(FTriangleRenderLayer::GetMeshSize(21666), 21666);
}

TEST_F(RendererTest, MeshSizesComeInStepsAndPooledMeshesAreReused) {
    struct Case {
        int count, quads, triangles;
    };
    // Counts round up to the next step, so 101 needs 500 and 5001 needs 10000, and even 0 gives a
    // mesh of 1. Spare room lets a layer grow without a new mesh each time.
    for (const Case& c : {Case{0, 1, 1}, Case{1, 1, 1}, Case{2, 100, 100}, Case{101, 500, 500}, Case{600, 1000, 1000},
                          Case{5001, 10000, 10000}, Case{10001, 10833, 15000}, Case{20001, 10833, 21666}}) {
        // The count is cut to 10,833 first because a quad layer never takes more than that.
        EXPECT_EQ(FQuadRenderLayer::GetMeshSize(c.count > 10833 ? 10833 : c.count), c.quads) << c.count;
        EXPECT_EQ(FTriangleRenderLayer::GetMeshSize(c.count), c.triangles) << c.count;
    }

    TestQuadNode& n = Add(first, Quads(), 101);
    Frame();
    const auto* mesh = n.renderLayer()->LocalMesh();
    ASSERT_NE(mesh, nullptr);
    // 101 quads take the 500-quad step, with four vertices each.
    EXPECT_EQ(mesh->VertexCount(), 2000);
    // The unused vertices, 404 to 1999, all sit at one point, so their quads have no area and draw
    // nothing.
    for (int v = 101 * 4; v < 2000; ++v) {
        ASSERT_EQ(mesh->_vertices[static_cast<std::size_t>(v)], Vector3(50.0f, 0.0f, 10000.0f)) << v;
    }
    const auto* uploaded = device->Data(n.renderLayer()->engineMesh());
    // Six indexes for each of the 500 quads: the index list covers the whole mesh and not only the
    // part in use.
    EXPECT_EQ(uploaded->indices.size(), 3000u);

    // 150 quads: the same 500-quad mesh comes back from the pool; 600: a new one, the old one stays pooled.
    n.RemoveFromContainer();
    TestQuadNode& m = Add(first, Quads(), 150);
    Frame();
    EXPECT_EQ(m.renderLayer()->LocalMesh(), mesh);
    // Still 1, as only the first mesh was allocated.
    EXPECT_EQ(FQuadRenderLayer::newMeshCount, 1);
    m.RemoveFromContainer();
    TestQuadNode& big = Add(first, Quads(), 600);
    Frame();
    // 600 quads take the 1000-quad step, so the pooled mesh is too small to serve them.
    EXPECT_EQ(big.renderLayer()->LocalMesh()->VertexCount(), 4000);
    ASSERT_EQ(FQuadRenderLayer::MeshPool().size(), 1u);
    EXPECT_EQ(FQuadRenderLayer::MeshPool()[0].get(), mesh);
}

TEST_F(RendererTest, PruningReleasesOnlyOldMeshesWhileThePoolIsOverItsLimit) {
    LogCapture log;
    // 5 pooled meshes of 500 quads (2000 vertices each): 10,000 vertices, under the 10,240 limit.
    std::vector<TestQuadNode*> batch;
    for (int i = 0; i < 5; ++i) {
        // Passing i makes the five contexts differ. Equal ones would share a single layer and
        // leave one mesh in the pool instead of five.
        batch.push_back(&Add(
            first, FFacetRenderContext(FFacetType::Quad, FShader::Basic, Corvane::whiteElement->atlas, 0, i, nullptr),
            200));
    }
    Frame();
    for (TestQuadNode* n : batch) {
        n->RemoveFromContainer();
    }
    // This second frame hands the meshes of the removed nodes back to the pool.
    Frame();
    ASSERT_EQ(FQuadRenderLayer::MeshPool().size(), 5u);
    // Moves the clock 5000 frames ahead so that the pooled meshes count as old.
    Engine::Get().Time().SetFrameCount(Engine::Get().Time().FrameCount() + 5000);
    FQuadRenderLayer::PruneMeshPool();
    // Age alone releases nothing while the total is under the limit.
    EXPECT_EQ(FQuadRenderLayer::MeshPool().size(), 5u);
    EXPECT_TRUE(log->Contains("FQuadLayer: 5 unused meshes (10000 vertices).\n            allocated 5 meshes (10000 "
                              "vertices)\n            released 0 meshes (0 vertices)."));
    // Pruning reports the allocations since the last time and then starts the count again.
    EXPECT_EQ(FQuadRenderLayer::newMeshCount, 0);

    // One more, young, mesh of 100 quads (400 vertices) takes the pool over the limit: only the old ones go.
    TestQuadNode& young = Add(first, Quads(atlasB), 100);
    Frame();
    young.RemoveFromContainer();
    Frame();
    ASSERT_EQ(FQuadRenderLayer::MeshPool().size(), 6u);
    // The total is now 10,400 vertices. All five old meshes go, although dropping one would
    // already bring it down to 8,400.
    FQuadRenderLayer::PruneMeshPool();
    ASSERT_EQ(FQuadRenderLayer::MeshPool().size(), 1u);
    EXPECT_EQ(FQuadRenderLayer::MeshPool()[0]->VertexCount(), 400);
}

TEST_F(RendererTest, AFrameThatChangesNothingUploadsNothing) {
    TestQuadNode& n = Add(first, Quads(), 4);
    Frame();
    const auto* data = device->Data(n.renderLayer()->engineMesh());
    // The counts are copied because data points to the device's live record, which later frames
    // change.
    const int vertexUploads = data->vertexUploads;
    const int colorUploads = data->colorUploads;
    Frame();
    EXPECT_EQ(data->vertexUploads, vertexUploads);
    // A move rewrites vertices and colours once each. The index list depends only on the mesh
    // size, so its single upload stays the only one.
    n.SetX(5.0f);
    Frame();
    EXPECT_EQ(data->vertexUploads, vertexUploads + 1);
    EXPECT_EQ(data->colorUploads, colorUploads + 1);
    EXPECT_EQ(data->indexUploads, 1);
}

TEST_F(RendererTest, ContextsDifferingInSubPartitionOrTransformNeverShareALayer) {
    FNode follow;
    // The followed node is on the stage too, so the frame works out the matrix that the layer
    // copies.
    stage->AddChild(&follow);
    follow.SetPosition(30.0f, -4.0f);
    FFacetRenderContext plain = Quads();
    FFacetRenderContext sub = plain;
    sub.subPartitionId = 3;
    FFacetRenderContext moved = plain;
    moved.transform = &follow;
    // The hash leaves out these two fields, so all three contexts collide. Only a full comparison
    // keeps their layers apart; a lookup that relied on the hash would merge them.
    EXPECT_EQ(plain.Hash(), sub.Hash());
    EXPECT_EQ(plain.Hash(), moved.Hash());
    TestQuadNode& a = Add(first, plain, 1);
    TestQuadNode& b = Add(first, sub, 1);
    TestQuadNode& c = Add(first, moved, 1);
    Frame();
    EXPECT_NE(a.renderLayer(), b.renderLayer());
    EXPECT_NE(a.renderLayer(), c.renderLayer());
    EXPECT_NE(b.renderLayer(), c.renderLayer());
    // A layer with a transform node follows the node's matrix.
    GfxAffine w = device->WorldPlacement(c.renderLayer()->engineObject());
    EXPECT_FLOAT_EQ(w.tx, 30.0f);
    EXPECT_FLOAT_EQ(w.ty, -4.0f);
}

namespace {
// A node with a single quad whose context takes its atlas from the element, so an element from
// another atlas means another context.
class ElementNode : public FFacetElementNode {
public:
    ElementNode(int partition, FAtlasElement* element) {
        Init(partition, FFacetRenderContext(FFacetType::Quad, element->atlas, 0), element, 1);
    }
    // Facets are updated here only during a rebuild; in other frames the node keeps what it has.
    void ReserveFacets() override {
        if (IsPartitionRebuilding()) {
            UpdateFacets();
        }
    }
};
} // namespace

TEST_F(RendererTest, AnElementOfAnotherAtlasRebuildsBothContextsAndOneOfTheSameAtlasNothing) {
    FAtlas* white = Corvane::whiteElement->atlas;
    FAtlasElement& other = atlasB->AddElement("b2", 0, 0, 1, 1);
    FAtlasElement& sameAsWhite = white->AddElement("white2", 0, 0, 8, 8);
    ElementNode node(first, Corvane::whiteElement);
    stage->AddChild(&node);
    Frame();
    FRenderPartition& p = *stage->renderer().Partition(first);
    // The atlas is the same, so the context does not change and the node can stay in its layer.
    node.SetElement(&sameAsWhite);
    EXPECT_FALSE(p.IsRebuildingContext(node.context()));
    EXPECT_FALSE(stage->NeedsDepthUpdate());
    // A copy is needed, as SetElement replaces the node's context. The old one must be rebuilt as
    // well, or its layer would keep the node's quad.
    const FFacetRenderContext before = node.context();
    node.SetElement(&other);
    EXPECT_TRUE(p.IsRebuildingContext(before));
    EXPECT_TRUE(p.IsRebuildingContext(node.context()));
    EXPECT_EQ(node.context().atlas, atlasB);
    Frame();
    EXPECT_EQ(node.renderLayer()->Context().atlas, atlasB);
    // An unknown name returns false instead of throwing.
    EXPECT_FALSE(node.SetElementByName("no such element"));
    EXPECT_TRUE(node.SetElementByName("Corvane_White"));
    EXPECT_EQ(node.element(), Corvane::whiteElement);
}
