/*
 * Renders a pitched, fading, filtered voice on the audio thread, chunk by chunk. A play request
 * claims the voice in BeginPlay, queues it with the player, and gives it back in EndPlay when the
 * player refuses. From then on the player calls PlayerWillMixSample, which takes in the main
 * thread's requests, fetches the data, loops or ends it, fades, filters and mixes. The status ties
 * both threads together: the source and the filters belong to the main thread while it is
 * ReadyToPlay, and the chunk that ends the voice sets that status last.
 */
#include "audio/TWKRealTimeSample.h"

#include "audio/TWKInfo.h"
#include "audio/TWKTrack.h"
#include "base/CheckBuild.h"
#include "base/Debug.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Tonwerk {

// --- ATWKWrappedSample ----------------------------------------------------------------------------------------

bool ATWKWrappedSample::BeginPlay(TWKPlayer* player, double startDspTime) {
    // A null player or a voice already queued or playing is refused before a field is touched, so
    // a second request cannot move the end time of the first.
    if (!player || status.load(std::memory_order_acquire) != Status::ReadyToPlay) {
        return false;
    }
    status.store(Status::Scheduled, std::memory_order_release);
    lastPlayer = player;
    // With a start at 2.0 s and a MaxDuration of 0.5 s the end is 2.5 s; it counts only while
    // StopsEarly is set.
    endDspTime = startDspTime + MaxDuration();
    return true;
}

void ATWKWrappedSample::EndPlay(const ITWKBufferedSampleOptions& options) {
    if (!options.Accepted()) {
        // Nothing was queued: a voice left Scheduled would never play again.
        status.store(Status::ReadyToPlay, std::memory_order_release);
    }
}

namespace {
TWKData* DataOf(ITWKDataOwner* owner) {
    return owner ? owner->AudioData() : nullptr;
}
} // namespace

void ATWKWrappedSample::PlayPanned(TWKPlayer* player, float gain) {
    if (BeginPlay(player, player ? player->DspTime() : 0.0)) {
        EndPlay(player->PlayData(DataOf(dataOwner), pan, gain, this));
    }
}

void ATWKWrappedSample::PlayThroughTrack(TWKPlayer* player, int trackNb, float gain) {
    if (BeginPlay(player, player ? player->DspTime() : 0.0)) {
        try {
            EndPlay(player->PlayData(DataOf(dataOwner), trackNb, gain, this));
        } catch (...) {
            // A throw skips EndPlay, and the voice would stay Scheduled and refuse each later
            // play.
            status.store(Status::ReadyToPlay, std::memory_order_release);
            throw;
        }
    }
}

void ATWKWrappedSample::PlayScheduled(TWKPlayer* player, double dspTime, float gain) {
    if (BeginPlay(player, dspTime)) {
        EndPlay(player->PlayDataScheduled(DataOf(dataOwner), dspTime, pan, gain, this));
    }
}

void ATWKWrappedSample::PlayScheduledThroughTrack(TWKPlayer* player, double dspTime, int trackNb, float gain) {
    if (BeginPlay(player, dspTime)) {
        try {
            EndPlay(player->PlayDataScheduled(DataOf(dataOwner), dspTime, trackNb, gain, this));
        } catch (...) {
            status.store(Status::ReadyToPlay, std::memory_order_release);
            throw;
        }
    }
}

// --- Fader ----------------------------------------------------------------------------------------------------

void TWKRealTimeSample::Fader::Set(const FadeInfo& info) {
    // A negative FromGain carries on from the gain the last chunk reached, so the new fade starts
    // without a jump.
    from = info.FromGain < 0.0f ? lastGain : info.FromGain;
    to = info.ToGain;
    duration = info.Duration;
    start = info.StartDspTime;
    end = start + duration;
    started = info.StartDspTime != 0.0;
}

// Scales the part of a chunk that the fade covers and returns where that part ends. A result below
// n means the fade ended inside the chunk: 0.015625 s at 48000 Hz, started with a chunk of 1024,
// gives 750. A duration of 0 that starts with the chunk gives 0.
int TWKRealTimeSample::Fader::DoFade(TWKData& target, double t0, int n) {
    const double rate = TWKInfo::OutputSampleRate();
    int k = 0;
    if (!started) {
        // Kept apart from the start time itself, so that a fade that starts at DSP time 0 is not restarted.
        start = t0;
        end = t0 + duration;
        started = true;
    } else if (start > t0) {
        // Samples before k lie ahead of the fade's start and keep their level.
        k = static_cast<int>((start - t0) * rate);
    }
    double t1 = t0 + n / rate;
    if (end < t1) {
        if (end - t0 <= 0.0) {
            return 0;
        }
        n = std::min(n, static_cast<int>((end - t0) * rate));
        t1 = end;
    }
    auto fraction = [this](double t) {
        return duration > 0.0 ? static_cast<float>(std::clamp((t - start) / duration, 0.0, 1.0)) : 1.0f;
    };
    // The gain is worked out at both ends and stepped in between: for 1 to 0 over 0.25 s, the
    // first chunk of 1024 at 48000 Hz runs from 1 to about 0.915.
    const float g0 = from + (to - from) * fraction(t0);
    const float g1 = from + (to - from) * fraction(t1);
    k = std::min(k, n);
    if (n > k) {
        const float step = (g1 - g0) / static_cast<float>(n - k);
        float g = g0;
        float* s = target.Samples();
        for (int i = k; i < n; ++i) {
            s[i] *= g;
            g += step;
        }
    }
    // Taken from the formula and not from the stepped g, so rounding does not pile up from chunk
    // to chunk.
    lastGain = g1;
    return n;
}

// --- TWKRealTimeSample ----------------------------------------------------------------------------------------

TWKRealTimeSample::TWKRealTimeSample(ITWKDataOwner* owner, ATWKPanInfo* panInfo)
    : ATWKWrappedSample(owner, panInfo), source(DataOf(owner)) {}

TWKRealTimeSample::TWKRealTimeSample(ITWKDataOwner* owner, ATWKPanInfo* panInfo, bool)
    : TWKRealTimeSample(owner, panInfo) {
    Veldra::Debug::LogWarning("Obsolete ctor: canPitchShift parameter is now obsolete. Please use TWKLoopedSample if "
                              "you need to monitor and smoothly stop playback without pitch shift.");
}

TWKRealTimeSample::~TWKRealTimeSample() {
    // Whatever its owner left queued is let go before the members the mixer reads go.
    LetGoOfPlayer();
    Veldra::Debug::Assert(PlayingStatus() == Status::ReadyToPlay, "TWKRealTimeSample: destroyed while queued.");
    if constexpr (CheckFastPaths) {
        // The mixer would reach a voice that is gone: check builds stop here rather than log and go on.
        if (PlayingStatus() != Status::ReadyToPlay) {
            std::fprintf(stderr, "TWKRealTimeSample: destroyed while %s\n",
                         PlayingStatus() == Status::Playing ? "playing" : "scheduled");
            std::abort();
        }
    }
}

void TWKRealTimeSample::SetPitch(double value) {
    if (value != 0.0 && std::abs(value) < 0.01) {
        value = value < 0.0 ? -0.01 : 0.01;
    }
    pitch.store(value, std::memory_order_relaxed);
}

void TWKRealTimeSample::Seek(int samplePos) {
    if (PlayingStatus() == Status::ReadyToPlay) {
        // Both are set because the first chunk of a play seeks the source to StartPosition again,
        // which would undo a move of the source alone.
        source.Seek(samplePos);
        startPosition.store(samplePos, std::memory_order_relaxed);
    }
}

void TWKRealTimeSample::SetData(ITWKDataOwner* owner) {
    if (owner == dataOwner || PlayingStatus() != Status::ReadyToPlay) {
        return;
    }
    dataOwner = owner;
    source.SetData(DataOf(owner));
}

void TWKRealTimeSample::Reset() {
    fading.store(false, std::memory_order_relaxed);
    abortRequested.store(false, std::memory_order_relaxed);
    fadeOutRequest.store(-1.0, std::memory_order_relaxed);
    fadeInDuration.store(1.0, std::memory_order_relaxed);
}

void TWKRealTimeSample::FadeOutAndStop(double fadeDuration) {
    switch (PlayingStatus()) {
    case Status::Scheduled:
        // Nothing has sounded yet, so no fade is needed: the next mix callback takes the abort and
        // ends the voice unmixed.
        abortRequested.store(true, std::memory_order_release);
        break;
    case Status::Playing:
        // Held at 0 or above, since a negative duration reads as no request and the voice would
        // play on.
        fadeOutRequest.store(std::max(fadeDuration, 0.0), std::memory_order_release);
        break;
    case Status::ReadyToPlay:
        break;
    }
}

void TWKRealTimeSample::ScheduleFadeOut(double fadeStartDspTime, double fadeDuration) {
    TWKPlayer* player = lastPlayer ? lastPlayer : TWKPlayer::Default().get();
    const double now = player ? player->DspTime() : 0.0;
    if (fadeStartDspTime < now) {
        FadeOutAndStop(fadeDuration);
        return;
    }
    std::lock_guard<std::mutex> guard(scheduledFadeLock);
    // Replaces a scheduled fade that no chunk has picked up yet. The flag goes up after the
    // description is complete.
    scheduledFade = FadeInfo{1.0f, 0.0f, fadeStartDspTime, fadeDuration};
    hasScheduledFade.store(true, std::memory_order_release);
}

void TWKRealTimeSample::ResetFilters() {
    for (auto& filter : filters) {
        filter->ResetFilter();
    }
}

bool TWKRealTimeSample::RemoveFilter(ATWKMonoFilter* filter) {
    auto it = std::find_if(filters.begin(), filters.end(), [filter](const auto& f) { return f.get() == filter; });
    // The audio thread walks this list during a chunk, so nothing is erased until the voice is
    // ReadyToPlay.
    if (it == filters.end() || PlayingStatus() != Status::ReadyToPlay) {
        return false;
    }
    filters.erase(it);
    return true;
}

void TWKRealTimeSample::Dispose() {
    source.Dispose();
    filters.clear();
}

// Renders one chunk. Requests come first, then the fetch, then the end or the loop, and only then
// the fade, since both may shorten the chunk that the filters and the mix see. Each path returns
// false, because the voice mixes for itself.
bool TWKRealTimeSample::PlayerWillMixSample(TWKBufferedSample& sample, int length, std::span<float> audioBuffer) {
    if (abortRequested.exchange(false, std::memory_order_acq_rel)) {
        sample.SetIsLastChunk(true);
        status.store(Status::ReadyToPlay, std::memory_order_release);
        return false;
    }
    const double now = sample.Player().BufferDspTime();
    const double rate = TWKInfo::OutputSampleRate();
    TWKData& processing = sample.ProcessingBuffer();
    const int count = source.Length();
    const double p = Pitch();
    int start = StartPosition();
    const bool first = sample.IsFirstChunk();
    if (first) {
        status.store(Status::Playing, std::memory_order_release);
        sample.SetNextIndex(1);
        // A backward play from 0 would have nothing to read, so it starts near the end: with 1000
        // samples at 998. A forward play that finds this position set goes back to 0. The result
        // is stored because later chunks loop to it.
        if (p < 0.0 && start == 0) {
            start = count - 2;
        } else if (p >= 0.0 && start == count - 2) {
            start = 0;
        }
        startPosition.store(start, std::memory_order_relaxed);
        source.Seek(start);
        if (FadesIn() && FadeInDuration() > 0.0) {
            fader.Set(FadeInfo{0.0f, 1.0f, 0.0, FadeInDuration()});
            fading.store(true, std::memory_order_relaxed);
        }
    } else if (hasScheduledFade.load(std::memory_order_acquire) && scheduledFadeLock.try_lock()) {
        std::lock_guard<std::mutex> guard(scheduledFadeLock, std::adopt_lock);
        // Handed to the fader only in the buffer where the fade begins; until then a running
        // fade-in keeps the fader.
        if (scheduledFade.StartDspTime < now + TWKInfo::AudioBufferDuration()) {
            FadeInfo info = scheduledFade;
            if (fading.load(std::memory_order_relaxed) && info.FromGain >= 0.0f) {
                // A fade still running is taken over at its current gain and from this chunk on,
                // because starting from 1 would make the level jump.
                info = FadeInfo{fader.lastGain, info.ToGain, 0.0, info.Duration};
            }
            fader.Set(info);
            fading.store(true, std::memory_order_relaxed);
            hasScheduledFade.store(false, std::memory_order_relaxed);
        }
    }
    const double fadeOut = fadeOutRequest.exchange(-1.0, std::memory_order_acq_rel);
    if (fadeOut >= 0.0) {
        // A fade-in that has reached 0.5 is turned round at 0.5; an unfaded voice starts from full
        // gain.
        const float from = fading.load(std::memory_order_relaxed) ? fader.lastGain : 1.0f;
        fader.Set(FadeInfo{from, 0.0f, 0.0, fadeOut});
        fading.store(true, std::memory_order_relaxed);
    }

    length = std::clamp(length, 0, processing.Count());
    bool endOfData = false;
    int fetched;
    // Plain speed, forwards or backwards, is fetched without resampling.
    if (p == 1.0) {
        fetched = source.GetData(processing, length, 0, false);
    } else if (p == -1.0) {
        fetched = source.GetData(processing, length, 0, true);
    } else {
        fetched = source.GetResampledData(processing, length, 0, p, endOfData);
    }
    int chunk = length;
    bool last = false;
    // Checked once per buffer: with an end at 2.5 s, the first buffer that starts at 2.5 s or
    // later is faded out, so the sound may run past the end by up to about a buffer.
    if (StopsEarly() && now >= endDspTime) {
        stopRequested.store(true, std::memory_order_relaxed);
    }
    if (fetched < length || endOfData) {
        // The callback runs here on the audio thread, and only when the data has run out with Loop
        // set. A refusal ends the voice after the samples fetched so far.
        if (Loop() && (!willLoop || willLoop(*this))) {
            int loopStart = start;
            if (p >= 0.0 && start >= count - 2) {
                loopStart = 0;
            } else if (p < 0.0 && start == 0) {
                loopStart = count - 2;
            }
            source.Seek(loopStart);
            if (fetched < length) {
                bool again = false;
                // Fills the rest from the loop start, once: with 600 of 1024 fetched, 424 more are
                // asked for at position 600.
                fetched += source.GetResampledData(processing, length - fetched, fetched, p, again);
            }
            // Whatever a very short sample could not fill stays silent.
            processing.Clear(fetched, length - fetched);
        } else {
            last = true;
            chunk = fetched;
        }
    } else if (stopRequested.exchange(false, std::memory_order_acq_rel)) {
        float* s = processing.Samples();
        // The gain falls from 1 to 1/length over this chunk, so the stop does not click.
        const float step = 1.0f / static_cast<float>(std::max(length, 1));
        for (int i = 0; i < length; ++i) {
            s[i] *= 1.0f - static_cast<float>(i) * step;
        }
        last = true;
    }
    if (fading.load(std::memory_order_relaxed)) {
        const double t0 = now + (first ? sample.OffsetInBuffer() / rate : 0.0);
        const int n = fader.DoFade(processing, t0, chunk);
        // The fade ended in this chunk. After a fade to 0 the voice ends at sample n; after a
        // fade-in the rest plays at full gain. A fade that ends exactly with a chunk is noticed in
        // the next one, where DoFade returns 0.
        if (n < chunk) {
            fading.store(false, std::memory_order_relaxed);
            if (fader.to == 0.0f) {
                chunk = n;
                last = true;
            }
        }
    }
    for (auto& filter : filters) {
        filter->ProcessChunk(processing.ParentArray(), processing.MemOffset(), chunk, false);
    }
    if (chunk > 0) {
        if (TWKTrack* track = sample.Track()) {
            track->MixFrom(processing, 0, sample.OffsetInBuffer(), chunk, sample.PlayingGain());
        } else if (ATWKPanInfo* panInfo = sample.PanInfo()) {
            panInfo->PanMixProcessingBuffer(sample, chunk, audioBuffer, sample.PlayingGain());
        }
    }
    // The mixer ends a voice whose data is no longer than one buffer by itself (its last chunk is marked).
    if (last || sample.IsLastChunk()) {
        sample.SetIsLastChunk(true);
        // Last, because once the main thread sees ReadyToPlay it may seek, change the data or
        // remove filters, which this chunk was still using.
        status.store(Status::ReadyToPlay, std::memory_order_release);
    }
    return false;
}

} // namespace Tonwerk
