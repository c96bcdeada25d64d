#pragma once
// The player's output buffer as a sample view, for audio-thread code that reads what was mixed (streams).
//
// A TWKAudioBuffer is added to one player only: a second one, while the first's capture stands, warns and removes
// itself at once. At the player's next buffer the capture takes hold of the finished output buffer; at the next
// frame after that the component removes itself, and the capture stays, process-wide, until CleanUpStatics. The
// engine's outputs do not promise to hand the player the same memory every buffer, so the capture follows the
// player: AudioBuffer views the buffer the player last finished, and is read on the audio thread inside the
// player's mix only (between buffers the output may have reused or dropped that memory).
//
// Threads: construction, Update, CleanUpStatics and the flags on the main thread; the capture on the audio thread
// (publishing its first buffer with release order). Nothing is allocated on the audio thread.

#include "audio/TWKData.h"

#include <memory>

namespace Tonwerk {

class TWKPlayer;

class TWKAudioBuffer {
public:
    explicit TWKAudioBuffer(const std::shared_ptr<TWKPlayer>& player);
    ~TWKAudioBuffer() = default;
    TWKAudioBuffer(const TWKAudioBuffer&) = delete;
    TWKAudioBuffer& operator=(const TWKAudioBuffer&) = delete;

    // Refused, or done: the owner may let the component go.
    bool IsDestroyed() const { return destroyed; }
    // Once per frame (main thread): once the buffer is captured, the component removes itself.
    void Update();

    // The captured output buffer (null until the first buffer after a component was added), and its address.
    static TWKData* AudioBuffer();
    static float* AudioBufferPointer();
    static bool ShouldBeAdded();
    // Lets go of the capture (the player no longer reports to it) and returns to the state before any was added.
    static void CleanUpStatics();

private:
    bool destroyed = false;
};

} // namespace Tonwerk
