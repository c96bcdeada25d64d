#pragma once
// The measures the heads-up display's pieces share besides the in-game screens' (InGameLayout: the half screen in
// interface units, origin at the centre, y up): the application's aspect delta that sizes corner widgets, and the
// corner distance of the HUD's corner widgets.

#include "engine/Vector2.h"

#include <memory>
#include <string>

class Label;
class Locale;

namespace HudLayout {

// The application's aspect delta (1 without an application).
float AspectDelta();
// 37 x the aspect delta: how far the corner widgets sit from the screen's edges.
float SideOffset();
// The platform's safe-area inset towards the east or west edge (0 on this platform).
float EastSafeOffset();
float WestSafeOffset();

// The current locale, else the fallback one (null while neither is loaded).
std::shared_ptr<const Locale> CurrentLocale();
// Numbers read left to right in every locale; the label takes the current locale's face.
void SetNumberText(Label& label, const std::string& text);

} // namespace HudLayout
