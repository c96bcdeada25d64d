#pragma once
// The measures the heads-up display's pieces share: interface units with the origin at the screen's centre and y
// up (W and H the screen's half width and half height), the aspect delta that grows corner widgets on wide
// screens, and the corner distance of the HUD's corner widgets.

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
// The screen's half width and half height in interface units (0 without a framework).
float HalfWidth();
float HalfHeight();
// The platform's safe-area inset towards the east or west edge (0 on this platform).
float EastSafeOffset();
float WestSafeOffset();

// The current locale, else the fallback one (null while neither is loaded).
std::shared_ptr<const Locale> CurrentLocale();
// Numbers read left to right in every locale; the label takes the current locale's face.
void SetNumberText(Label& label, const std::string& text);

} // namespace HudLayout
