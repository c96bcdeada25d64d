#include "framework/FrameCapture.h"

#include "engine/Engine.h"
#include "engine/GraphicsDevice.h"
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
