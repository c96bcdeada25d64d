#pragma once
// The screen the game draws on: its pixel size, full-screen state, DPI, the resolutions the display offers and
// the display list. SdlScreen speaks to a window; NullScreen is set by hand (tests, tools).

#include <string>
#include <vector>

struct EngineResolution {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};

class IEngineScreen {
public:
    virtual ~IEngineScreen() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool IsFullscreen() const = 0;
    virtual void SetFullscreen(bool value) = 0;
    // Ask for a size and state; what is granted is read back through Width, Height and IsFullscreen.
    virtual void SetResolution(int width, int height, bool fullscreen) = 0;
    // Dots per inch; 0 when unknown.
    virtual float Dpi() const = 0;
    virtual std::vector<EngineResolution> Resolutions() const = 0;
    virtual int DisplayCount() const = 0;
    virtual int ActiveDisplayIndex() const = 0;
    virtual EngineResolution DisplayNativeResolution(int index) const = 0;
    virtual void SetActiveDisplay(int index) = 0;
    virtual void ResizeWindow(int width, int height) = 0;
    virtual std::string DeviceModel() const { return "Linux"; }
};

class NullScreen final : public IEngineScreen {
public:
    // One 1920 x 1080 display, made by count rather than from a braced list, about whose temporary array g++ 12
    // warns (-Wmaybe-uninitialized, wrongly) once inlined into std::make_shared.
    NullScreen(int w = 1280, int h = 720, float dotsPerInch = 0.0f)
        : width(w), height(h), dpi(dotsPerInch), displays(1, EngineResolution{1920, 1080, 60}) {}

    int Width() const override { return width; }
    int Height() const override { return height; }
    bool IsFullscreen() const override { return fullscreen; }
    void SetFullscreen(bool value) override { fullscreen = value; }
    void SetResolution(int w, int h, bool fs) override {
        width = w;
        height = h;
        fullscreen = fs;
        ++resolutionRequests;
    }
    float Dpi() const override { return dpi; }
    std::vector<EngineResolution> Resolutions() const override { return resolutions; }
    int DisplayCount() const override { return static_cast<int>(displays.size()); }
    int ActiveDisplayIndex() const override { return activeDisplay; }
    EngineResolution DisplayNativeResolution(int index) const override {
        return index >= 0 && index < DisplayCount() ? displays[index] : EngineResolution{};
    }
    void SetActiveDisplay(int index) override { activeDisplay = index; }
    void ResizeWindow(int w, int h) override {
        width = w;
        height = h;
    }

    int width;
    int height;
    float dpi;
    bool fullscreen = false;
    int resolutionRequests = 0;
    int activeDisplay = 0;
    std::vector<EngineResolution> resolutions;
    std::vector<EngineResolution> displays;
};
