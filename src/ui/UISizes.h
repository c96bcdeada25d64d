#pragma once
// The size an icon takes when it is given none: the line height of a catalogue font in the fallback locale's face
// (0 while that face is not loaded).

class Font;

namespace UI {
float FallbackLineHeight(const Font* font);
// Helvetica90Bold on phones and tablets, Helvetica45Bold elsewhere.
float DefaultIconButtonSize();
} // namespace UI
