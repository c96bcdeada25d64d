#include "framework/FAtlas.h"

#include "base/JSON.h"
#include "framework/FScreen.h"

#include <cmath>

namespace {

// A number of the element table, read through its text form; finite or the table is malformed.
float Number(const JSON::Dictionary& object, std::string_view key, const std::string& dataPath,
             const std::string& elementName) {
    if (!object.ContainsKey(key)) {
        throw CorvaneException("The atlas at " + dataPath + " has no \"" + std::string(key) + "\" for element '" +
                               elementName + "'.");
    }
    const float value = object.GetFloat(key, 0.0f);
    if (!std::isfinite(value)) {
        throw CorvaneException("The atlas at " + dataPath + " has a value \"" + std::string(key) +
                               "\" that is no finite number for element '" + elementName + "'.");
    }
    return value;
}

JSON::Dictionary Member(const JSON::Dictionary& object, std::string_view key, const std::string& dataPath,
                        const std::string& elementName) {
    std::optional<JSON::Dictionary> member = object.GetDictionary(key);
    if (!member) {
        throw CorvaneException("The atlas at " + dataPath + " has no \"" + std::string(key) +
                               "\" object for element '" + elementName + "'.");
    }
    return *member;
}

} // namespace

FAtlas::FAtlas(std::string name, std::string imagePath, std::string dataPath, int index, FAtlasImage texture,
               bool isTextureAnAsset)
    : atlasName(std::move(name)), imageFile(std::move(imagePath)), dataFile(std::move(dataPath)), atlasIndex(index),
      image(std::move(texture)), textureIsAsset(isTextureAnAsset) {}

std::shared_ptr<FAtlasElement> FAtlas::NewElement(std::string elementName) {
    auto element = std::make_shared<FAtlasElement>();
    element->name = std::move(elementName);
    element->indexInAtlas = static_cast<int>(elementList.size());
    element->atlasIndex = atlasIndex;
    return element;
}

std::shared_ptr<FAtlasElement> FAtlas::GetElementWithName(const std::string& elementName) const {
    auto it = elementsByName.find(elementName);
    return it != elementsByName.end() ? it->second : nullptr;
}

void FAtlas::CreateAtlasFromSingleImage(float resourceScaleInverse) {
    singleImage = true;
    elementList.clear();
    elementsByName.clear();
    std::shared_ptr<FAtlasElement> element = NewElement(atlasName);
    element->SetUVRect(Rect(0.0f, 0.0f, 1.0f, 1.0f));
    element->sourcePixelSize = textureSize();
    element->sourceSize = textureSize() * resourceScaleInverse;
    element->sourceRect = Rect(0.0f, 0.0f, element->sourceSize.x, element->sourceSize.y);
    element->isTrimmed = false;
    elementsByName[element->name] = element;
    elementList.push_back(std::move(element));
}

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
    const float textureWidth = static_cast<float>(image.width);
    const float textureHeight = static_cast<float>(image.height);
    if (textureWidth <= 0.0f || textureHeight <= 0.0f) {
        throw CorvaneException("The atlas at " + dataFile + " has an empty texture.");
    }

    std::vector<std::shared_ptr<FAtlasElement>> loaded;
    std::map<std::string, std::shared_ptr<FAtlasElement>, std::less<>> loadedByName;
    try {
        frames->ForEach([&](std::string_view key, const JSON::Value& value) {
            std::string elementName(key);
            if (removeExtensions) {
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
            if (entry->GetBool("rotated")) {
                throw CorvaneException("Rotated elements are not supported: the atlas at " + dataFile +
                                       " has some. Switch off the rotation option of the atlas exporter.");
            }
            auto element = std::make_shared<FAtlasElement>();
            element->name = elementName;
            element->indexInAtlas = static_cast<int>(loaded.size());
            element->atlasIndex = atlasIndex;
            element->isTrimmed = entry->GetBool("trimmed");

            const JSON::Dictionary frame = Member(*entry, "frame", dataFile, elementName);
            const float x = Number(frame, "x", dataFile, elementName);
            const float y = Number(frame, "y", dataFile, elementName);
            const float w = Number(frame, "w", dataFile, elementName);
            const float h = Number(frame, "h", dataFile, elementName);
            if (x < 0.0f || y < 0.0f || w < 0.0f || h < 0.0f || x + w > textureWidth || y + h > textureHeight) {
                throw CorvaneException("The atlas at " + dataFile + " has a frame outside its texture for element '" +
                                       elementName + "'.");
            }
            element->SetUVRect(
                Rect(x / textureWidth, (textureHeight - y - h) / textureHeight, w / textureWidth, h / textureHeight));

            const JSON::Dictionary sourceSize = Member(*entry, "sourceSize", dataFile, elementName);
            element->sourcePixelSize =
                Vector2(Number(sourceSize, "w", dataFile, elementName), Number(sourceSize, "h", dataFile, elementName));
            element->sourceSize = element->sourcePixelSize * resourceScaleInverse;

            const JSON::Dictionary spriteSource = Member(*entry, "spriteSourceSize", dataFile, elementName);
            element->sourceRect = Rect(Number(spriteSource, "x", dataFile, elementName) * resourceScaleInverse,
                                       Number(spriteSource, "y", dataFile, elementName) * resourceScaleInverse,
                                       Number(spriteSource, "w", dataFile, elementName) * resourceScaleInverse,
                                       Number(spriteSource, "h", dataFile, elementName) * resourceScaleInverse);

            if (!loadedByName.emplace(element->name, element).second) {
                throw CorvaneException("Duplicate element name '" + element->name +
                                       "' found! All element names must be unique!");
            }
            loaded.push_back(std::move(element));
        });
    } catch (const JSON::Error& e) {
        throw CorvaneException("The atlas at " + dataFile + " has a malformed element table: " + e.what());
    }
    singleImage = false;
    elementList = std::move(loaded);
    elementsByName = std::move(loadedByName);
}
