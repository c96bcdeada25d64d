#pragma once
// Thai as the fonts draw it glyph by glyph.

#include <string>

namespace ThaiText {

// Thai's sara am (U+0E33) drawn as its two parts: the nikhahit (U+0E4D), a mark over the letter before it, and
// the sara aa (U+0E32); the nikhahit goes in front of the tone marks before it, so that they stack over it. In
// place; text without a sara am is left alone (and nothing is allocated once the text has room for the parts).
void DecomposeSaraAm(std::u32string& text);

} // namespace ThaiText
