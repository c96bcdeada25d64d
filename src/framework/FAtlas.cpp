/*
 * Owns one texture and the named elements that describe rectangles in it. The elements come from a
 * JSON table (LoadAtlasData), from the whole image as one element (CreateAtlasFromSingleImage) or
 * one at a time (AddElement). The first two build a complete list and pass it to Adopt, which
 * replaces the old one and rebuilds the name lookup. Describe should run before LoadAtlasData,
 * whose error messages quote the data path it stores. Elements point back to their atlas and live
 * no longer than it does.
 */
#include "framework/FAtlas.h"

#include "base/JSON.h"
#include "framework/FScreen.h"

#include <cmath>

namespace {

// A number of the element table, read through its text form; finite or the table is malformed.
float Number(const JSON::Dictionary& object, std::string_view key, const std::string& dataPath,
             const std::string& elementName) {
    // Checked separately because the fallback of 0 below would otherwise hide a missing key.
    if (!object.ContainsKey(key)) {
        throw CorvaneException("The atlas at " + dataPath + " has no \"" + std::string(key) + "\" for element '" +
                               elementName + "'.");
    }
    const float value = object.GetFloat(key, 0.0f);
    // A NaN would slip through the frame's bounds check in LoadAtlasData, since each comparison
    // with it is false.
    if (!std::isfinite(value)) {
        throw CorvaneException("The atlas at " + dataPath + " has a value \"" + std::string(key) +
                               "\" that is no finite number for element '" + elementName + "'.");
    }
    return value;
}

JSON::Dictionary Member(const JSON::Dictionary& object, std::string_view key, const std::string& dataPath,
                        const std::string& elementName) {
    // Returns a copy of the nested object, or throws with the atlas path and element name so that
    // a bad entry can be found in the exported file.
    std::optional<JSON::Dictionary> member = object.GetDictionary(key);
    if (!member) {
        throw CorvaneException("The atlas at " + dataPath + " has no \"" + std::string(key) +
                               "\" object for element '" + elementName + "'.");
    }
    return *member;
}

} // namespace

// Takes over the texture handle: the atlas destroys it, so the caller must not. The width and
// height are in pixels and serve as divisors for the UV rectangles.
FAtlas::FAtlas(std::string name, std::shared_ptr<IGraphicsDevice> graphics, GfxHandle texture, int w, int h)
    : atlasName(std::move(name)), device(std::move(graphics)), textureHandle(texture), width(w), height(h) {}

FAtlas::~FAtlas() {
    if (device && textureHandle) {
        device->DestroyTexture(textureHandle);
    }
}

void FAtlas::Describe(int index, std::string imagePath, std::string dataPath, bool isTextureAnAsset) {
    atlasIndex = index;
    imageFile = std::move(imagePath);
    dataFile = std::move(dataPath);
    textureIsAsset = isTextureAnAsset;
    // Elements already present get the new index here, and later ones copy it in Adopt or
    // AddElement, so Describe may run before or after the elements are made.
    for (const auto& element : elementList) {
        element->atlasIndex = atlasIndex;
    }
}

void FAtlas::Adopt(std::vector<std::unique_ptr<FAtlasElement>> list) {
    // Destroys the previous elements, so pointers obtained earlier from GetElementWithName or
    // AddElement dangle after this.
    elementList = std::move(list);
    elementsByName.clear();
    for (std::size_t i = 0; i < elementList.size(); ++i) {
        FAtlasElement& element = *elementList[i];
        // The index equals the position in elementList; AddElement keeps the same rule by taking
        // the size before it appends.
        element.indexInAtlas = static_cast<int>(i);
        element.atlas = this;
        element.atlasIndex = atlasIndex;
        elementsByName[element.name] = &element;
    }
}

// Returns null for an unknown name. The match is exact, and if LoadAtlasData removed the
// extensions, the name must be given without one.
FAtlasElement* FAtlas::GetElementWithName(const std::string& elementName) const {
    auto it = elementsByName.find(elementName);
    return it != elementsByName.end() ? it->second : nullptr;
}

// Adds a rectangle given in texture pixels to the current list. The source sizes stay in pixels,
// with no resource scale applied. On a 256 pixel wide texture, px = 64 and w = 32 give a UV x of
// 0.25 and a UV width of 0.125.
FAtlasElement& FAtlas::AddElement(const std::string& elementName, float px, float py, float w, float h) {
    auto element = std::make_unique<FAtlasElement>();
    element->name = elementName;
    element->indexInAtlas = static_cast<int>(elementList.size());
    element->atlas = this;
    element->atlasIndex = atlasIndex;
    // A texture without a size would divide by zero, so 1 stands in for the missing dimension.
    const float tw = width > 0 ? static_cast<float>(width) : 1.0f;
    const float th = height > 0 ? static_cast<float>(height) : 1.0f;
    element->SetUVRect(Rect(px / tw, py / th, w / tw, h / th));
    element->sourceSize = Vector2(w, h);
    element->sourcePixelSize = Vector2(w, h);
    element->sourceRect = Rect(0.0f, 0.0f, w, h);
    // Bound before the move below empties the unique_ptr. The element itself stays put on the
    // heap, so the reference survives growth of the list.
    FAtlasElement& added = *element;
    // A repeated name redirects the lookup to the new element, while the earlier one stays in the
    // list.
    elementsByName[added.name] = &added;
    elementList.push_back(std::move(element));
    return added;
}

void FAtlas::CreateAtlasFromSingleImage(float resourceScaleInverse) {
    auto element = std::make_unique<FAtlasElement>();
    element->name = atlasName;
    element->SetUVRect(Rect(0.0f, 0.0f, 1.0f, 1.0f));
    element->sourcePixelSize = textureSize();
    // Pixels are converted to the framework's units: a 200 by 100 texture with an inverse scale of
    // 0.5 gives an element of 100 by 50.
    element->sourceSize = textureSize() * resourceScaleInverse;
    element->sourceRect = Rect(0.0f, 0.0f, element->sourceSize.x, element->sourceSize.y);
    element->isTrimmed = false;
    std::vector<std::unique_ptr<FAtlasElement>> list;
    list.push_back(std::move(element));
    Adopt(std::move(list));
    singleImage = true;
}

// Parses the exporter's table and replaces the elements only once every entry has passed. A bad
// entry throws, and nothing is skipped silently.
void FAtlas::LoadAtlasData(std::string_view jsonText, bool removeExtensions, float resourceScaleInverse) {
    JSON::Value root = JSON::LoadFromString(jsonText);
    std::optional<JSON::Dictionary> rootObject = JSON::ToDictionary(root);
    if (!rootObject) {
        throw CorvaneException("The atlas at " + dataFile +
                               " was not a proper JSON file. Make sure the atlas is exported as a JSON hash (not an "
                               "array) of frames.");
    }
    std::optional<JSON::Dictionary> frames = rootObject->GetDictionary("frames");
    if (!frames) {
        throw CorvaneException("The atlas at " + dataFile +
                               " was not a proper JSON file: it has no \"frames\" object. Make sure the atlas is "
                               "exported as a JSON hash (not an array) of frames.");
    }
    if (frames->Count() > MaxElements) {
        throw CorvaneException("The atlas at " + dataFile + " has more than " + std::to_string(MaxElements) +
                               " elements.");
    }
    const float textureWidth = static_cast<float>(width);
    const float textureHeight = static_cast<float>(height);
    // Must come before the loop, which divides every frame by these sizes.
    if (textureWidth <= 0.0f || textureHeight <= 0.0f) {
        throw CorvaneException("The atlas at " + dataFile + " has an empty texture.");
    }

    // Filled aside from the members, so that an exception halfway through leaves the atlas with
    // its previous elements and lookup.
    std::vector<std::unique_ptr<FAtlasElement>> loaded;
    std::map<std::string, const FAtlasElement*, std::less<>> loadedByName;
    try {
        frames->ForEach([&](std::string_view key, const JSON::Value& value) {
            std::string elementName(key);
            if (removeExtensions) {
                // Only the last dot counts: "hero.idle.png" becomes "hero.idle". Two files that
                // differ only in their extension end up with the same name and are rejected as
                // duplicates below.
                const std::size_t dot = elementName.rfind('.');
                if (dot != std::string::npos) {
                    elementName.erase(dot);
                }
            }
            std::optional<JSON::Dictionary> entry = JSON::ToDictionary(value);
            if (!entry) {
                throw CorvaneException("The atlas at " + dataFile + " has an element '" + elementName +
                                       "' that is not an object.");
            }
            // Rejected because the UV rectangle is always built upright, so a rotated frame would
            // be drawn turned.
            if (entry->GetBool("rotated")) {
                throw CorvaneException("Rotated elements are not supported: the atlas at " + dataFile +
                                       " has some. Switch off the rotation option of the atlas exporter.");
            }
            auto element = std::make_unique<FAtlasElement>();
            element->name = elementName;
            element->isTrimmed = entry->GetBool("trimmed");

            const JSON::Dictionary frame = Member(*entry, "frame", dataFile, elementName);
            const float x = Number(frame, "x", dataFile, elementName);
            const float y = Number(frame, "y", dataFile, elementName);
            const float w = Number(frame, "w", dataFile, elementName);
            const float h = Number(frame, "h", dataFile, elementName);
            // Touching the right or bottom edge is allowed, and so is a zero-sized frame; anything
            // beyond the texture would give UVs outside 0 to 1.
            if (x < 0.0f || y < 0.0f || w < 0.0f || h < 0.0f || x + w > textureWidth || y + h > textureHeight) {
                throw CorvaneException("The atlas at " + dataFile + " has a frame outside its texture for element '" +
                                       elementName + "'.");
            }
            // The table counts y from the top and UVs count from the bottom, so y is flipped. In a
            // 256 by 128 texture, a frame at (64, 32) of 64 by 32 gets u = 0.25 and v = (128 - 32
            // - 32) / 128 = 0.5, each a quarter wide and high.
            element->SetUVRect(
                Rect(x / textureWidth, (textureHeight - y - h) / textureHeight, w / textureWidth, h / textureHeight));

            const JSON::Dictionary sourceSize = Member(*entry, "sourceSize", dataFile, elementName);
            element->sourcePixelSize =
                Vector2(Number(sourceSize, "w", dataFile, elementName), Number(sourceSize, "h", dataFile, elementName));
            element->sourceSize = element->sourcePixelSize * resourceScaleInverse;

            const JSON::Dictionary spriteSource = Member(*entry, "spriteSourceSize", dataFile, elementName);
            // Where the trimmed picture sits within its untrimmed source, scaled like sourceSize
            // so that both are in the same units.
            element->sourceRect = Rect(Number(spriteSource, "x", dataFile, elementName) * resourceScaleInverse,
                                       Number(spriteSource, "y", dataFile, elementName) * resourceScaleInverse,
                                       Number(spriteSource, "w", dataFile, elementName) * resourceScaleInverse,
                                       Number(spriteSource, "h", dataFile, elementName) * resourceScaleInverse);

            // The raw pointer stays valid after the move into `loaded`, because moving a
            // unique_ptr does not move the element.
            if (!loadedByName.emplace(element->name, element.get()).second) {
                throw CorvaneException("Duplicate element name '" + element->name +
                                       "' found! All element names must be unique!");
            }
            loaded.push_back(std::move(element));
        });
    } catch (const JSON::Error& e) {
        throw CorvaneException("The atlas at " + dataFile + " has a malformed element table: " + e.what());
    }
    Adopt(std::move(loaded));
    singleImage = false;
}

// Frees the texture ahead of the destructor while the elements and their UVs remain.
void FAtlas::DestroyTexture() {
    if (device && textureHandle) {
        device->DestroyTexture(textureHandle);
    }
    // Clearing the handle makes a second call harmless and keeps the destructor from destroying
    // the texture again.
    textureHandle = 0;
}
