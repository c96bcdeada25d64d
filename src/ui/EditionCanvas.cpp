/*
 * Builds the tiles, pictures and labels of the edition's panels, ready to be placed by the caller.
 * Shapes go to the scene's menu geometry partition, pictures and texts to its detail partition,
 * where layer 0 holds pictures and layer 1 texts. Tiles and pictures are handed over to the
 * caller, while a Text owns its label.
 */
#include "ui/EditionCanvas.h"

#include "content/CircadianColor.h"
#include "framework/FAtlasManager.h"
#include "framework/FGeoSprite.h"
#include "framework/FSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "text/LocaleDatabase.h"
#include "ui/Panel.h"

LocalizedString EditionCanvas::Chinese(std::string text) {
    const LocaleDatabase& db = LocaleDatabase::Instance();
    std::shared_ptr<const Locale> locale = db.GetLocale(TextLocale);
    return LocalizedString(locale ? locale : db.FallbackLocale(), std::move(text));
}

int EditionCanvas::ShapePartition() {
    Scene* scene = Scene::Current();
    return scene ? scene->MenuGeoPartitionId() : 0;
}

int EditionCanvas::TextPartition() {
    Scene* scene = Scene::Current();
    return scene ? scene->MenuDetailPartitionId() : 0;
}

std::unique_ptr<FGeoSprite> EditionCanvas::Tile(Vector2 centre, Vector2 halfSize, Color32 color) {
    auto tile = std::make_unique<FGeoSprite>(GeoFactory::Instance().UnitSquare(), ShapePartition(), 0);
    // The scale is the half size: (40, 10) makes a tile 80 wide and 20 high.
    tile->SetScaleX(halfSize.x);
    tile->SetScaleY(halfSize.y);
    tile->SetPosition(centre.x, centre.y);
    tile->SetColor(color);
    return tile;
}

bool EditionCanvas::LoadPictures(const std::string& atlasPath) {
    FAtlasManager& atlases = FAtlasManager::Instance();
    // A failed load is not remembered here, so the next call tries again.
    return atlases.IsLoaded(atlasPath) || atlases.LoadAtlas(atlasPath);
}

std::unique_ptr<FSprite> EditionCanvas::Picture(const std::string& element, Vector2 centre, float side, Color32 tint) {
    FAtlasElement* found = FAtlasManager::Instance().GetElementWithName(element);
    if (!found) {
        return nullptr;
    }
    // Above the tiles of the same canvas, below its texts.
    auto sprite = std::make_unique<FSprite>(found, TextPartition(), 0);
    const Rect rect = sprite->textureRect();
    // Each axis is scaled by itself, so a picture that is not square is stretched: 64 by 32 at
    // side 32 gets scales 0.5 and 1. An empty rectangle skips this, which avoids dividing by zero.
    if (rect.width > 0.0f && rect.height > 0.0f) {
        sprite->SetScaleX(side / rect.width);
        sprite->SetScaleY(side / rect.height);
    }
    sprite->SetPosition(centre.x, centre.y);
    sprite->SetColor(tint);
    return sprite;
}

// The remembered text and colour start as those the label is built with, so a first Set with the
// same values does nothing.
EditionCanvas::Text::Text(const std::string& text, Font* font, Color32 textColor, TextJustification justify,
                          float width)
    : label(std::make_unique<Label>(nullptr, Chinese(text), font, CircadianColor(textColor, textColor), justify, width,
                                    TextPartition(), 1)),
      shown(text), color(textColor) {}

// Text and colour are compared separately, so a change of colour alone does not replace the text.
void EditionCanvas::Text::Set(const std::string& text, Color32 textColor) {
    if (text != shown) {
        shown = text;
        label->SetPlainText(Chinese(text));
    }
    if (!(textColor == color)) {
        color = textColor;
        label->SetTextColor(CircadianColor(textColor, textColor));
    }
}

// Alpha counts only as zero or above: 0.3 shows the panel just as 1 does. The lock follows
// interactable alone, and blocksRaycasts is not read here.
void CanvasGroup::ApplyTo(Panel& panel) const {
    panel.SetIsVisible(IsShown());
    panel.SetIsLocked(!interactable);
}
