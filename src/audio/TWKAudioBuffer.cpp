/*
 * Keeps one process-wide capture that views the buffer the player finished last. The first
 * TWKAudioBuffer creates the capture, which registers itself with the player; PlayerDidMixInto
 * then moves the view at each mix. The static accessors read the capture and not the component, so
 * they keep working after Update has marked the component destroyed.
 */
#include "audio/TWKAudioBuffer.h"

#include "audio/TWKPlayer.h"
#include "base/Debug.h"

#include <atomic>

namespace Tonwerk {

namespace {

// Follows the player's finished buffers: the view is pointed at each one as it is handed over.
class Capture final : public ITWKPlayerListener {
public:
    class View final : public TWKData {
    public:
        View() : TWKData(nullptr, 0) { SampleName = "TWKAudioBuffer"; }
        void Point(float* data, int length) { Rebase(data, length, 0); }
    };

    explicit Capture(const std::shared_ptr<TWKPlayer>& owner) : player(owner) {
        if (owner) {
            owner->AddDidMix(this);
        }
    }
    // The player may be gone already, hence the weak pointer; if it lives, it must drop this
    // listener before the memory goes.
    ~Capture() override {
        if (auto owner = player.lock()) {
            owner->RemoveDidMix(this);
        }
    }

    void PlayerDidMixInto(std::span<float> buffer) override {
        // The view is set before the release store below, so a reader that sees initialized finds
        // a view that points at a buffer.
        view.Point(buffer.data(), static_cast<int>(buffer.size()));
        pointer.store(buffer.data(), std::memory_order_relaxed);
        if (!initialized.load(std::memory_order_relaxed)) {
            initialized.store(true, std::memory_order_release);
        }
    }

    View view;                            // audio thread, once initialized
    std::atomic<float*> pointer{nullptr}; // written by the audio thread
    std::atomic<bool> initialized{false}; // set once by the audio thread
    std::weak_ptr<TWKPlayer> player;
};

std::unique_ptr<Capture> capture; // main thread
bool wasAdded = false;            // main thread

} // namespace

TWKAudioBuffer::TWKAudioBuffer(const std::shared_ptr<TWKPlayer>& player) {
    // wasAdded stays set until CleanUpStatics, so a later component is refused even after the
    // first has removed itself.
    if (wasAdded) {
        Veldra::Debug::LogWarning("TWKAudioBuffer needs to be added to one TWKPlayer only.");
        destroyed = true;
        return;
    }
    wasAdded = true;
    capture = std::make_unique<Capture>(player);
}

void TWKAudioBuffer::Update() {
    if (!destroyed && capture && capture->initialized.load(std::memory_order_acquire)) {
        destroyed = true;
    }
}

TWKData* TWKAudioBuffer::AudioBuffer() {
    return capture && capture->initialized.load(std::memory_order_acquire) ? &capture->view : nullptr;
}

float* TWKAudioBuffer::AudioBufferPointer() {
    return capture ? capture->pointer.load(std::memory_order_relaxed) : nullptr;
}

bool TWKAudioBuffer::ShouldBeAdded() {
    return !wasAdded;
}

void TWKAudioBuffer::CleanUpStatics() {
    capture.reset();
    wasAdded = false;
}

} // namespace Tonwerk
