#pragma once
// The screen-covering shapes of the post effects, over the unit square -1 .. 1 (two points across, scaled to
// the screen by their sprites): the vignette (black, its vertex alphas darkening towards the edges), the tint's
// wash (strongest at the top) and the plain square of the flash and the blackout.

#include <memory>

class FGeo;

namespace ScreenShapes {

std::shared_ptr<FGeo> Vignette();
std::shared_ptr<FGeo> Tint();
// The unit square, built once and shared (the shape factory hands out the same one).
const std::shared_ptr<FGeo>& Square();

} // namespace ScreenShapes
