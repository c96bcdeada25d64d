// A batch of quads: its slots, the mesh it writes from them, one draw call for all, nothing uploaded while
// nothing moved.
#include "framework/FBatchedGeo.h"

#include "FrameworkTestSupport.h"
#include "audio/AllocationCounter.h"

namespace {

// Gives each test a stage with one partition, already added to corvane. TearDown undoes this in
// reverse, and the base class goes last because removing the stage still needs corvane.
class BatchedGeoTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        stage = std::make_unique<FStage>("s");
        partition = stage->renderer().AddPartition("p", true, -1);
        corvane->AddStage(stage.get());
    }
    void TearDown() override {
        stage->RemoveAllChildren();
        corvane->RemoveStage(stage.get());
        stage.reset();
        FrameworkTest::TearDown();
    }
    // Counts the draw calls of the last frame that belong to the object: 0 when it was hidden, 1
    // when all its quads went out together.
    int DrawsOf(GfxHandle object) const {
        int n = 0;
        for (const auto& record : device->LastFrame()) {
            n += record.object == object ? 1 : 0;
        }
        return n;
    }

    std::unique_ptr<FStage> stage;
    int partition = -1;
};

} // namespace

TEST(BatchedGeoProvider, HandsOutTheLowestFreeSlotAndParksFreedOnes) {
    FBatchedGeoProvider provider;
    EXPECT_EQ(provider.AllocateInstance(), -1); // not initialised
    provider.Initialise(3, 11.5f);
    EXPECT_EQ(provider.MaxInstances(), 3);
    EXPECT_FLOAT_EQ(provider.DefaultQuadExtent(), 11.5f);
    EXPECT_EQ(provider.AllocateInstance(), 0);
    EXPECT_EQ(provider.AllocateInstance(), 1);
    EXPECT_EQ(provider.AllocateInstance(), 2);
    // A full provider answers -1, as an uninitialised one does, and does not grow.
    EXPECT_EQ(provider.AllocateInstance(), -1);
    FMatrix m;
    m.tx = 5.0f;
    m.ty = 6.0f;
    provider.SetSlotMatrix(1, m);
    provider.SetSlotColor(1, Color32(255, 0, 0, 51));
    provider.SetSlotCustomParam1(1, 7.0f);
    // A reference to the live array, so the checks after the slot is freed see the new values
    // through it.
    const auto& data = provider.PerInstanceData();
    // A slot takes three vectors, so slot 1 starts at 3. Its second vector, at 4, holds the
    // translation and then the custom parameter; its third, at 5, holds the colour as fractions,
    // with alpha 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(data[4][0], 5.0f);
    EXPECT_FLOAT_EQ(data[4][2], 7.0f);
    EXPECT_FLOAT_EQ(data[5][3], 0.2f);
    provider.DeallocateInstance(1);
    provider.DeallocateInstance(7);  // outside: ignored
    provider.DeallocateInstance(-1); // ignored
    EXPECT_EQ(provider.AllocatedInstances(), 2);
    // A freed slot stays in the array and is only moved to the parked position, so the other slots
    // keep their numbers.
    EXPECT_FLOAT_EQ(data[4][0], FBatchedGeoProvider::ParkedPosition);
    EXPECT_FLOAT_EQ(data[4][1], FBatchedGeoProvider::ParkedPosition);
    EXPECT_EQ(provider.AllocateInstance(), 1);
}

TEST_F(BatchedGeoTest, AllSlotsDrawInOneCallAndOnlyChangesUpload) {
    FContainer parent;
    parent.SetPosition(100.0f, 50.0f);
    FBatchedGeoNode node("", 4, 19, 11.5f, partition, 0);
    node.SetPosition(10.0f, 0.0f);
    parent.AddChild(&node);
    stage->AddChild(&parent);
    // The batch is made when the node comes onto the stage, so it can be fetched only after both
    // AddChild calls.
    ASSERT_NE(node.Batch(), nullptr);
    FBatchedGeoLayer& batch = *node.Batch();
    FBatchedGeoProvider& slots = batch.Provider();
    Frame();
    EXPECT_FALSE(batch.IsShown()); // nothing allocated yet
    EXPECT_EQ(DrawsOf(batch.Object()), 0);

    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(slots.AllocateInstance(), i);
        FMatrix m;
        m.SetScaleThenRotate(18.0f * static_cast<float>(i), -20.0f, 1.0f, 1.0f, 0.0f);
        slots.SetSlotMatrix(i, m);
        slots.SetSlotCustomParam1(i, static_cast<float>(i % 10));
    }
    Frame();
    EXPECT_TRUE(batch.IsShown());
    EXPECT_EQ(DrawsOf(batch.Object()), 1);
    // Slot 5's quad: its corners round its translation, its cell (1, 1) of the 4 x 4 texture.
    const auto* mesh = device->Data(batch.Mesh());
    ASSERT_NE(mesh, nullptr);
    // The mesh has four vertices for each of the 19 slots, though only 12 are in use; its size
    // does not follow the allocation.
    ASSERT_EQ(mesh->vertices.size(), 19u * 4u);
    // Slot 5 owns vertices 20 to 23. Its x is 18 x 5 = 90, and 11.5 is the distance from the
    // centre to a side, so the quad runs from 78.5 to 101.5.
    EXPECT_FLOAT_EQ(mesh->vertices[20].x, 90.0f - 11.5f);
    EXPECT_FLOAT_EQ(mesh->vertices[20].y, -20.0f - 11.5f);
    EXPECT_FLOAT_EQ(mesh->vertices[22].x, 90.0f + 11.5f);
    // The custom parameter picks the cell: 5 in rows of four is column 1, row 1, and a cell is a
    // quarter of the texture wide, so u and v run from 0.25 to 0.5.
    EXPECT_FLOAT_EQ(mesh->uvs[20].x, 0.25f);
    EXPECT_FLOAT_EQ(mesh->uvs[20].y, 0.25f);
    EXPECT_FLOAT_EQ(mesh->uvs[22].x, 0.5f);
    EXPECT_FLOAT_EQ(mesh->uvs[22].y, 0.5f);
    // The batch follows its node on the stage.
    const GfxAffine world = device->WorldPlacement(batch.Object());
    // The parent's 100 plus the node's 10. The vertices above do not include this, so moving the
    // node need not rewrite them.
    EXPECT_NEAR(world.tx, 110.0f, 1e-4f);
    EXPECT_NEAR(world.ty, 50.0f, 1e-4f);

    // A frame in which nothing changed uploads nothing and allocates nothing; moving one slot uploads once.
    const int uploads = mesh->vertexUploads;
    {
        CountAllocations count;
        Frame();
        Frame();
        EXPECT_EQ(count.Count(), 0u);
    }
    EXPECT_EQ(mesh->vertexUploads, uploads);
    FMatrix moved;
    moved.tx = 1.0f;
    {
        // The setter is counted along with the frame: rewriting the mesh has to reuse the buffers
        // it already has.
        CountAllocations count;
        slots.SetSlotMatrix(3, moved);
        Frame();
        EXPECT_EQ(count.Count(), 0u);
    }
    EXPECT_EQ(mesh->vertexUploads, uploads + 1);

    // Off the stage the batch goes; back on, a new one starts empty.
    parent.RemoveChild(&node);
    // The batch goes with the node's place on the stage, so the references taken from it above
    // must not be used from here on.
    EXPECT_EQ(node.Batch(), nullptr);
    parent.AddChild(&node);
    ASSERT_NE(node.Batch(), nullptr);
    EXPECT_EQ(node.Batch()->Provider().AllocatedInstances(), 0);
    parent.RemoveChild(&node);
}

TEST_F(BatchedGeoTest, WhereTheShaderRunsTheSlotsGoToItAndTheMeshIsMadeOnce) {
    // Has to come before the node joins the stage, because the batch chooses between shader and
    // CPU when it is made.
    device->SetShaderSupported("BatchedGeo", true);
    const int arrayId = device->PropertyToId("_InstanceData");
    // Looks the array up in the material at each call, so a check after a frame sees what was last
    // sent.
    auto slotArray = [&](const FBatchedGeoLayer& batch) -> const std::vector<GfxVector4>& {
        return device->Material(batch.Material())->vectorArrays.at(0).second;
    };
    FBatchedGeoNode node("", 4, 19, 11.5f, partition, 0);
    stage->AddChild(&node);
    FBatchedGeoLayer& batch = *node.Batch();
    ASSERT_TRUE(batch.UsesShader());
    ASSERT_EQ(device->Material(batch.Material())->vectorArrays.at(0).first, arrayId);
    const auto* mesh = device->Data(batch.Mesh());
    ASSERT_EQ(mesh->uv2s.size(), 19u * 4u);
    // Each vertex carries the number of its slot, by which the shader finds the slot's data. Index
    // 4 x 7 + 2 is the third corner of quad 7.
    EXPECT_FLOAT_EQ(mesh->uv2s[4 * 7 + 2][0], 7.0f); // quad 7 names slot 7
    // The corner lies round the origin with no slot's translation in it; that is left to the
    // shader, so the mesh can stay as it is when slots move.
    EXPECT_FLOAT_EQ(mesh->vertices[4 * 7 + 2].x, 11.5f);
    FBatchedGeoProvider& slots = batch.Provider();
    ASSERT_EQ(slots.AllocateInstance(), 0);
    FMatrix m;
    m.tx = 30.0f;
    slots.SetSlotMatrix(0, m);
    slots.SetSlotCustomParam1(0, 5.0f);
    Frame();
    EXPECT_EQ(DrawsOf(batch.Object()), 1);
    // Slot 0 starts at vector 0, so its translation and custom parameter are in vector 1, laid out
    // as in the provider's own data.
    EXPECT_FLOAT_EQ(slotArray(batch)[1][0], 30.0f);
    EXPECT_FLOAT_EQ(slotArray(batch)[1][2], 5.0f);
    EXPECT_FLOAT_EQ(slotArray(batch)[4][0], FBatchedGeoProvider::ParkedPosition); // slot 1, free
    // Steady frames send nothing and never touch the mesh again.
    const int uploads = batch.Uploads();
    {
        CountAllocations count;
        Frame();
        EXPECT_EQ(count.Count(), 0u);
    }
    EXPECT_EQ(batch.Uploads(), uploads);
    // Still the one upload from its making: the slot change above went out through the array
    // alone.
    EXPECT_EQ(mesh->vertexUploads, 1);
    stage->RemoveChild(&node);

    // More slots than the shader holds: the CPU writes them.
    FBatchedGeoNode crowd("", 4, 65, 11.5f, partition, 0);
    stage->AddChild(&crowd);
    EXPECT_FALSE(crowd.Batch()->UsesShader());
    // Without the shader the vertices are written in their final places, so they need no slot
    // numbers.
    EXPECT_EQ(device->Data(crowd.Batch()->Mesh())->uv2s.size(), 0u);
    stage->RemoveChild(&crowd);
}
