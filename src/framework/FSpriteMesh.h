#pragma once
// A stand-alone engine quad of one atlas element, for instanced sprites: the trimmed image with its untrimmed
// frame centred on the origin, made on the framework's device and shared by every sprite that shows it. An
// unknown element name is an assertion (logged) and gives a mesh of nothing.

#include "engine/GraphicsDevice.h"

#include <memory>
#include <string>

struct FAtlasElement;

class FSpriteMesh {
public:
    explicit FSpriteMesh(const std::string& elementName);
    ~FSpriteMesh();
    FSpriteMesh(const FSpriteMesh&) = delete;
    FSpriteMesh& operator=(const FSpriteMesh&) = delete;

    const std::string& Id() const { return id; }
    // The element's untrimmed width in points (0 without an element).
    float Width() const;
    GfxHandle Texture() const;
    GfxHandle Mesh() const { return mesh; }
    const FAtlasElement* Element() const { return element; }
    const std::shared_ptr<IGraphicsDevice>& DevicePtr() const { return device; }

private:
    std::string id;
    const FAtlasElement* element = nullptr; // owned by its atlas
    std::shared_ptr<IGraphicsDevice> device;
    GfxHandle mesh = 0;
};
