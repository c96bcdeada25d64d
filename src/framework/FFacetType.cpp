/*
 * Keeps one table of facet kinds and answers a facet type's questions by its index. The table
 * starts with the two built-ins; CreateFacetType finds an entry by name or appends one. No entry
 * is removed or moved, so an index stays good for the whole run.
 */
#include "framework/FFacetType.h"

#include "framework/FFacetRenderLayer.h"

#include <vector>

namespace {

struct Entry {
    std::string name;
    int vertexCount;
    int initialAmount;
    int expansionAmount;
    int maxEmptyAmount;
    FFacetType::LayerFactory factory;
};

// Filled on first use, so facet types work before Init has run. Quad must stay entry 0 and
// Triangle entry 1: the header's constants and the shortcuts in vertexCount rely on those indices.
std::vector<Entry>& Registry() {
    static std::vector<Entry> registry{
        {"Quad", 4, 10, 10, 60, &FQuadRenderLayer::CreateQuadLayer},
        {"Triangle", 3, 16, 16, 64, &FTriangleRenderLayer::CreateTriLayer},
    };
    return registry;
}

// An index outside the table gets entry 0. A negative one turns into a huge unsigned value in the
// cast and so takes the same way out.
const Entry& At(int index) {
    auto& r = Registry();
    return r[static_cast<std::size_t>(index) < r.size() ? static_cast<std::size_t>(index) : 0];
}

} // namespace

void FFacetType::Init() {
    CreateFacetType("Quad", 4, 10, 10, 60, &FQuadRenderLayer::CreateQuadLayer);
    CreateFacetType("Triangle", 3, 16, 16, 64, &FTriangleRenderLayer::CreateTriLayer);
}

FFacetType FFacetType::CreateFacetType(const std::string& facetTypeShortName, int vertexCount, int initialAmount,
                                       int expansionAmount, int maxEmptyAmount, LayerFactory createRenderLayer) {
    auto& r = Registry();
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (r[i].name == facetTypeShortName) {
            return FFacetType(static_cast<int>(i));
        }
    }
    r.push_back({facetTypeShortName, vertexCount, initialAmount, expansionAmount, maxEmptyAmount, createRenderLayer});
    return FFacetType(static_cast<int>(r.size() - 1));
}

int FFacetType::Count() {
    return static_cast<int>(Registry().size());
}

const std::string& FFacetType::name() const {
    return At(idx).name;
}

int FFacetType::vertexCount() const {
    // The two built-ins answer without the registry: geometry code asks this very often.
    if (idx == 0) {
        return 4;
    }
    if (idx == 1) {
        return 3;
    }
    return At(idx).vertexCount;
}

int FFacetType::initialAmount() const {
    return At(idx).initialAmount;
}

int FFacetType::expansionAmount() const {
    return At(idx).expansionAmount;
}

int FFacetType::maxEmptyAmount() const {
    return At(idx).maxEmptyAmount;
}

FFacetType::LayerFactory FFacetType::createRenderLayer() const {
    return At(idx).factory;
}
