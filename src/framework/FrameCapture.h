#pragma once
// One frame of the framework drawn through a device and read back: what the offscreen pictures (the shape
// gallery, the icon sheet) take of the screen, what the developer captures save, and what a photo of the city
// hands to the platform.

#include "engine/GraphicsDevice.h"

#include <string>

class Corvane;
struct PngImage;

// Advances the engine's clock by a sixtieth of a second, runs the framework's update and late update, draws the
// frame at `width` x `height` pixels and reads it into `image`. False, with `error` set, when the device cannot
// read the screen back.
bool CaptureFrame(Corvane& corvane, IGraphicsDevice& device, int width, int height, PngImage& image,
                  std::string& error);

// Draws the frame the framework has already prepared (call after its late update: every node drawn and every
// layer numbered) onto the screen at `width` x `height` pixels and reads the whole screen into `image` with every
// pixel made opaque, so that a picture never shows through where the screen held transparent pixels. False,
// with `error` set, for an empty size or a device that cannot read back.
bool CaptureScreen(IGraphicsDevice& device, int width, int height, PngImage& image, std::string& error);

// Every pixel's alpha to 255.
void MakeOpaque(PngImage& image);
