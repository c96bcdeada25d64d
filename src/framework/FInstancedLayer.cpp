/*
 * Drives one engine object and its material, remembering the last colour, draw depth and active
 * state so that a repeated value costs no device call. PlaceUnder has to run first, because it
 * makes the object that the other calls write to. After that ShowNode carries a sprite's redraw
 * through visibility, placement and colour, while Update takes the draw position and mask use from
 * the partition.
 */
#include "framework/FInstancedLayer.h"

#include "framework/Corvane.h"
#include "framework/FNode.h"
#include "framework/FStage.h"

FInstancedLayer::FInstancedLayer(std::shared_ptr<IGraphicsDevice> owner, GfxHandle shader) : device(std::move(owner)) {
    material = device->CreateMaterial(shader, 0);
    colorId = device->PropertyToId("_Color");
}

FInstancedLayer::~FInstancedLayer() {
    device->DestroyObject(object);
    device->DestroyMaterial(material);
}

void FInstancedLayer::PlaceUnder(FStage& stage, GfxHandle shape) {
    shapeMesh = shape;
    // An object already under this stage's placement is kept; otherwise it is remade, and the
    // material, which outlives it, is attached again.
    if (!object || parent != stage.transform()) {
        device->DestroyObject(object);
        parent = stage.transform();
        object = device->CreateObject(parent, layer);
        device->SetObjectMaterial(object, material);
    }
    // The device state and rendererEnabled are reset together, because UpdateVisibility only acts
    // on a difference between the wanted state and that flag.
    device->SetObjectActive(object, false);
    rendererEnabled = false;
    device->SetObjectMesh(object, shape);
    device->SetMaterialColor(material, colorId, ::Color(1.0f, 1.0f, 1.0f, 1.0f));
    color = Color32(255, 255, 255, 255);
    UpdateVisibility();
}

void FInstancedLayer::ReplaceMaterial(GfxHandle replacement) {
    // Update writes the queue only when the depth changes, so the replacement would otherwise miss
    // its draw position. A negative queue means that no depth has been given yet.
    if (renderQueue >= 0) {
        device->SetMaterialRenderQueue(replacement, renderQueue);
    }
    // The object takes the replacement before the old material goes, so it never refers to a
    // destroyed one.
    device->SetObjectMaterial(object, replacement);
    device->DestroyMaterial(material);
    material = replacement;
}

void FInstancedLayer::Update(FRenderPartition& partition, int newDepth) {
    device->SetObjectMaskUse(object, partition.MaskUseFor(layer));
    if (newDepth != depth) {
        depth = newDepth;
        renderQueue = depth + Corvane::baseRenderQueueDepth;
        device->SetMaterialRenderQueue(material, renderQueue);
    }
}

void FInstancedLayer::SetIsVisible(bool value) {
    isVisible = value;
    UpdateVisibility();
}

void FInstancedLayer::UpdateVisibility() {
    const bool shown = isVisible && color.a != 0;
    if (shown != rendererEnabled) {
        rendererEnabled = shown;
        device->SetObjectActive(object, shown);
    }
}

void FInstancedLayer::UpdateTransform(FNode& transformNode) {
    const FMatrix& m = transformNode.concatenatedMatrix();
    float rotation = 0.0f;
    const FNode* stage = transformNode.stage();
    // Adds the turns of the node and its containers, stopping before the stage: a node at 30
    // inside a container at 15 gives 45, written as -45.
    for (const FNode* n = &transformNode; n && n != stage; n = n->container()) {
        rotation += n->rotation();
    }
    device->SetObjectPlacement(object, m.tx, m.ty, -rotation, m.GetScaleX(), m.GetScaleY());
}

void FInstancedLayer::SetColor(Color32 value) {
    if (value != color) {
        color = value;
        device->SetMaterialColor(material, colorId, ToColor(value));
        UpdateVisibility();
    }
}

void FInstancedLayer::SetLayer(int value) {
    layer = value;
    device->SetObjectLayer(object, value);
}

bool FInstancedLayer::ShowNode(FNode& node, bool& updateTransform, Color32 nodeColor, int concatenatedAlpha) {
    SetIsVisible(node.isVisible());
    // Returning here leaves updateTransform set, so a move made while hidden is still written once
    // the node shows.
    if (!node.isVisible()) {
        return false;
    }
    if (updateTransform) {
        UpdateTransform(node);
        updateTransform = false;
    }
    Color32 c = nodeColor;
    // The integer division rounds down: alphas 128 and 128 give 64, while 1 and 254 give 0, which
    // makes the object inactive.
    c.a = static_cast<std::uint8_t>(concatenatedAlpha * nodeColor.a / 255);
    SetColor(c);
    return true;
}
