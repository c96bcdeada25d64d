#pragma once
// The front end's ambient line music: each module stands for one line of the menu city and, after every reset,
// invents a short phrase (shapes, gains and attacks, one to five of each) that it plays on the line's note at a
// rhythm drawn from a shared list, until a game starts. Its voices may follow one of the menu's screens over the
// menu city (MenuScreenPan). Main thread only (the pan's channel gains are read by the mixer).

#include "audio/TWKDynamicPanInfo.h"
#include "engine/Vector2.h"
#include "music/Playback.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class City;

// A dynamic pan placing the sound where a menu screen sits over the menu city.
class MenuScreenPan {
public:
    // Where a screen of the menu stands over its city: its position, rotation (degrees) and scale.
    struct ScreenPlace {
        Vector2 position;
        float rotation = 0.0f;
        float scale = 1.0f;
    };
    // The menu tells where its screens stand (null `menu` or an unknown screen: nothing).
    using ScreenLocator = std::function<std::optional<ScreenPlace>(const void* menu, const std::string& screen)>;
    static ScreenLocator InstallLocator(ScreenLocator locator);

    MenuScreenPan(std::string screen, Vector2 offset, float listenerRadius, float falloffRadius);
    // Follows the screen: without a menu (or a screen it can place) both channels are at 1.
    void Update(const void* menu, const City* city);
    // The channel gains for a pan `p` (0 left .. 1 right) and a distance gain `g`.
    static std::pair<float, float> ChannelGains(float p, float g) { return {(1.0f - p) * g, p * g}; }
    // The point in the city of a screen at `place` for an offset from it.
    static Vector2 PointOf(const ScreenPlace& place, Vector2 offset);
    Tonwerk::TWKDynamicPanInfo& Pan() { return *pan; }
    const std::string& Screen() const { return screenType; }

private:
    std::string screenType;
    Vector2 offset;
    float listenerRadius;
    float falloffRadius;
    std::unique_ptr<Tonwerk::TWKDynamicPanInfo> pan;
};

class MenuLinePlayback final : public Playback {
public:
    MenuLinePlayback(const AudioEventFilter& eventFilter, bool important, float lineGain,
                     std::unique_ptr<MenuScreenPan> screenPan, int index);
    std::string ToString() const override { return "[MenuLinePlayback]"; }
    void Reset() override;
    void Update() override;
    void OnPulse() override;
    void AddEventListeners() override;
    bool IsDesiredStep() const { return rhythm > 0 && (absoluteStep - startingStep) % rhythm == 0; }
    // A starting step for `rhythm`, drawn from those that fit its beat.
    static int PickStartingStep(int rhythm);

    int Rhythm() const { return rhythm; }
    int StartingStep() const { return startingStep; }
    int PlayCount() const { return playCount; }
    const std::vector<float>& GainSeq() const { return gainSeq; }
    const std::vector<std::string>& ShapeSeq() const { return shapeSeq; }
    bool IsStopped() const { return stop; }

    static const std::vector<int> POLYRHYTHMS, TRIPLETS, DUPLETS, ANARCHY;
    int lineIndex;

private:
    void SetRhythm();

    std::unique_ptr<MenuScreenPan> menuPan;
    int rhythm = 12;
    int startingStep = 0;
    int playCount = 0;
    bool stop = false;
    std::vector<float> gainSeq;
    std::vector<std::string> shapeSeq;
    std::vector<float> atSeq;
};
