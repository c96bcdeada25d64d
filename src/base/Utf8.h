#pragma once
// UTF-8 helpers for text that the game shows: decoding by code point, simple lower-casing and the Unicode number
// test, all without the C library's locale (whose answers depend on the machine).

#include <cstddef>
#include <string>
#include <string_view>

namespace Utf8 {

constexpr char32_t Replacement = 0xFFFD;

// The code point at `index`, moving `index` past it. A malformed or truncated sequence gives U+FFFD and moves one
// byte, so a loop over any bytes always ends. At or past the end: 0, index unchanged.
char32_t Decode(std::string_view text, std::size_t& index);
void Append(std::string& out, char32_t codePoint);
std::u32string ToCodePoints(std::string_view text);
std::string FromCodePoints(std::u32string_view codePoints);

// Simple (one to one) lower-case mapping of the Latin, Greek, Cyrillic, Armenian and Georgian letters; with
// `turkic`, 'I' becomes dotless 'ı' (U+0131) and 'İ' (U+0130) becomes 'i'.
char32_t ToLower(char32_t codePoint, bool turkic = false);
std::string ToLower(std::string_view text, bool turkic = false);

// Whether a code point is in one of the Unicode number categories (decimal digits, letter numbers, other
// numbers) of the Basic Multilingual Plane.
bool IsNumber(char32_t codePoint);

} // namespace Utf8
