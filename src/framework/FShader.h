#pragma once
// The framework's shaders: a short name and index over an engine shader ("Corvane/<name>"). A shader is part of
// a facet layer's render context and is told about every facet layer once per frame. Registered once at start-up;
// other subsystems add their own by name. The registry lives for the whole run.

#include "engine/GraphicsDevice.h"

#include <memory>
#include <string>
#include <vector>

class FFacetRenderLayer;
class IGraphicsDevice;

class FShader {
public:
    FShader(std::string shaderName, GfxHandle engineShader, int shaderIndex)
        : index(shaderIndex), name(std::move(shaderName)), shader(engineShader) {}
    virtual ~FShader() = default;
    FShader(const FShader&) = delete;
    FShader& operator=(const FShader&) = delete;

    // Finds every framework shader on the device; CorvaneException "Couldn't find Corvane shader '<name>'" when
    // one is missing.
    static void Init(IGraphicsDevice& device);
    // The registered shader of that name (its engine shader refreshed), or a new one with the next index.
    static FShader* CreateShader(const std::string& shaderShortName, GfxHandle engineShader);
    static FShader* Find(const std::string& shaderShortName);
    static int Count() { return static_cast<int>(Registry().size()); }

    virtual void Update(FFacetRenderLayer& renderLayer);

    int index;
    std::string name;
    GfxHandle shader;

    static FShader* defaultShader;
    static FShader* Basic;
    static FShader* Additive;
    static FShader* AdditiveColor;
    static FShader* Multiplicative;
    static FShader* Solid;
    static FShader* SolidColored;
    static FShader* AlphaFringe;
    static FShader* AlphaFringeMasked;
    static FShader* Mask;
    static FShader* AlphaMask;
    static FShader* Canvas;
    static FShader* InstancedSprite;

protected:
    static std::vector<std::unique_ptr<FShader>>& Registry();
    // Appends a shader built elsewhere (the alpha-fringe kind), or returns the one of that name.
    static FShader* Register(std::unique_ptr<FShader> shader);
};

// Keeps the fringe of vector geometry at a constant width on screen: "_fringeScale" undoes the stage's (or the
// transform node's) accumulated scale and the display scale.
class AlphaFringeShader final : public FShader {
public:
    // Finds the engine shader by name itself; CorvaneException when the device has none.
    AlphaFringeShader(std::string shortName, const std::string& shaderName, int shaderIndex, IGraphicsDevice& device);

    void Update(FFacetRenderLayer& renderLayer) override;
    // The fringe scale a layer's material gets (stage units per device pixel).
    static float FringeScaleFor(FFacetRenderLayer& renderLayer);

    int fringeScaleId = -1;
};
