/*
 * Draws a frame through a device and copies its pixels into an image. One path first steps the
 * clock and runs both framework updates in order; the other draws what is already prepared and
 * then forces the alpha.
 */
#include "framework/FrameCapture.h"

#include "engine/Engine.h"
#include "engine/PngImage.h"
#include "framework/Corvane.h"

bool CaptureFrame(Corvane& corvane, IGraphicsDevice& device, int width, int height, PngImage& image,
                  std::string& error) {
    Engine::Get().Time().BeginFrame(1.0f / 60.0f);
    corvane.Update();
    corvane.LateUpdate();
    device.Render(width, height);
    image.width = width;
    image.height = height;
    if (!device.ReadPixels(0, 0, width, height, image.rgba)) {
        error = "the device could not read the screen back";
        return false;
    }
    return true;
}

bool CaptureScreen(IGraphicsDevice& device, int width, int height, PngImage& image, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the screen has no pixels";
        return false;
    }
    device.Render(width, height);
    if (!device.ReadPixels(0, 0, width, height, image.rgba)) {
        error = "the device could not read the screen back";
        // A failed read leaves an empty image rather than partial pixels or an old size.
        image.rgba.clear();
        image.width = image.height = 0;
        return false;
    }
    image.width = width;
    image.height = height;
    MakeOpaque(image);
    return true;
}

void MakeOpaque(PngImage& image) {
    // Alpha is the last of each pixel's four bytes: indices 3, 7, 11 and so on.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        image.rgba[i] = 255;
    }
}
