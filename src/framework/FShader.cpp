/*
 * Keeps the shaders in one registry that owns them, found by short name, and points the statics at
 * the standard ones. Init can run again: an existing entry gets the new engine handle in place, so
 * pointers to it stay valid. AlphaFringeShader adds a material value that follows the scale of the
 * nodes above a layer. A render context made without naming a shader takes defaultShader, which is
 * null until Init has finished.
 */
#include "framework/FShader.h"

#include "framework/FFacetRenderContext.h"

#include "framework/Corvane.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FStage.h"

FShader* FShader::defaultShader = nullptr;
FShader* FShader::Basic = nullptr;
FShader* FShader::Additive = nullptr;
FShader* FShader::AdditiveColor = nullptr;
FShader* FShader::Multiplicative = nullptr;
FShader* FShader::Solid = nullptr;
FShader* FShader::SolidColored = nullptr;
FShader* FShader::AlphaFringe = nullptr;
FShader* FShader::AlphaFringeMasked = nullptr;
FShader* FShader::Mask = nullptr;
FShader* FShader::AlphaMask = nullptr;
FShader* FShader::Canvas = nullptr;
FShader* FShader::InstancedSprite = nullptr;

std::vector<std::unique_ptr<FShader>>& FShader::Registry() {
    // Built on first use, so it does not depend on the order in which statics of different files
    // are initialised.
    static std::vector<std::unique_ptr<FShader>> registry;
    return registry;
}

FShader* FShader::Find(const std::string& shaderShortName) {
    for (auto& s : Registry()) {
        if (s->name == shaderShortName) {
            return s.get();
        }
    }
    return nullptr;
}

FShader* FShader::CreateShader(const std::string& shaderShortName, GfxHandle engineShader) {
    if (FShader* existing = Find(shaderShortName)) {
        // An empty handle keeps the one already stored.
        if (engineShader) {
            existing->shader = engineShader;
        }
        return existing;
    }
    auto& r = Registry();
    // The index is the registry's size before the addition, so the third shader gets 2.
    r.push_back(std::make_unique<FShader>(shaderShortName, engineShader, static_cast<int>(r.size())));
    return r.back().get();
}

// When the name is taken, the handle is copied over and the object passed in is destroyed; callers
// must go on with the returned pointer.
FShader* FShader::Register(std::unique_ptr<FShader> shader) {
    if (FShader* existing = Find(shader->name)) {
        existing->shader = shader->shader;
        return existing;
    }
    Registry().push_back(std::move(shader));
    return Registry().back().get();
}

void FShader::Init(IGraphicsDevice& device) {
    auto find = [&device](const char* shortName) {
        std::string full = std::string("Corvane/") + shortName;
        GfxHandle h = device.FindShader(full);
        if (!h) {
            // Stops Init midway: the statics further down are not assigned.
            throw CorvaneException("Couldn't find Corvane shader '" + full + "'");
        }
        return CreateShader(shortName, h);
    };
    Basic = find("Basic");
    Additive = find("Additive");
    AdditiveColor = find("AdditiveColor");
    Multiplicative = find("Multiplicative");
    Solid = find("Solid");
    SolidColored = find("SolidColored");
    Mask = find("Mask");
    AlphaMask = find("AlphaMask");
    Canvas = find("Canvas");
    InstancedSprite = find("InstancedSprite");
    for (FShader** slot : {&AlphaFringe, &AlphaFringeMasked}) {
        const char* shortName = slot == &AlphaFringe ? "AlphaFringe" : "AlphaFringeMasked";
        if (FShader* existing = Find(shortName)) {
            // A temporary that fetches the current handle and property id. They are copied into
            // the registered object, which keeps its address and index.
            auto fresh = AlphaFringeShader(shortName, std::string("Corvane/") + shortName, existing->index, device);
            existing->shader = fresh.shader;
            // The entry is a plain FShader if CreateShader made it under this name, and then has
            // no property id to refresh.
            if (auto* fringe = dynamic_cast<AlphaFringeShader*>(existing)) {
                fringe->fringeScaleId = fresh.fringeScaleId;
            }
            *slot = existing;
        } else {
            *slot = Register(
                std::make_unique<AlphaFringeShader>(shortName, std::string("Corvane/") + shortName, Count(), device));
        }
    }
    defaultShader = Basic;
}

// A shader without values per layer inherits this and sets nothing.
void FShader::Update(FFacetRenderLayer&) {}

AlphaFringeShader::AlphaFringeShader(std::string shortName, const std::string& shaderName, int shaderIndex,
                                     IGraphicsDevice& device)
    : FShader(std::move(shortName), device.FindShader(shaderName), shaderIndex) {
    if (!shader) {
        throw CorvaneException("Couldn't find Corvane shader '" + shaderName + "'");
    }
    fringeScaleId = device.PropertyToId("_fringeScale");
}

// Divides the size of one pixel in points by the product of all scales up the container chain.
// Scales of 2 and 1.5 at a display scale of 2 give 1 / 3 * 0.5, about 0.167. A context without a
// transform starts at the stage.
float AlphaFringeShader::FringeScaleFor(FFacetRenderLayer& renderLayer) {
    const FNode* node = renderLayer.Context().transform;
    if (!node) {
        node = &renderLayer.stage();
    }
    float s = 1.0f;
    for (const FNode* n = node; n; n = n->container()) {
        s *= n->scale();
    }
    return (1.0f / s) * Corvane::displayScaleInverse;
}

// Nothing is cached, so a changed node or display scale takes effect at the next call.
void AlphaFringeShader::Update(FFacetRenderLayer& renderLayer) {
    renderLayer.Device().SetMaterialFloat(renderLayer.material(), fringeScaleId, FringeScaleFor(renderLayer));
}

// Reads defaultShader once; changing it later does not affect contexts already made.
FFacetRenderContext::FFacetRenderContext(FFacetType type, FAtlas* a, int engineLayer)
    : facetType(type), shader(FShader::defaultShader), atlas(a), layer(engineLayer) {}
