#pragma once
// A font drawn on demand from a face chain (DynamicFontFace): for text whose characters are not known in advance,
// such as other players' names in any script. Glyphs are rendered at twice the point size (textureScale) into
// the chain's shared texture, which is registered as an atlas named after the face resource. The font keeps the
// labels on stage that use it; when their texts change it asks for all their characters once, in its next
// update, and lays them out again; so it does when the texture was rebuilt (every glyph moved).
// Main thread only.

#include "engine/Signal.h"
#include "framework/text/DynamicFontFace.h"
#include "framework/text/FFont.h"

#include <memory>
#include <unordered_map>
#include <vector>

class FDynamicFont : public FFont {
public:
    static constexpr float textureScale = 2.0f;
    static constexpr int MaxLines = 10;

    // CorvaneException when the face resource cannot be read.
    FDynamicFont(std::string name, const std::string& fontName, int size, bool bold, float offsetX, float offsetY,
                 FTextParams textParams);
    ~FDynamicFont() override;

    void RequestCharactersInFont(std::u32string_view characters) override;
    void AddLabel(FLabel* label) override;
    void RemoveLabel(FLabel* label) override;
    void HandleLabelChanged(FLabel* label) override;
    const FCharInfo* GetCharInfoForLetter(char32_t letter) override;
    using FFont::GetQuadInfoForText;
    void GetQuadInfoForText(std::string_view text, const FTextParams& labelTextParams, TextDirection direction,
                            std::vector<FLetterQuadLine>& lines) override;
    float lineHeight() const override;
    float Baseline() const;

    // Requests the characters of every label's text when one changed, and lays them out again.
    void Update();
    int FontSizeOnTexture() const { return static_cast<int>(textureScale * static_cast<float>(size)); }
    int Size() const { return size; }
    bool IsBold() const { return bold; }
    const std::vector<FLabel*>& Labels() const { return labels; }
    bool RegenerateCharacters() const { return regenerateCharacters; }
    // How many requests reached the face (batched: one per update however many labels changed).
    int RequestCount() const { return requestCount; }

private:
    std::shared_ptr<DynamicFontFace> dynamicFont;
    int size = 0;
    bool bold = false;
    std::vector<FLabel*> labels; // on stage; each removes itself when it leaves
    bool regenerateCharacters = false;
    bool batching = false; // inside Update's layouts
    int requestCount = 0;
    std::unordered_map<char32_t, FCharInfo> records; // glyph records handed out; entries are never erased
    std::u32string requested;                        // scratch of Update
    ScopedConnection rebuilt;
    ScopedConnection update;
};
