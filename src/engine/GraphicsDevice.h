#pragma once
// The graphics device: meshes, materials (shader + texture + blend), textures, render textures, draw objects in a
// tree of 2D placements, two cameras with layer masks, and read-back of the screen. Objects draw in the order of
// their material's render queue (3000 + depth for the framework's layers), ties in creation order.
//
// Consecutive draw objects (in that order) that share a mesh and a material's shader, textures and properties,
// apart from the material colour "_Color" and the placement, are drawn together as one instanced draw call; the
// order of drawing never changes.
//
// Handles are generation-checked: a handle of a destroyed resource, or of another device, is ignored by every
// call (a setter does nothing, a query answers "none"). GlDevice draws with OpenGL ES 3; RecordingDevice keeps
// the state and what a frame would draw, so that scene code can be tested without GL.

#include "engine/Color.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using GfxHandle = std::uint32_t; // 0 is none
using GfxVector4 = std::array<float, 4>;

enum class TextureFormat : int { RGBA32 = 0, Alpha8 = 1 };
enum class TextureFilter : int { Point = 0, Bilinear = 1 };

// How a shader's output meets what is below it.
// How a shader takes part in masking: a mask shader marks the pixels it covers (where its alpha reaches one half)
// and draws no colour; a masked shader cuts the marks away (draws only where no mask marked); a kept-inside one
// draws only where a mask marked. Marks belong to the engine layer of the object that made them (layers 0 to 7
// each have their own; a mask on a higher layer marks for the layer's low three bits) and last for one camera.
enum class MaskUse : int { None = 0, Mark = 1, Masked = 2, Inside = 3 };

enum class BlendMode : int {
    Alpha = 0,          // src x srcAlpha + dst x (1 - srcAlpha)
    Additive = 1,       // src x srcAlpha + dst
    Multiplicative = 2, // src x dst
    Opaque = 3,         // src replaces dst (colour and alpha): passes that build a texture
};

struct CameraDesc {
    bool enabled = false;
    bool clearsColor = false; // false: draws over what is there
    Color clearColor = Color::Black();
    std::uint32_t cullingMask = 0; // bit n draws objects on engine layer n
    float orthographicSize = 1.0f; // half the visible height, in world units
    float x = 0.0f;                // world position of the view's centre
    float y = 0.0f;
    int depth = 0;        // cameras draw in ascending depth
    GfxHandle target = 0; // a render texture, or 0 for the screen
};

class IGraphicsDevice {
public:
    static constexpr int CameraCount = 2;

    virtual ~IGraphicsDevice() = default;

    // The driver's version text ("OpenGL ES 3.0 Mesa ...").
    virtual std::string VersionText() const = 0;
    // The GPU's device and vendor names, as the driver gives them.
    virtual std::string DeviceName() const = 0;
    virtual std::string VendorName() const = 0;
    // A small id for a named material property; the same name always gives the same id.
    virtual int PropertyToId(std::string_view name) = 0;

    // An engine shader by name, or 0 when the device has none of that name.
    virtual GfxHandle FindShader(std::string_view name) = 0;

    // `pixels` holds width x height texels (4 bytes each for RGBA32, 1 for Alpha8), bottom row first; null
    // leaves them undefined.
    virtual GfxHandle CreateTexture(int width, int height, TextureFormat format, TextureFilter filter,
                                    const std::uint8_t* pixels) = 0;
    // Replaces every texel of a texture made by CreateTexture (same layout); a stale handle does nothing.
    virtual void UpdateTexture(GfxHandle texture, const std::uint8_t* pixels) = 0;
    virtual GfxHandle CreateRenderTexture(int width, int height) = 0;
    virtual void DestroyTexture(GfxHandle texture) = 0;

    virtual GfxHandle CreateMesh(bool isDynamic) = 0;
    virtual void DestroyMesh(GfxHandle mesh) = 0;
    // Drops every stream and the indices.
    virtual void ClearMesh(GfxHandle mesh) = 0;
    virtual void SetMeshVertices(GfxHandle mesh, const Vector3* vertices, int count) = 0;
    virtual void SetMeshNormals(GfxHandle mesh, const Vector3* normals, int count) = 0;
    virtual void SetMeshUVs(GfxHandle mesh, const Vector2* uvs, int count) = 0;
    virtual void SetMeshColors(GfxHandle mesh, const Color32* colors, int count) = 0;
    // The second texture coordinates, four values a vertex (the shaders' a_uv2, location 4; (0, 0, 0, 0) without).
    virtual void SetMeshUV2s(GfxHandle mesh, const GfxVector4* uvs, int count) = 0;
    // Triangles, three indices each.
    virtual void SetMeshIndices(GfxHandle mesh, const std::int32_t* indices, int count) = 0;

    virtual GfxHandle CreateMaterial(GfxHandle shader, GfxHandle mainTexture) = 0;
    virtual void DestroyMaterial(GfxHandle material) = 0;
    virtual void SetMaterialRenderQueue(GfxHandle material, int renderQueue) = 0;
    virtual void SetMaterialFloat(GfxHandle material, int propertyId, float value) = 0;
    virtual void SetMaterialColor(GfxHandle material, int propertyId, Color value) = 0;
    virtual void SetMaterialTexture(GfxHandle material, GfxHandle texture) = 0;
    // A uniform array of 4-vectors; a shader takes no more of it than it declares. A material with an array is
    // never drawn together with another material.
    virtual void SetMaterialVectorArray(GfxHandle material, int propertyId, const GfxVector4* values, int count) = 0;

    // A draw object: a placement under its parent (0: the world), on an engine layer, optionally drawing a mesh
    // with a material. An object is drawn when it and every ancestor are active. Created active.
    virtual GfxHandle CreateObject(GfxHandle parent, int layer) = 0;
    // Destroys the object and every object below it.
    virtual void DestroyObject(GfxHandle object) = 0;
    virtual void SetObjectActive(GfxHandle object, bool active) = 0;
    virtual void SetObjectLayer(GfxHandle object, int layer) = 0;
    // Local placement: translate(x, y) x rotate(degrees, counter-clockwise) x scale(scaleX, scaleY).
    virtual void SetObjectPlacement(GfxHandle object, float x, float y, float rotationDegrees, float scaleX,
                                    float scaleY) = 0;
    virtual void SetObjectMesh(GfxHandle object, GfxHandle mesh) = 0;
    virtual void SetObjectMaterial(GfxHandle object, GfxHandle material) = 0;

    virtual void SetCamera(int index, const CameraDesc& camera) = 0;

    // Draws every enabled camera, in ascending depth, into its target; the screen is pixelWidth x pixelHeight.
    virtual void Render(int pixelWidth, int pixelHeight) = 0;
    // Reads a rectangle of the screen (origin bottom-left) as RGBA bytes, bottom row first. False when the device
    // cannot read back.
    virtual bool ReadPixels(int x, int y, int width, int height, std::vector<std::uint8_t>& rgba) = 0;

    // Meshes drawn by the last Render (one draw call each).
    virtual int DrawCallCount() const = 0;

    // The object draws as `use` says (Masked, Inside) in place of its shader's own use, unless its shader makes
    // marks; None (the default) gives it its shader's use again. A stale handle does nothing.
    virtual void SetObjectMaskUse(GfxHandle object, MaskUse use) = 0;

    // --- Post-processing (a device without it answers false and ignores the rest) ---

    // Runs just before camera `index` draws in every Render; an empty function removes it.
    virtual void SetCameraPreRender(int, std::function<void()>) {}
    // A further texture of a material, bound to the sampler of that property name.
    virtual void SetMaterialTextureProperty(GfxHandle, int, GfxHandle) {}
    // Whether the shader runs on this device (found, compiled and linked).
    virtual bool IsShaderSupported(GfxHandle shader) { return shader != 0; }
    // Draws `source` over the whole of `destination` (a render texture; 0 the screen of the Render in progress)
    // through the material's shader, its blend mode, and the float "_Pass" = `pass`. False when it cannot.
    virtual bool Blit(GfxHandle, GfxHandle, GfxHandle, int) { return false; }
    // Reads a rectangle of a render texture (origin bottom-left) as RGBA bytes, bottom row first. False for a
    // stale handle, a texture that is no render target, a rectangle outside it, or a device that cannot read.
    virtual bool ReadRenderTexture(GfxHandle, int, int, int, int, std::vector<std::uint8_t>&) { return false; }
    // Draws camera `index` now, outside a Render, into its target (a render texture; 0 the screen, pixelWidth x
    // pixelHeight), as Render would (its pre-render function is not run). False when it cannot.
    virtual bool RenderCamera(int, int, int) { return false; }
};
