#pragma once
// Draws one atlas element as a quad facet in the shared quad layer of its partition (one layer per shader, atlas
// and engine layer, so that every sprite of an atlas costs one draw call together). The quad is the element's
// trimmed image placed inside its untrimmed frame, which the anchor places about the node's origin (0.5, 0.5:
// the frame's centre). The quad is written already transformed to stage space whenever the sprite moves,
// recolours or its layer is rebuilt.

#include "engine/Color.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "framework/FFacetNode.h"

#include <array>
#include <string>

class FShader;

class FSprite : public FFacetElementNode {
public:
    static float defaultAnchorX;
    static float defaultAnchorY;

    // `shader` null: the default shader. By name through the framework's atlas manager: an unknown name gives a
    // sprite with no element, which draws nothing.
    FSprite(const std::string& elementName, int partitionId, int layer, FShader* shader = nullptr);
    FSprite(FAtlasElement* element, int partitionId, int layer, FShader* shader = nullptr);

    void ReserveFacets() override;
    void Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) override;
    virtual void PopulateRenderLayer();
    virtual void UpdateLocalVertices();

    Color32 color() const { return _color; }
    void SetColor(Color32 value);
    // The untrimmed frame about the origin, and the trimmed image the quad covers.
    Rect textureRect() const { return _textureRect; }
    Rect localRect() const { return _localRect; }
    float width() const { return _scaleX * _textureRect.width; }
    float height() const { return _scaleY * _textureRect.height; }
    void SetWidth(float value);
    void SetHeight(float value);
    float anchorX() const { return _anchorX; }
    float anchorY() const { return _anchorY; }
    void SetAnchorX(float value);
    void SetAnchorY(float value);
    void SetAnchor(float x, float y);
    void SetAnchor(Vector2 value) { SetAnchor(value.x, value.y); }
    Vector2 GetAnchor() const { return Vector2(_anchorX, _anchorY); }
    // textureRect scaled by the node's scale and moved by its position, in its container's space.
    Rect GetTextureRectRelativeToContainer() const;
    // The quad's corners about the origin: top-left, top-right, bottom-right, bottom-left.
    const std::array<Vector2, 4>& localVertices() const { return _localVertices; }
    // Off its container, and the texture of its element's atlas destroyed (sprites of generated textures).
    void Destroy();

protected:
    void HandleElementChanged() override;

    Color32 _color{255, 255, 255, 255};
    Color32 _alphaColor{255, 255, 255, 255};
    std::array<Vector2, 4> _localVertices{};
    float _anchorX = defaultAnchorX;
    float _anchorY = defaultAnchorY;
    Rect _localRect;
    Rect _textureRect;
    bool _isMeshDirty = true;
    bool _areLocalVerticesDirty = true;

private:
    void Construct(FAtlasElement* element, int partitionId, int layer, FShader* shader);
};
