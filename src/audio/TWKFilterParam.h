#pragma once
// Reaching one float control of a filter by name, and sweeping it with a sine once per mixed buffer.
//
// `TWKFilterParam` binds a control of the filter's control interface (the filter itself, the filter in a
// player's slot, or in a track's slot); reading and writing go through the control's own getter and setter, so
// a biquad recomputes its coefficients when its frequency is driven. `LFOFilterParam` binds at every enable and
// unbinds at every disable; while enabled it sets the control on the audio thread before each mix, to the sine's
// value at the start of the buffer, so the control moves in steps of one buffer.

#include "audio/ATWKFilter.h"
#include "audio/TWKPlayerListener.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace Tonwerk {

class TWKPlayer;
class BindedValueProperty;

class TWKFilterParam {
public:
    // Throws TWKException "No such filter!" when the filter has no control of that name.
    TWKFilterParam(ATWKFilter& filter, std::string paramName);
    // The filter in slot `slotNb` of track `trackNb` of `player` (the default player when null). Throws
    // TWKException "Track N does not exist.", "No filter found in slot S of track N" or "No such filter!".
    TWKFilterParam(int trackNb, int slotNb, std::string paramName, TWKPlayer* player);
    // The filter in slot `slotNb` of the player's own chain. Throws "No filter found in slot S of player." or
    // "No such filter!".
    TWKFilterParam(int slotNb, std::string paramName, TWKPlayer* player);

    const std::string& ParamName() const { return paramName; }
    ATWKFilter& Filter() const { return *filter; }
    // Throws TWKException when the bound control is not a float.
    float ParamValue() const;
    void SetParamValue(float value);

private:
    void Bind();

    std::string paramName;
    ATWKFilter* filter;
    const TWKFilterControl* control = nullptr;
};

class LFOFilterParam : public ITWKPlayerListener {
public:
    LFOFilterParam() = default;
    ~LFOFilterParam() override;
    LFOFilterParam(const LFOFilterParam&) = delete;
    LFOFilterParam& operator=(const LFOFilterParam&) = delete;

    // Settings read at enable.
    std::shared_ptr<TWKPlayer> player; // the default player at enable when none
    bool isTrackFilter = true;
    int filterSlot = 0;
    std::string paramName;
    float min = 0.0f;
    float max = 0.0f;

    int TrackNb() const { return trackNb; }
    void SetTrackNb(int value) { trackNb = value; }
    float Frequency() const { return frequency; }
    void SetFrequency(float value);

    // Binds the control and joins the player's will-mix listeners. A binding failure raises the binding's
    // TWKException and leaves the sweep stopped.
    void Enable();
    void Disable();
    bool IsEnabled() const { return joined != nullptr; }

    // Audio thread, before the player's mix.
    void PlayerWillMix() override;

    // How an inspector edits the sweep: the track number (shown only while `isTrackFilter`) and the frequency,
    // each through its property so that the setter's work runs.
    static const BindedValueProperty& TrackNbBinding();
    static const BindedValueProperty& FrequencyBinding();

private:
    static void RegisterMembers();

    int trackNb = 0;
    float frequency = 1.0f;
    std::optional<TWKFilterParam> filterParam;
    float phase = 0.0f;
    std::atomic<float> phaseIncrement{0.0f};
    std::shared_ptr<TWKPlayer> joined; // the player whose listeners this sweep is in
};

} // namespace Tonwerk
