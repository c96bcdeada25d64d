#pragma once
// Whether every character a screen draws is on its font's sheet: walks the labels under a node and asks each
// label's own framework font (the sheet of its text's character set) for every character of its text, as drawn
// (Arabic letters in their joining forms).

#include "base/Utf8.h"
#include "framework/FContainer.h"
#include "framework/text/FFont.h"
#include "framework/text/FLabel.h"

#include <functional>
#include <string>

struct GlyphCoverage {
    int labels = 0;     // labels with a font and a text
    std::string missing; // "text: characters missing" lines; empty when every character is there
};

inline GlyphCoverage CheckGlyphs(FNode& root) {
    GlyphCoverage coverage;
    std::function<void(FNode&)> walk = [&](FNode& node) {
        if (auto* label = dynamic_cast<FLabel*>(&node); label && label->font() && !label->GetText().empty()) {
            ++coverage.labels;
            std::string lacking;
            // Arabic letters are drawn in their joining forms, which are what the sheet holds.
            std::u32string drawn = Utf8::ToCodePoints(label->GetText());
            FFont::ShapeArabicLetters(drawn);
            for (char32_t c : drawn) {
                // Line feeds, spaces and the direction marks are not drawn from the sheet.
                if (c <= 32 || c == 0x200E || c == 0x200F || c == 0xFEFF) {
                    continue;
                }
                if (!label->font()->GetCharInfoForLetter(c)) {
                    Utf8::Append(lacking, c);
                }
            }
            if (!lacking.empty()) {
                coverage.missing += label->GetText() + ": " + lacking + "\n";
            }
        }
        if (auto* container = dynamic_cast<FContainer*>(&node)) {
            for (int i = 0; i < container->GetChildCount(); ++i) {
                if (FNode* child = container->GetChildAt(i)) {
                    walk(*child);
                }
            }
        }
    };
    walk(root);
    return coverage;
}
