#pragma once
// One frame of the framework drawn through a device and read back: what the offscreen pictures (the shape
// gallery, the icon sheet) take of the screen.

#include <string>

class Corvane;
class IGraphicsDevice;
struct PngImage;

// Advances the engine's clock by a sixtieth of a second, runs the framework's update and late update, draws the
// frame at `width` x `height` pixels and reads it into `image`. False, with `error` set, when the device cannot
// read the screen back.
bool CaptureFrame(Corvane& corvane, IGraphicsDevice& device, int width, int height, PngImage& image,
                  std::string& error);
