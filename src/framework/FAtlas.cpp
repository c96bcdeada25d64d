#include "framework/FAtlas.h"

FAtlas::FAtlas(std::string name, std::shared_ptr<IGraphicsDevice> graphics, GfxHandle texture, int w, int h)
    : atlasName(std::move(name)), device(std::move(graphics)), textureHandle(texture), width(w), height(h) {}

FAtlas::~FAtlas() {
    if (device && textureHandle) {
        device->DestroyTexture(textureHandle);
    }
}

FAtlasElement& FAtlas::AddElement(const std::string& elementName, float px, float py, float w, float h) {
    auto e = std::make_unique<FAtlasElement>();
    e->name = elementName;
    e->atlas = this;
    const float tw = width > 0 ? static_cast<float>(width) : 1.0f;
    const float th = height > 0 ? static_cast<float>(height) : 1.0f;
    e->uvRect = Rect(px / tw, py / th, w / tw, h / th);
    e->sourceSize = Vector2(w, h);
    e->uvTopLeft = Vector2(e->uvRect.xMin(), e->uvRect.yMax());
    e->uvTopRight = Vector2(e->uvRect.xMax(), e->uvRect.yMax());
    e->uvBottomRight = Vector2(e->uvRect.xMax(), e->uvRect.yMin());
    e->uvBottomLeft = Vector2(e->uvRect.xMin(), e->uvRect.yMin());
    elementList.push_back(std::move(e));
    return *elementList.back();
}
