/*
 * Checks drawing without a GPU: the recording device keeps the same objects, materials and cameras
 * a real device would, and lists each rendered draw in LastFrame with its object, camera and draw
 * call. The tests build small scenes through MakeDrawable, render, and compare that list with the
 * expected order and grouping, first for neighbours only and then with merging across objects
 * switched on. Stale handles and nested placements are covered too. The shader table, the PNG
 * reader and writer, and touch input have shorter tests between them.
 */
#include "engine/EngineShaders.h"
#include "engine/PngImage.h"
#include "engine/RecordingDevice.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

// Plain handles with no ownership: copying one copies nothing on the device, and whoever wants the
// objects gone must destroy each.
struct Drawable {
    GfxHandle object, mesh, material;
};

// Makes a triangle with a mesh and a material of its own, so two drawables are not alike until a
// test gives them a common mesh. The order of calls matters, since creation order settles ties
// within a render queue.
Drawable MakeDrawable(RecordingDevice& device, GfxHandle parent, int layer, int queue) {
    Drawable d{};
    d.mesh = device.CreateMesh(false);
    const Vector3 v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::int32_t i[3] = {0, 1, 2};
    device.SetMeshVertices(d.mesh, v, 3);
    device.SetMeshIndices(d.mesh, i, 3);
    d.material = device.CreateMaterial(device.FindShader("Corvane/Basic"), 0);
    device.SetMaterialRenderQueue(d.material, queue);
    d.object = device.CreateObject(parent, layer);
    device.SetObjectMesh(d.object, d.mesh);
    device.SetObjectMaterial(d.object, d.material);
    return d;
}

} // namespace

TEST(RecordingDevice, DrawsByCameraDepthThenRenderQueueThenCreation) {
    RecordingDevice device;
    CameraDesc c0;
    c0.enabled = true;
    c0.cullingMask = 1u;
    c0.depth = 100;
    CameraDesc c1 = c0;
    // The mask has one bit per layer: 2 | 32 covers layers 1 and 5, while the first camera's 1
    // covers layer 0. Layer 3 is in neither, so that drawable is never drawn.
    c1.cullingMask = 2u | 32u;
    c1.depth = 101;
    // Camera 1 is set before camera 0, so the order of setting cannot pass for the order by depth.
    device.SetCamera(1, c1);
    device.SetCamera(0, c0);
    GfxHandle root = device.CreateObject(0, 0);
    // Created first but in queue 3005, it must come after the one in 3001; the third shares 3005
    // and follows it by creation.
    Drawable late = MakeDrawable(device, root, 0, 3005);
    Drawable early = MakeDrawable(device, root, 0, 3001);
    Drawable tie = MakeDrawable(device, root, 0, 3005);
    Drawable overlay = MakeDrawable(device, root, 5, 3000);
    Drawable unseen = MakeDrawable(device, root, 3, 3000);
    (void)unseen;
    device.Render(100, 50);
    const auto& f = device.LastFrame();
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].object, early.object);
    EXPECT_EQ(f[1].object, late.object);
    EXPECT_EQ(f[2].object, tie.object);
    // It has the lowest queue of the four drawn, yet comes last, because its camera's depth of 101
    // outranks the queue.
    EXPECT_EQ(f[3].object, overlay.object);
    EXPECT_EQ(f[3].camera, 1);
    EXPECT_EQ(device.DrawCallCount(), 4);

    // An inactive ancestor hides everything below it; destroying it destroys them.
    device.SetObjectActive(root, false);
    device.Render(100, 50);
    EXPECT_EQ(device.DrawCallCount(), 0);
    device.DestroyObject(root);
    // Destroying the root alone takes the five drawables below it along.
    EXPECT_EQ(device.LiveObjectCount(), 0);
    EXPECT_EQ(device.Object(late.object), nullptr);
}

TEST(RecordingDevice, StaleHandlesAreIgnored) {
    RecordingDevice device;
    GfxHandle mesh = device.CreateMesh(true);
    device.DestroyMesh(mesh);
    // The new mesh may take the freed one's place, but its handle must differ, otherwise an old
    // handle would reach the new mesh.
    GfxHandle reused = device.CreateMesh(true);
    EXPECT_NE(mesh, reused);
    const Vector3 v[1] = {{1, 2, 3}};
    device.SetMeshVertices(mesh, v, 1); // stale: nothing happens
    // A count of 0 shows that the write through the old handle did not land in the new mesh.
    EXPECT_EQ(device.Mesh(reused)->vertexCount, 0);
    EXPECT_EQ(device.Mesh(mesh), nullptr);
    // A mesh handle is not a material handle.
    device.SetMaterialRenderQueue(reused, 5);
    EXPECT_EQ(device.Material(reused), nullptr);
    EXPECT_EQ(device.FindShader("Corvane/Nope"), 0u);
    // An unknown shader gives handle 0, and a material made from 0 is 0 again, so the failure
    // carries through without a crash.
    EXPECT_EQ(device.CreateMaterial(0, 0), 0u);
}

TEST(RecordingDevice, PlacementsComposeDownTheTree) {
    RecordingDevice device;
    GfxHandle parent = device.CreateObject(0, 0);
    // The arguments are x, y, degrees, scale x and scale y.
    device.SetObjectPlacement(parent, 10, 0, 90, 2, 2);
    GfxHandle child = device.CreateObject(parent, 0);
    device.SetObjectPlacement(child, 1, 0, 0, 1, 1);
    GfxAffine w = device.WorldPlacement(child);
    // (0,0) of the child: (1,0) scaled by 2 and turned a quarter counter-clockwise, then moved by (10,0).
    EXPECT_NEAR(w.tx, 10.0f, 1e-5);
    EXPECT_NEAR(w.ty, 2.0f, 1e-5);
}

// A framework shader is looked up by name, so a name without an entry would come back null. Each
// vertex source must also be written for GLSL ES 3.00.
TEST(EngineShaders, EveryFrameworkShaderHasAProgram) {
    for (const char* name :
         {"Corvane/Basic", "Corvane/Additive", "Corvane/AdditiveColor", "Corvane/Multiplicative", "Corvane/Solid",
          "Corvane/SolidColored", "Corvane/Mask", "Corvane/AlphaMask", "Corvane/Canvas", "Corvane/InstancedSprite",
          "Corvane/AlphaFringe", "Corvane/AlphaFringeMasked"}) {
        const EngineShaderSource* s = FindEngineShader(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_NE(std::string(s->vertex).find("#version 300 es"), std::string::npos);
    }
    EXPECT_EQ(FindEngineShader("Corvane/Additive")->blend, BlendMode::Additive);
    EXPECT_EQ(FindEngineShader("Corvane/Multiplicative")->blend, BlendMode::Multiplicative);
}

TEST(PngImage, RoundTripsAndRefusesGarbage) {
    auto dir = std::filesystem::temp_directory_path() / ("quelmir-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    PngImage image;
    image.width = 3;
    image.height = 2;
    for (int i = 0; i < 6; ++i) {
        // Red runs 0, 40, 80 up to 200, which still fits a byte, so no two pixels are equal and
        // swapped rows or columns would show.
        image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(i * 40), 7, 200, 255});
    }
    std::string path = (dir / "a.png").string();
    ASSERT_TRUE(image.Write(path));
    PngImage back;
    ASSERT_TRUE(back.Read(path));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, image.rgba);

    std::FILE* f = std::fopen((dir / "bad.png").string().c_str(), "wb");
    // The eight signature bytes are right and what follows is no chunk, so the reader gets past
    // the signature before it has to refuse.
    std::fputs("\x89PNG\r\n\x1a\n garbage", f);
    std::fclose(f);
    EXPECT_FALSE(back.Read((dir / "bad.png").string()));
    // The image still held the picture read before; a failed read must empty it and not leave old
    // pixels behind.
    EXPECT_TRUE(back.rgba.empty());
    EXPECT_FALSE(back.Read((dir / "missing.png").string()));
    std::filesystem::remove_all(dir);
}

#include "engine/EngineInput.h"

// The phases run 0 for begun, 1 for moved, 2 for still and 3 for ended. BeginFrame moves them on:
// a finger that began or moved turns still, and an ended one is dropped.
TEST(EngineInput, FingersBeginMoveStandStillEndAndGo) {
    EngineInput input;
    input.FingerDown(4, 10, 20, 1.0f);
    ASSERT_EQ(input.Touches().size(), 1u);
    EXPECT_EQ(input.Touches()[0].phase, 0);
    input.BeginFrame();
    EXPECT_EQ(input.Touches()[0].phase, 2);
    input.FingerMotion(4, 13, 20, 1.0f);
    input.FingerMotion(4, 15, 20, 1.0f);
    EXPECT_EQ(input.Touches()[0].phase, 1);
    // Movements within one frame add up: 10 to 13 to 15 gives 5, not the last step of 2.
    EXPECT_FLOAT_EQ(input.Touches()[0].deltaX, 5.0f);
    input.BeginFrame();
    input.FingerUp(4, 15, 20);
    EXPECT_EQ(input.Touches()[0].phase, 3);
    input.BeginFrame();
    EXPECT_TRUE(input.Touches().empty());
    // Down and up within one frame still shows as ended for that frame.
    input.FingerDown(5, 0, 0, 1.0f);
    input.FingerUp(5, 0, 0);
    ASSERT_EQ(input.Touches().size(), 1u);
    EXPECT_EQ(input.Touches()[0].phase, 3);
}

TEST(RecordingDevice, DrawsNeighboursAlikeTogetherWithoutChangingTheOrder) {
    RecordingDevice device;
    CameraDesc camera;
    camera.enabled = true;
    camera.cullingMask = 1u;
    device.SetCamera(0, camera);
    const int colorId = device.PropertyToId("_Color");
    const int fringeId = device.PropertyToId("_fringeScale");
    // Objects in draw order (one render queue, creation order); each entry says what sets it apart.
    Drawable first = MakeDrawable(device, 0, 0, 3000);
    Drawable tinted = MakeDrawable(device, 0, 0, 3000); // another colour only: drawn with the first
    // Every drawable starts with its own mesh, so the first one's is shared here to leave the
    // colour as the only difference.
    device.SetObjectMesh(tinted.object, first.mesh);
    device.SetMaterialColor(tinted.material, colorId, Color(1, 0, 0, 1));
    Drawable otherMesh = MakeDrawable(device, 0, 0, 3000);
    Drawable sameAgain = MakeDrawable(device, 0, 0, 3000); // alike the first, but after another mesh
    device.SetObjectMesh(sameAgain.object, first.mesh);
    Drawable otherFringe = MakeDrawable(device, 0, 0, 3000);
    device.SetObjectMesh(otherFringe.object, first.mesh);
    device.SetMaterialFloat(otherFringe.material, fringeId, 0.5f);
    Drawable sharedMaterial = MakeDrawable(device, 0, 0, 3000); // the same material: always together
    device.SetObjectMesh(sharedMaterial.object, first.mesh);
    device.SetObjectMaterial(sharedMaterial.object, otherFringe.material);
    Drawable withArray = MakeDrawable(device, 0, 0, 3000); // a material with an array is its own
    device.SetObjectMesh(withArray.object, first.mesh);
    const GfxVector4 slots[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    device.SetMaterialVectorArray(withArray.material, device.PropertyToId("_InstanceData"), slots, 2);
    Drawable arrayTwin = MakeDrawable(device, 0, 0, 3000);
    device.SetObjectMesh(arrayTwin.object, first.mesh);
    device.SetMaterialVectorArray(arrayTwin.material, device.PropertyToId("_InstanceData"), slots, 2);
    Drawable otherShader = MakeDrawable(device, 0, 0, 3000);
    device.SetObjectMesh(otherShader.object, first.mesh);
    device.SetObjectMaterial(otherShader.object, device.CreateMaterial(device.FindShader("Corvane/Additive"), 0));
    // The new material does not have the queue MakeDrawable sets; 3000 keeps this object in
    // creation order with the rest.
    device.SetMaterialRenderQueue(device.Object(otherShader.object)->material, 3000);

    device.Render(100, 50);
    const auto& frame = device.LastFrame();
    const GfxHandle expectedOrder[] = {first.object,     tinted.object,      otherMesh.object,
                                       sameAgain.object, otherFringe.object, sharedMaterial.object,
                                       withArray.object, arrayTwin.object,   otherShader.object};
    // The number rises whenever a draw cannot join the one just before it. The fourth object
    // matches the first but follows another mesh, so it gets call 2 and does not return to call 0.
    // The two array materials hold equal values and still get calls 4 and 5.
    const int expectedCall[] = {0, 0, 1, 2, 3, 3, 4, 5, 6};
    ASSERT_EQ(frame.size(), std::size(expectedOrder));
    for (std::size_t i = 0; i < frame.size(); ++i) {
        EXPECT_EQ(frame[i].object, expectedOrder[i]) << i;
        EXPECT_EQ(frame[i].drawCall, expectedCall[i]) << i;
    }
    EXPECT_EQ(device.DrawCallCount(), 7);
    // The last component of the second vector, to show that the whole array was stored.
    EXPECT_EQ(device.Material(withArray.material)->vectorArrays.at(0).second.at(1)[3], 8.0f);
}

TEST(RecordingDevice, MergingAcrossObjectsMovesADrawOnlyPastWhatItDoesNotTouch) {
    RecordingDevice device;
    device.SetMergesAcrossObjects(true);
    CameraDesc camera;
    camera.enabled = true;
    camera.cullingMask = 1u;
    device.SetCamera(0, camera);
    // Two kinds (a mesh each) of the unit triangle, in draw order; each placed at x, y, turned and stretched.
    struct Placed {
        int kind;
        float x, y, degrees, scaleX, scaleY;
    };
    // Both meshes have the same shape; they are separate only so that draws of different kinds
    // cannot share a call.
    const GfxHandle kinds[2] = {device.CreateMesh(false), device.CreateMesh(false)};
    const Vector3 v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::int32_t indices[3] = {0, 1, 2};
    for (GfxHandle mesh : kinds) {
        device.SetMeshVertices(mesh, v, 3);
        device.SetMeshIndices(mesh, indices, 3);
    }
    struct Case {
        const char* name;
        std::vector<Placed> items;
        std::vector<int> order; // the items as drawn
        std::vector<int> calls; // the draw call of each, in that order
    };
    // In the first case the third item touches nothing at 10, so it moves ahead of the second and
    // joins call 0. The parallel diagonals are about 2.8 apart and at most 0.5 thick, so the third
    // may pass the second. In the crossing case the second runs from (7, 0) to about (0, 7) and
    // cuts the third near (2, 5), so the order has to stay.
    const Case cases[] = {
        {"apart: each kind in one call", {{0, 0, 0, 0, 1, 1}, {1, 10, 0, 0, 1, 1}, {0, 20, 0, 0, 1, 1}, {1, 30, 0, 0, 1, 1}},
         {0, 2, 1, 3}, {0, 0, 1, 1}},
        // The third lies on the second and stays after it; the fourth, on nothing, joins the first call.
        {"a draw on top of the other kind stays after it",
         {{0, 0, 0, 0, 1, 1}, {1, 10, 0, 0, 1, 1}, {0, 10.2f, 0.2f, 0, 1, 1}, {0, 20, 0, 0, 1, 1}},
         {0, 3, 1, 2}, {0, 0, 1, 2}},
        // Long thin diagonals side by side: their boxes overlap, they do not.
        {"parallel diagonals", {{0, 0, 0, 45, 10, 0.5f}, {1, 2, -2, 45, 10, 0.5f}, {0, 4, -4, 45, 10, 0.5f}},
         {0, 2, 1}, {0, 0, 1}},
        {"crossing diagonals", {{0, 0, 0, 45, 10, 0.5f}, {1, 7, 0, 135, 10, 0.5f}, {0, 0, 3, 45, 10, 0.5f}},
         {0, 1, 2}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Drawable> made;
        for (const Placed& p : c.items) {
            Drawable d = MakeDrawable(device, 0, 0, 3000);
            device.SetObjectMesh(d.object, kinds[p.kind]);
            device.SetObjectPlacement(d.object, p.x, p.y, p.degrees, p.scaleX, p.scaleY);
            made.push_back(d);
        }
        // The same objects are rendered in both modes, so a difference in order can only come from
        // the merging.
        for (bool merging : {true, false}) {
            device.SetMergesAcrossObjects(merging);
            device.Render(100, 50);
            const auto& frame = device.LastFrame();
            ASSERT_EQ(frame.size(), c.items.size());
            for (std::size_t i = 0; i < frame.size(); ++i) {
                // Unmerged: the list order, one call per change of kind.
                const std::size_t item = merging ? static_cast<std::size_t>(c.order[i]) : i;
                EXPECT_EQ(frame[i].object, made[item].object) << merging << " " << i;
                if (merging) {
                    EXPECT_EQ(frame[i].drawCall, c.calls[i]) << i;
                }
            }
        }
        // The next case renders on the same device and must find none of these. Each d.mesh is the
        // unused one from MakeDrawable, so the two shared kinds live on.
        for (const Drawable& d : made) {
            device.DestroyObject(d.object);
            device.DestroyMaterial(d.material);
            device.DestroyMesh(d.mesh);
        }
    }
}

TEST(RecordingDevice, MergingDrawsBatchedSlotsOfSeveralMeshesInOneCall) {
    RecordingDevice device;
    CameraDesc camera;
    camera.enabled = true;
    camera.cullingMask = 1u;
    device.SetCamera(0, camera);
    const int slotsId = device.PropertyToId("_InstanceData");
    const int extentId = device.PropertyToId("_QuadExtent");
    // Two batches of one visible slot each (an identity matrix at x) and one transparent (free) slot, a mesh each.
    std::vector<Drawable> batches;
    for (float x : {0.0f, 50.0f}) {
        Drawable d = MakeDrawable(device, 0, 0, 3000);
        // Takes the place of MakeDrawable's material, as the slots need the batching shader.
        const GfxHandle material = device.CreateMaterial(device.FindShader("BatchedGeo"), 0);
        device.SetMaterialRenderQueue(material, 3000);
        device.SetMaterialFloat(material, extentId, 7.5f);
        // Three vectors make a slot: the matrix, the position and the colour. The first slot
        // stands at x with alpha 1; the second has alpha 0, which marks it as free.
        const GfxVector4 slots[6] = {{1, 0, 0, 1}, {x, 0, 0, 0}, {1, 1, 1, 1}, {1, 0, 0, 1}, {50, 0, 0, 0}, {1, 1, 1, 0}};
        device.SetMaterialVectorArray(material, slotsId, slots, 6);
        device.SetObjectMaterial(d.object, material);
        // Six indices a slot, twelve for the two. The mesh has just three vertices, so each index
        // stays within 0 to 2.
        const std::int32_t quads[12] = {0, 1, 2, 2, 1, 0, 0, 1, 2, 2, 1, 0};
        device.SetMeshIndices(d.mesh, quads, 12);
        batches.push_back(d);
    }
    device.Render(100, 50);
    // Without merging, a material with an array is drawn alone, even next to one of the same
    // shader.
    EXPECT_EQ(device.DrawCallCount(), 2);
    device.SetMergesAcrossObjects(true);
    device.Render(100, 50);
    EXPECT_EQ(device.DrawCallCount(), 1);
    // One call still lists both objects, in their creation order.
    ASSERT_EQ(device.LastFrame().size(), 2u);
    EXPECT_EQ(device.LastFrame()[0].object, batches[0].object);
}
