#pragma once
// The kinds of facet a layer holds: "Quad" (4 vertices, atlas sprites and text) and "Triangle" (3 vertices,
// vector geometry). A facet type is a small value naming an entry of the registry, which holds its vertex count,
// its layer sizing and the factory of its render layers. Other kinds may be registered by name.

#include <memory>
#include <string>

class FFacetRenderLayer;
class FRenderPartition;
struct FFacetRenderContext;

class FFacetType {
public:
    using LayerFactory = std::unique_ptr<FFacetRenderLayer> (*)(FRenderPartition& partition,
                                                                const FFacetRenderContext& context, bool isDynamic);

    static const FFacetType Quad;
    static const FFacetType Triangle;
    static FFacetType defaultFacetType() { return Quad; }

    constexpr FFacetType() = default;

    // Registers the two built-in types (they exist from the start; this keeps the registration order).
    static void Init();
    // The registered type of that name, or a new one with the next index (the other arguments then ignored).
    static FFacetType CreateFacetType(const std::string& facetTypeShortName, int vertexCount, int initialAmount,
                                      int expansionAmount, int maxEmptyAmount, LayerFactory createRenderLayer);
    static int Count();

    constexpr int index() const { return idx; }
    const std::string& name() const;
    int vertexCount() const;
    int initialAmount() const;
    int expansionAmount() const;
    int maxEmptyAmount() const;
    LayerFactory createRenderLayer() const;

    constexpr bool operator==(FFacetType o) const { return idx == o.idx; }
    constexpr bool operator!=(FFacetType o) const { return idx != o.idx; }

private:
    constexpr explicit FFacetType(int i) : idx(i) {}
    int idx = 0;
};

inline constexpr FFacetType FFacetType::Quad{0};
inline constexpr FFacetType FFacetType::Triangle{1};

// Vertices per facet of the type.
inline int VerticesPerFacet(FFacetType type) {
    return type.vertexCount();
}
