#pragma once
// The three objects of the game's own Android plug-in that the Android platform drives: the device's locale
// list, the haptic engine and the share sheet. Each is a small interface; the desktop bridge has a version of
// each that the running game uses (below), and tests put recording fakes in their place. A call the Android
// side fails raises AndroidException.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class AndroidException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IAndroidLocale {
public:
    virtual ~IAndroidLocale() = default;
    // The system locales in the user's order of preference.
    virtual int getLocaleCount() = 0;
    virtual std::string getLocale(int index) = 0;
};

class IAndroidHapticEngine {
public:
    virtual ~IAndroidHapticEngine() = default;
    virtual void performPositiveFeedback() = 0;
    virtual void performLightFeedback() = 0;
    virtual void performNegativeFeedback() = 0;
};

class IAndroidShareTool {
public:
    virtual ~IAndroidShareTool() = default;
    // A writable file path for an image, for an animation (empty when there is none).
    virtual std::string getPhotoPath() = 0;
    virtual std::string getMoviePath() = 0;
    // Offers the written file to the player.
    virtual void shareFile(const std::string& path, const std::string& mimeType, const std::string& title) = 0;
};

struct AndroidPluginObjects {
    std::unique_ptr<IAndroidLocale> locale;
    std::unique_ptr<IAndroidHapticEngine> hapticEngine;
    std::unique_ptr<IAndroidShareTool> shareTool;
};

// The desktop bridge's locale list: the environment's preferred languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG,
// in that order), "C" and "POSIX" left out and encodings and variants cut off ("zh_CN.UTF-8@x" is "zh_CN").
class DesktopAndroidLocale final : public IAndroidLocale {
public:
    DesktopAndroidLocale();
    int getLocaleCount() override { return static_cast<int>(locales.size()); }
    std::string getLocale(int index) override;
    static std::vector<std::string> EnvironmentLocales();

private:
    std::vector<std::string> locales;
};

// The desktop's share sheet: the paths are free numbered names in the shared pictures folder
// (platform/SharedPictures.h: "photo-<n>.png", "replay-<n>.gif"), so a shared file stays there for the player;
// sharing it logs where it is.
class DesktopAndroidShareTool final : public IAndroidShareTool {
public:
    std::string getPhotoPath() override;
    std::string getMoviePath() override;
    void shareFile(const std::string& path, const std::string& mimeType, const std::string& title) override;
};

// The desktop versions: the locale list and the share sheet. A desktop has no vibration motor, so it has no haptic
// object (the platform then claims no haptic engine, and the options offer no vibration switch).
AndroidPluginObjects MakeDesktopAndroidPluginObjects();
