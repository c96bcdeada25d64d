#pragma once
// Sizes the toolkit takes from its fonts and from the screen's shape.

class Font;

namespace FontMetrics {

// The line height of `font` set for the locale database's fallback locale (icons and checkboxes are sized by it, so
// they do not change with the language); 0 without the font or its face.
float FallbackLineHeight(const Font* font);
// The same for the current locale.
float CurrentLineHeight(const Font* font);
// The scale of corner widgets: 1 unless the platform caps the aspect ratio below the screen's, then the cap over the
// screen's aspect.
float AspectRatioFactor();

} // namespace FontMetrics
