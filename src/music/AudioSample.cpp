/*
 * Implements a pooled voice and the functions that start notes on it. A note passes through a
 * chain: GetSample checks the profile and takes a voice from the active hub, Panned sets its pan,
 * Played or LoopSample sets fade, loop and pitch and starts it, and Told reports it to the
 * observer. A null from one stage passes through the rest, so nothing is started or reported.
 * Later the hub polls CanRecycle and calls Recycle before reusing the voice. Meanwhile the audio
 * thread mixes through PanInfo, which shares its gains and dynamic pan with the main thread as
 * atomics.
 */
#include "music/AudioSample.h"

#include "audio/TWKInfo.h"
#include "audio/TWKPlayer.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "music/AudioSystem.h"
#include "save/Profile.h"

#include <algorithm>
#include <cmath>

using namespace Tonwerk;

std::atomic<int> AudioSample::nextId{1};

void AudioSample::PanInfo::Mix(const TWKData& source, int sourceIndex, int frameOffset, int length,
                               std::span<float> audioBuffer, float gain) const {
    // The output is interleaved, so a frame offset is multiplied by the channel count: frame 100
    // of a stereo buffer begins at element 200. At most two channels are written, and a mono
    // output gets channel 0 alone. Each channel's gain is loaded once per call and holds for the
    // whole stretch: gain 0.5 with a channel gain of 0.25 mixes at 0.125.
    const int n = TWKInfo::NbOfChannels();
    for (int channel = 0; channel < 2 && channel < n; ++channel) {
        source.GainMixToInterlaced(audioBuffer, frameOffset * n, sourceIndex, length, channel,
                                   gain * channels[channel].load(std::memory_order_relaxed));
    }
}

void AudioSample::PanInfo::PanMixSample(TWKBufferedSample& buffered, int length, std::span<float> audioBuffer,
                                        float gain) {
    // The pointer is loaded once into a local, so a change by the main thread cannot turn it null
    // between the test and the call. The pan object is not owned and must stay alive while the
    // mixer may use it.
    if (TWKDynamicPanInfo* dynamic = DynamicPan()) {
        dynamic->PanMixSample(buffered, length, audioBuffer, gain);
        return;
    }
    Mix(*buffered.AudioData(), buffered.NextIndex(), buffered.OffsetInBuffer(), length, audioBuffer, gain);
}

void AudioSample::PanInfo::PanMixProcessingBuffer(TWKBufferedSample& buffered, int length, std::span<float> audioBuffer,
                                                  float gain) {
    if (TWKDynamicPanInfo* dynamic = DynamicPan()) {
        dynamic->PanMixProcessingBuffer(buffered, length, audioBuffer, gain);
        return;
    }
    // The processing buffer is read from its start, whereas PanMixSample reads the sample's own
    // data from the voice's next index.
    Mix(buffered.ProcessingBuffer(), 0, buffered.OffsetInBuffer(), length, audioBuffer, gain);
}

void AudioSample::PanInfo::SetGains(std::span<const float> gains) {
    for (std::size_t i = 0; i < gains.size() && i < 2; ++i) {
        channels[i].store(gains[i], std::memory_order_relaxed);
    }
}

// The engine voice keeps the address of panInfo, which works because panInfo is declared before
// sample: it is built first and destroyed last. There is no data until Initialise.
AudioSample::AudioSample(AudioSystem& owner)
    : hub(owner), sample(std::make_unique<TWKRealTimeSample>(nullptr, &panInfo)), id(nextId++) {}

AudioSample::~AudioSample() {
    // A voice still queued or playing is let go by its player before its pan and data go.
    sample->LetGoOfPlayer();
    sample->Dispose();
}

bool AudioSample::Initialise(ITWKDataOwner* data) {
    // Clears the owner without calling OnSampleRecycled; that notice comes from Recycle. The pan
    // is not reset here, so whoever takes a voice must set it, as Panned does.
    playback = nullptr;
    sample->Reset();
    sample->SetData(data);
    sample->SetLoop(false);
    sample->SetFadesIn(false);
    initialiseTime = hub.DspTime();
    return true;
}

// A voice just handed out is also ReadyToPlay until it is started, so status alone would let the
// pool take it back too early. The age test gives the caller time: handed out at 10.0, it is held
// at 10.8 and free at 11.1. A voice that was taken but never started is freed the same way. A
// negative stamp means it is not handed out.
bool AudioSample::CanRecycle() const {
    if (sample->PlayingStatus() != ATWKWrappedSample::Status::ReadyToPlay) {
        return false;
    }
    return initialiseTime < 0.0 || hub.DspTime() - initialiseTime > 1.0;
}

void AudioSample::Recycle() {
    initialiseTime = -1.0;
    if (IAudioSamplePlayback* owner = playback) {
        // Cleared before the call, so that the owner sees a voice already released and an owner
        // set during the callback is not wiped afterwards.
        playback = nullptr;
        owner->OnSampleRecycled(*this);
    }
}

void AudioSample::SetFixedPan(float value) {
    // The mixer prefers a dynamic pan whenever one is set, so it has to go for the fixed gains to
    // be heard. A value of 0.25 gives channel 0 a gain of 0.75 and channel 1 a gain of 0.25.
    panInfo.SetDynamicPan(nullptr);
    panInfo.SetChannelGain(0, 1.0f - value);
    panInfo.SetChannelGain(1, value);
}

std::string AudioSample::ToString() const {
    static const char* const names[] = {"ReadyToPlay", "Scheduled", "Playing"};
    auto status = static_cast<int>(sample->PlayingStatus());
    return Veldra::FormatV("[AudioSample: Id={0}, PlayingStatus={1}]", id,
                           std::string(status >= 0 && status < 3 ? names[status] : "?"));
}

namespace AudioPlayer {

float IsAlpha(float value) {
    if (value < 0.0f || value > 1.0f) {
        Veldra::Debug::LogWarning("WARNING. Gain or Pan is {0}.", value);
        return std::clamp(value, 0.0f, 1.0f);
    }
    return value;
}

AudioSample* GetSample(const std::string& sampleName, bool isImportant) {
    const Profile& profile = Profile::Instance();
    // With minimal audio, important sounds still pass; with audio off, nothing does.
    if (!profile.IsAudioOn() || (!isImportant && profile.IsAudioMinimal())) {
        return nullptr;
    }
    AudioSystem& hub = AudioSystem::Active();
    AudioSampleData* data = hub.Database() ? hub.Database()->GetSampleData(sampleName) : nullptr;
    // Checked before a voice is taken, so an unknown name or a missing database uses none from the
    // pool.
    if (!data) {
        Veldra::Debug::LogWarning("The sample '{0}' is null.", sampleName);
        return nullptr;
    }
    AudioSample* sample = hub.GetSample(data);
    sample->SetName(sampleName);
    return sample;
}

AudioSample* PlaySample(AudioSample* sample, double dspTime, float gain, float pitch) {
    // Gains this close to 0 start nothing. As Played and LoopSample clamp first, a gain of -0.2
    // reaches this test as 0 and is dropped too.
    if (!sample || std::fabs(gain) < 1e-6f) {
        return nullptr;
    }
    sample->SetPitch(pitch);
    // A time of exactly 0 counts as scheduled; just negative times mean now.
    if (dspTime < 0.0) {
        sample->PlayPanned(gain);
    } else {
        sample->PlayScheduled(dspTime, gain);
    }
    return sample;
}

AudioSample* LoopSample(AudioSample* sample, double dspTime, double fadeTime, float gain, float pitch) {
    if (!sample) {
        return nullptr;
    }
    // Loop and fade are set before PlaySample because that call starts or schedules the voice.
    sample->SetIsLooping(true);
    sample->SetFadesIn(fadeTime > 0.0);
    if (fadeTime > 0.0) {
        sample->SetFadeInDuration(fadeTime);
    }
    return PlaySample(sample, dspTime, IsAlpha(gain), pitch);
}

namespace {

NoteObserver noteObserver = nullptr;
void* noteObserverContext = nullptr;

AudioSample* Told(AudioSample* sample, double dspTime, float gain, float pan, double fadeTime, bool isLoop) {
    if (sample && noteObserver) {
        // The note refers to the voice's own name string, so an observer that keeps the name must
        // copy it. Pitch is read back from the voice, while the gain is clamped again because the
        // caller's raw value arrives here.
        noteObserver(noteObserverContext,
                     {sample->Name(), dspTime, std::clamp(gain, 0.0f, 1.0f), pan, sample->Pitch(), fadeTime, isLoop});
    }
    return sample;
}

// A voice for the sample with its pan set: the fixed pan `pan`, or the dynamic pan `dynamic` when `isDynamic`.
AudioSample* Panned(const std::string& sampleName, bool isImportant, bool isDynamic, float pan,
                    TWKDynamicPanInfo* dynamic) {
    AudioSample* sample = GetSample(sampleName, isImportant);
    if (sample && isDynamic) {
        sample->SetDynamicPan(dynamic);
    } else if (sample) {
        sample->SetFixedPan(IsAlpha(pan));
    }
    return sample;
}

AudioSample* Played(AudioSample* sample, double dspTime, float gain, float pitch, double fadeTime) {
    // Nothing needs switching off when there is no fade, since Initialise has already done so for
    // a voice fresh from the pool.
    if (sample && fadeTime > 0.0) {
        sample->SetFadesIn(true);
        sample->SetFadeInDuration(fadeTime);
    }
    return sample ? PlaySample(sample, dspTime, IsAlpha(gain), pitch) : nullptr;
}

} // namespace

std::pair<NoteObserver, void*> SetNoteObserver(NoteObserver observer, void* context) {
    // Function and context are swapped as a pair, so a caller can restore both and the old
    // observer never receives another's context.
    std::pair<NoteObserver, void*> previous{noteObserver, noteObserverContext};
    noteObserver = observer;
    noteObserverContext = context;
    return previous;
}

AudioSample* PlayStatic(const std::string& sampleName, bool isImportant, float pan, double dspTime, float gain,
                        float pitch, double fadeTime) {
    // The pan is clamped a second time for the observer with std::clamp, because IsAlpha in Panned
    // has already logged a bad value.
    return Told(Played(Panned(sampleName, isImportant, false, pan, nullptr), dspTime, gain, pitch, fadeTime), dspTime,
                gain, std::clamp(pan, 0.0f, 1.0f), fadeTime, false);
}

AudioSample* PlayDynamic(const std::string& sampleName, bool isImportant, TWKDynamicPanInfo* pan, double dspTime,
                         float gain, float pitch, double fadeTime) {
    // The 0 passed as fixed pan is ignored for a dynamic one, and the observer is told -1 to mark
    // it.
    return Told(Played(Panned(sampleName, isImportant, true, 0.0f, pan), dspTime, gain, pitch, fadeTime), dspTime, gain,
                -1.0f, fadeTime, false);
}

AudioSample* LoopStatic(const std::string& sampleName, bool isImportant, float pan, double dspTime, double fadeTime,
                        float gain, float pitch) {
    return Told(LoopSample(Panned(sampleName, isImportant, false, pan, nullptr), dspTime, fadeTime, gain, pitch),
                dspTime, gain, std::clamp(pan, 0.0f, 1.0f), fadeTime, true);
}

AudioSample* LoopDynamic(const std::string& sampleName, bool isImportant, TWKDynamicPanInfo* pan, double dspTime,
                         double fadeTime, float gain, float pitch) {
    return Told(LoopSample(Panned(sampleName, isImportant, true, 0.0f, pan), dspTime, fadeTime, gain, pitch), dspTime,
                gain, -1.0f, fadeTime, true);
}

} // namespace AudioPlayer
