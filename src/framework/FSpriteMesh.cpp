/*
 * Builds a four-vertex mesh for one atlas element on the framework's device, or on the engine's
 * when no framework instance exists. The constructor looks up the element, then uploads positions,
 * uvs and indices; the destructor destroys the mesh through the same device, which the shared
 * pointer keeps alive until then.
 */
#include "framework/FSpriteMesh.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FAtlas.h"
#include "framework/FAtlasElement.h"
#include "framework/FAtlasManager.h"

FSpriteMesh::FSpriteMesh(const std::string& elementName) : id(elementName) {
    element = FAtlasManager::Instance().GetElementWithName(elementName);
    Veldra::Debug::Assert(element != nullptr, "FSpriteMesh: no atlas element '{0}'.", elementName);
    device = Corvane::instance ? Corvane::instance->DevicePtr() : Engine::Get().GraphicsPtr();
    // Leaves mesh at 0, which the destructor takes as nothing to destroy.
    if (!element || !device) {
        return;
    }
    const auto corners = element->MeshVertices();
    const Vector3 vertices[4] = {Vector3(corners[0].x, corners[0].y, 0.0f), Vector3(corners[1].x, corners[1].y, 0.0f),
                                 Vector3(corners[2].x, corners[2].y, 0.0f), Vector3(corners[3].x, corners[3].y, 0.0f)};
    const Vector2 uvs[4] = {element->uvTopLeft, element->uvTopRight, element->uvBottomRight, element->uvBottomLeft};
    // Both triangles share the diagonal between corners 0 and 2.
    const std::int32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh = device->CreateMesh(false);
    device->SetMeshVertices(mesh, vertices, 4);
    device->SetMeshUVs(mesh, uvs, 4);
    device->SetMeshIndices(mesh, triangles, 6);
}

FSpriteMesh::~FSpriteMesh() {
    if (device && mesh) {
        device->DestroyMesh(mesh);
    }
}

float FSpriteMesh::Width() const {
    return element ? element->sourceSize.x : 0.0f;
}

GfxHandle FSpriteMesh::Texture() const {
    // Asked of the atlas on each call rather than stored; 0 without an element or atlas.
    return element && element->atlas ? element->atlas->texture() : 0;
}
