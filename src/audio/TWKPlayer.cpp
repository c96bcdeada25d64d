/*
 * Mixes samples into the output's buffers on the audio thread while the main thread queues,
 * schedules and removes them. PlayData and PlayDataScheduled put a sample in a pooled wrapper and
 * add it to toEnqueue or scheduled. Each buffer moves queued and due wrappers into playing, lets
 * each render its next chunk through a track or a pan, then runs the tracks, the master filters,
 * the listeners and the stream; finished wrappers return to the pool. scheduled and toEnqueue have
 * a lock each, playing is guarded by mixLock while the output is attached, and mixLock is taken
 * before the others.
 */
#include "audio/TWKPlayer.h"

#include "audio/TWKAudioThreadStream.h"

#include "audio/TWKGainFilter.h"
#include "audio/TWKInfo.h"
#include "audio/TWKTrack.h"
#include "engine/AudioOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Tonwerk {

thread_local std::shared_ptr<TWKPlayer> TWKPlayer::defaultPlayer;
std::atomic<long long> TWKPlayer::audioLockWaits{0};
std::atomic<int> TWKBufferedSample::counter{0};

namespace {
// Returned when nothing was queued, so that callers get a usable reference in that case too.
TWKVoidSampleOptions voidOptions;

float Lerp(float from, float to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return from + (to - from) * t;
}
} // namespace

// --- ITWKMixCallback ------------------------------------------------------------------------------------------

ITWKMixCallback::~ITWKMixCallback() {
    // Wrappers hold a raw pointer to the callback, so they must be released before it goes, or the
    // audio thread would call a destroyed object.
    LetGoOfPlayer();
}

void ITWKMixCallback::LetGoOfPlayer() {
    // queuedOn still names the player after its last wrapper was pooled, so the count decides
    // whether the pointer may be used.
    if (queuedOn && QueuedWrappers() > 0) {
        queuedOn->LetGo(this);
    }
}

// --- TWKBufferedSample ----------------------------------------------------------------------------------------

TWKBufferedSample::TWKBufferedSample(TWKPlayer* owner) : player(owner), id(counter.fetch_add(1) + 1) {}

TWKData& TWKBufferedSample::ProcessingBuffer() const {
    return player->ProcessingBuffer();
}

void TWKBufferedSample::CacheToProcessingBuffer(int length) {
    // The 16-bit path reads the parent array, so the offset of this view within it is added; the
    // float path passes the position in the sample alone.
    if (audioData->Is16Bit()) {
        ProcessingBuffer().CopyFrom(audioData->ParentArray16(), 0, audioData->MemOffset() + nextIndex, length);
    } else {
        audioData->CopyTo(ProcessingBuffer(), 0, nextIndex, length);
    }
}

void TWKBufferedSample::SetEnd(int numSamples, int fadeLength) {
    // Main thread, right after the play request; the audio thread may already be mixing the sample, so the
    // end and its fade are published together as one value.
    const int n = std::clamp(numSamples, 0, audioData ? audioData->Count() : 0);
    // A fade cannot be longer than the part played: an end of 1000 with a fade of 1500 gives a
    // fade of 1000.
    const int fade = std::clamp(fadeLength, 0, n);
    end.store(Pack(n, fade), std::memory_order_release);
}

bool TWKBufferedSample::MixNow(std::span<float> audioBuffer, int bufferFrames) {
    // One load fetches both values, the end in the upper 32 bits and the fade in the lower, so a
    // SetEnd during this call cannot mix an old end with a new fade; it counts from the next
    // buffer.
    const std::uint64_t packed = end.load(std::memory_order_acquire);
    const int count = static_cast<int>(packed >> 32);
    const int fadeSamples = static_cast<int>(packed & 0xffffffffu);
    // An end of 1000 with a fade of 200 starts fading at 800; -1 stands for no fade.
    const int fadeStart = fadeSamples > 0 ? count - fadeSamples : -1;
    // A scheduled sample's first chunk starts inside the buffer: an offset of 300 in 1024 frames
    // leaves 724.
    int length = bufferFrames - offsetInBuffer;
    // The max covers an end moved to before the current position, which gives an empty last chunk.
    // A sample that ends exactly at the buffer's edge is not flagged yet: the next buffer finds 0
    // left and removes it.
    if (count - nextIndex < length) {
        length = std::max(count - nextIndex, 0);
        isLastChunk = true;
    }
    // When the callback returns false, nothing is rendered and nextIndex stays, so the same
    // position is offered again in the next buffer, unless this was the last chunk.
    if (!mixCallback || mixCallback->PlayerWillMixSample(*this, length, audioBuffer)) {
        const bool fades = fadeStart >= 0 && fadeStart < nextIndex + length;
        // Float data outside the fade is mixed straight from the sample, which saves the copy.
        if (!fades && !audioData->Is16Bit()) {
            if (track) {
                track->MixFrom(*audioData, nextIndex, offsetInBuffer, length, gain);
            } else if (panInfo) {
                panInfo->PanMixSample(*this, length, audioBuffer, gain);
            }
        } else {
            // A fading chunk, or 16-bit data, is rendered into the processing buffer first.
            CacheToProcessingBuffer(length);
            TWKData& processing = ProcessingBuffer();
            float mixGain = gain;
            if (fades) {
                const float samples = static_cast<float>(fadeSamples);
                // The chunk straddles the start of the fade: constant gain up to it, then a ramp.
                // With an end of 1000, a fade of 200 and nextIndex 512, the chunk has 488 samples:
                // 288 at full gain, then 200 falling to 0.
                if (nextIndex < fadeStart) {
                    const int before = fadeStart - nextIndex;
                    const int rest = length - before;
                    processing.Gain(0, before, gain);
                    processing.SmoothedGain(before, rest, gain, Lerp(gain, 0.0f, static_cast<float>(rest) / samples));
                } else {
                    // Both ends of the ramp are read off the same line, so the chunk continues
                    // where the previous one stopped: 50 samples into a fade of 200 it starts at
                    // 0.75 of the gain.
                    processing.SmoothedGain(
                        0, length, Lerp(gain, 0.0f, static_cast<float>(nextIndex - fadeStart) / samples),
                        Lerp(gain, 0.0f, static_cast<float>(nextIndex + length - fadeStart) / samples));
                }
                // The gain is already in the processed data, so mixing must not apply it twice.
                mixGain = 1.0f;
            }
            if (track) {
                track->MixFrom(processing, 0, offsetInBuffer, length, mixGain);
            } else if (panInfo) {
                panInfo->PanMixProcessingBuffer(*this, length, audioBuffer, mixGain);
            }
        }
        nextIndex += length;
    }
    // The offset holds for the first buffer only; later chunks start at frame 0, even if the
    // callback refused the first.
    if (isFirstChunk) {
        isFirstChunk = false;
        offsetInBuffer = 0;
    }
    if (isLastChunk) {
        shouldBeRemoved = true;
        return true;
    }
    return shouldBeRemoved;
}

void TWKBufferedSample::ClearForPool() {
    if (ITWKMixCallback* callback = mixCallback) {
        // Only a wrapper that never reached its last chunk was cut off, and only then is the
        // callback told.
        if (!isLastChunk) {
            callback->PlayerDroppedSample();
        }
        // The last touch of the callback: once its count is down, it may go.
        callback->queuedWrappers.fetch_sub(1, std::memory_order_acq_rel);
    }
    TWKData* data = audioData;
    audioData = nullptr;
    mixCallback = nullptr;
    track = nullptr;
    panInfo = nullptr;
    next = nullptr;
    isLastChunk = false;
    shouldBeRemoved = false;
    nextIndex = 0;
    // Released after the fields are cleared, so the wrapper never points at a sample it no longer
    // holds.
    if (data) {
        data->Release();
    }
}

// --- SampleQueue ----------------------------------------------------------------------------------------------

void SampleQueue::Add(TWKBufferedSample* sample) {
    // New wrappers go in at the head, so the list runs from newest to oldest.
    sample->next = head;
    head = sample;
    if (!last) {
        last = sample;
    }
}

// Puts the whole of other in front by linking its last wrapper to this head, without walking
// either list. other keeps its pointers, so the caller must clear it afterwards, or two queues
// would hold the same wrappers.
void SampleQueue::AddQueue(const SampleQueue& other) {
    if (!other.head) {
        return;
    }
    other.last->next = head;
    // The tail changes only if this queue was empty, since other goes in front.
    if (!last) {
        last = other.last;
    }
    head = other.head;
}

void SampleQueue::ReleaseAllAndPool(TWKPlayer& player) {
    // The list is detached first, and next is read before Pool, which clears it.
    TWKBufferedSample* s = head;
    Clear();
    while (s) {
        TWKBufferedSample* following = s->next;
        player.Pool(s);
        s = following;
    }
}

template <typename Take> void SampleQueue::UnlinkFlagged(Take take) {
    TWKBufferedSample* previous = nullptr;
    TWKBufferedSample* s = head;
    while (s) {
        // Read first, because take links the wrapper into another list or pools it. previous moves
        // only over wrappers that stay, so several flagged neighbours come out correctly.
        TWKBufferedSample* following = s->next;
        if (s->shouldBeRemoved) {
            if (previous) {
                previous->next = following;
            } else {
                head = following;
            }
            if (last == s) {
                last = previous;
            }
            take(s);
        } else {
            previous = s;
        }
        s = following;
    }
}

void SampleQueue::TrimAndKeepDiscarded(SampleQueue& kept) {
    kept.Clear();
    UnlinkFlagged([&kept](TWKBufferedSample* s) {
        // Here the flag only meant that the sample is due; left set, it would make MixNow report
        // the sample as finished after its first chunk.
        s->shouldBeRemoved = false;
        kept.Add(s);
    });
}

void SampleQueue::TrimAndReleaseDiscarded(TWKPlayer& player) {
    UnlinkFlagged([&player](TWKBufferedSample* s) { player.Pool(s); });
}

// --- TWKPlayer ------------------------------------------------------------------------------------------------

void TWKPlayer::LockOnAudioThread(std::mutex& lock) {
    // Tries first so that a wait can be counted before it happens. It returns with the lock held,
    // so callers take it over with adopt_lock.
    if (!lock.try_lock()) {
        audioLockWaits.fetch_add(1, std::memory_order_relaxed);
        lock.lock();
    }
}

TWKPlayer::TWKPlayer(IAudioOutput* audioOutput, TWKData* processingBuffer)
    : output(audioOutput), processing(processingBuffer), filters(TWKInfo::NbOfChannels()) {
    if (!processing) {
        // Two values for each frame of a buffer, zeroed; ownProcessingView is only a view, so
        // ownProcessing must keep its size.
        ownProcessing.assign(static_cast<std::size_t>(2 * TWKInfo::AudioBufferSizePerChannel()), 0.0f);
        ownProcessingView = std::make_unique<TWKData>(std::span<float>(ownProcessing));
        ownProcessingView->SampleName = "Player Processing Buffer";
        processing = ownProcessingView.get();
    }
    stream = std::make_unique<TWKAudioThreadStreamProxy>(TWKInfo::AudioBufferSizePerChannel(), TWKInfo::NbOfChannels(),
                                                         "TWKPlayer default");
    gainFilter = filters.AddFilter<TWKGainFilter>(999);
    gainFilter->SetGain(gainValue);
    gainFilter->SetThreshold(clipThresholdValue);
    gainFilter->SetClip(clipValue);
    tracks.reserve(4);
    // Room is reserved so that the first 64 listeners take the short path in AddListener.
    willMix.reserve(64);
    didMix.reserve(64);
    allWrappers.reserve(InitialPoolSize * 2);
    // allWrappers owns the wrappers for the player's lifetime, while the pool only links them
    // through poolNext. Pooling therefore frees no memory and leaves pointers to a wrapper valid.
    for (int i = 0; i < InitialPoolSize; ++i) {
        allWrappers.push_back(std::unique_ptr<TWKBufferedSample>(new TWKBufferedSample(this)));
        allWrappers.back()->poolNext = poolHead;
        poolHead = allWrappers.back().get();
    }
}

TWKPlayer::~TWKPlayer() {
    // The output no longer calls Mix (the owner detached it): every queue may be released here. A callback that
    // went let go of its wrappers first, so those left are told, and are ready to play (on another player).
    {
        std::lock_guard<std::mutex> guard(scheduledLock);
        scheduled.ReleaseAllAndPool(*this);
    }
    {
        std::lock_guard<std::mutex> guard(enqueueLock);
        toEnqueue.ReleaseAllAndPool(*this);
    }
    playing.ReleaseAllAndPool(*this);
    ClearTracks();
}

ITWKAudioThreadStream& TWKPlayer::Stream() const {
    return *stream;
}

double TWKPlayer::DspTime() const {
    return output ? output->DspTime() : 0.0;
}

int TWKPlayer::PoolCount() {
    std::lock_guard<std::mutex> guard(poolLock);
    int n = 0;
    for (TWKBufferedSample* s = poolHead; s; s = s->poolNext) {
        ++n;
    }
    return n;
}

TWKBufferedSample* TWKPlayer::TakeWrapper() {
    {
        std::lock_guard<std::mutex> guard(poolLock);
        if (TWKBufferedSample* s = poolHead) {
            poolHead = s->poolNext;
            s->poolNext = nullptr;
            return s;
        }
    }
    // An empty pool grows here, on the thread that plays and outside poolLock, so the audio thread
    // neither allocates wrappers nor waits for this allocation.
    allWrappers.push_back(std::unique_ptr<TWKBufferedSample>(new TWKBufferedSample(this)));
    return allWrappers.back().get();
}

void TWKPlayer::Pool(TWKBufferedSample* sample) {
    // Cleared before poolLock is taken: the callback and the release run outside it, and the
    // wrapper is blank before another thread can take it.
    sample->ClearForPool();
    LockOnAudioThread(poolLock);
    std::lock_guard<std::mutex> guard(poolLock, std::adopt_lock);
    sample->poolNext = poolHead;
    poolHead = sample;
}

TWKBufferedSample* TWKPlayer::Prepare(TWKData* sample, float gain, ITWKMixCallback* callback) {
    // Pairs with the Release in ClearForPool, one for each wrapper, so the same sample may be
    // queued several times.
    sample->Retain();
    TWKBufferedSample* s = TakeWrapper();
    s->audioData = sample;
    s->mixCallback = callback;
    if (callback) {
        // Counted before the wrapper enters a queue, so ClearForPool cannot take the count down
        // before it went up.
        callback->queuedOn = this;
        callback->queuedWrappers.fetch_add(1, std::memory_order_acq_rel);
    }
    s->gain = gain;
    s->isFirstChunk = true;
    s->isLastChunk = false;
    s->shouldBeRemoved = false;
    s->nextIndex = 0;
    s->offsetInBuffer = 0;
    // Relaxed is enough, because the lock of the queue the wrapper is then added to publishes all
    // of its fields.
    s->end.store(TWKBufferedSample::Pack(sample->Count(), 0), std::memory_order_relaxed);
    s->track = nullptr;
    s->panInfo = nullptr;
    return s;
}

ITWKBufferedSampleOptions& TWKPlayer::PlayData(TWKData* sample, int trackNb, float gain, ITWKMixCallback* callback) {
    // at throws std::out_of_range for an unknown track before the sample is retained or a wrapper
    // is taken.
    TWKTrack* track = tracks.at(static_cast<std::size_t>(trackNb)).get();
    if (!sample) {
        return voidOptions;
    }
    TWKBufferedSample* s = Prepare(sample, gain, callback);
    s->track = track;
    // The wrapper is complete by now; once it is in the queue, the audio thread may start mixing
    // it.
    std::lock_guard<std::mutex> guard(enqueueLock);
    toEnqueue.Add(s);
    return *s;
}

ITWKBufferedSampleOptions& TWKPlayer::PlayData(TWKData* sample, ATWKPanInfo* panInfo, float gain,
                                               ITWKMixCallback* callback) {
    if (!sample) {
        return voidOptions;
    }
    TWKBufferedSample* s = Prepare(sample, gain, callback);
    s->panInfo = panInfo;
    std::lock_guard<std::mutex> guard(enqueueLock);
    toEnqueue.Add(s);
    return *s;
}

ITWKBufferedSampleOptions& TWKPlayer::PlayDataScheduled(TWKData* sample, double dspTime, int trackNb, float gain,
                                                        ITWKMixCallback* callback) {
    TWKTrack* track = tracks.at(static_cast<std::size_t>(trackNb)).get();
    return Schedule(sample, dspTime, track, nullptr, gain, callback);
}

ITWKBufferedSampleOptions& TWKPlayer::PlayDataScheduled(TWKData* sample, double dspTime, ATWKPanInfo* panInfo,
                                                        float gain, ITWKMixCallback* callback) {
    return Schedule(sample, dspTime, nullptr, panInfo, gain, callback);
}

ITWKBufferedSampleOptions& TWKPlayer::Schedule(TWKData* sample, double dspTime, TWKTrack* track, ATWKPanInfo* panInfo,
                                               float gain, ITWKMixCallback* callback) {
    // The start must lie at least one buffer ahead, about 43 ms for 1024 frames at 24000 Hz.
    // Anything nearer is not queued, and the callback hears nothing of it.
    if (!sample || dspTime < DspTime() + TWKInfo::AudioBufferDuration()) {
        return voidOptions;
    }
    TWKBufferedSample* s = Prepare(sample, gain, callback);
    s->track = track;
    s->panInfo = panInfo;
    s->scheduledDspTime = dspTime;
    std::lock_guard<std::mutex> guard(scheduledLock);
    scheduled.Add(s);
    return *s;
}

void TWKPlayer::ClearScheduledSamples() {
    std::lock_guard<std::mutex> guard(scheduledLock);
    scheduled.ReleaseAllAndPool(*this);
}

// Samples not yet taken over are dropped at once. Those in playing belong to the audio thread, so
// a flag asks it to release them at the end of its next buffer.
void TWKPlayer::ClearPlayingSamples() {
    {
        std::lock_guard<std::mutex> guard(enqueueLock);
        toEnqueue.ReleaseAllAndPool(*this);
    }
    releasePlaying.store(true, std::memory_order_release);
}

// Releases every wrapper that drop accepts before it returns, wherever it is queued. Holding
// mixLock throughout means no buffer is in progress, so playing may be changed from this thread.
// It must not be called from inside a mix or from a callback run here: mixLock is not recursive,
// and the thread would wait for itself.
template <typename Drop> void TWKPlayer::ReleaseNow(Drop drop) {
    std::lock_guard<std::mutex> mixing(mixLock);
    {
        std::lock_guard<std::mutex> guard(scheduledLock);
        for (TWKBufferedSample* s = scheduled.Head(); s; s = s->next) {
            s->shouldBeRemoved = drop(*s);
        }
        scheduled.TrimAndReleaseDiscarded(*this);
    }
    {
        std::lock_guard<std::mutex> guard(enqueueLock);
        for (TWKBufferedSample* s = toEnqueue.Head(); s; s = s->next) {
            s->shouldBeRemoved = drop(*s);
        }
        toEnqueue.TrimAndReleaseDiscarded(*this);
    }
    // Outside a buffer the playing list holds no wrapper flagged by the mixer, and the due list is empty.
    for (TWKBufferedSample* s = playing.Head(); s; s = s->next) {
        s->shouldBeRemoved = drop(*s);
    }
    playing.TrimAndReleaseDiscarded(*this);
}

void TWKPlayer::ReleaseAllSamples() {
    ReleaseNow([](const TWKBufferedSample&) { return true; });
}

void TWKPlayer::LetGo(ITWKMixCallback* callback) {
    if (!callback) {
        return;
    }
    // On return no wrapper refers to the callback any more, so its destructor may go on.
    ReleaseNow([callback](const TWKBufferedSample& s) { return s.mixCallback == callback; });
}

void TWKPlayer::Stop() {
    ClearPlayingSamples();
    release.store(true, std::memory_order_release);
}

void TWKPlayer::SetGain(float value) {
    gainValue = value;
    if (gainFilter) {
        gainFilter->SetGain(value);
    }
}

void TWKPlayer::SetClip(bool value) {
    clipValue = value;
    if (gainFilter) {
        gainFilter->SetClip(value);
    }
}

void TWKPlayer::SetClipThreshold(float value) {
    clipThresholdValue = value;
    if (gainFilter) {
        gainFilter->SetThreshold(value);
    }
}

int TWKPlayer::NbOfClippedSamples() const {
    return gainFilter ? gainFilter->NbOfClippedSamples() : 0;
}

TWKTrack* TWKPlayer::AddTrack() {
    return AddTrack<TWKTrack>();
}

void TWKPlayer::AppendTrack(std::unique_ptr<TWKTrack> track) {
    TWKTrack* t = track.get();
    {
        std::lock_guard<std::mutex> guard(structureLock);
        tracks.push_back(std::move(track));
    }
    // The track's number is its index, the one PlayData takes: the first track gets 0.
    // structureLock is already released here, so a track that registers as a listener can take it.
    t->InitTrack(this, static_cast<int>(tracks.size()) - 1);
}

TWKTrack* TWKPlayer::GetTrack(int trackIndex) const {
    return trackIndex >= 0 && trackIndex < NbOfTracks() ? tracks[static_cast<std::size_t>(trackIndex)].get() : nullptr;
}

void TWKPlayer::DeleteTrack(TWKTrack* track) {
    if (!track) {
        return;
    }
    // Wrappers hold a raw pointer to their track, so they must go before it does.
    ReleaseNow([track](const TWKBufferedSample& s) { return s.track == track; });
    std::unique_ptr<TWKTrack> gone;
    {
        std::lock_guard<std::mutex> guard(structureLock);
        auto it = std::find_if(tracks.begin(), tracks.end(), [track](const auto& t) { return t.get() == track; });
        if (it == tracks.end()) {
            return;
        }
        gone = std::move(*it);
        tracks.erase(it);
        // Tracks behind the removed one move down: after deleting 1 of 0, 1 and 2, the old 2
        // becomes 1, and a number kept by a caller may now mean another track.
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            tracks[i]->TrackNbDidChange(static_cast<int>(i));
        }
    }
    gone.reset(); // leaves the listener lists, so outside the lock
}

void TWKPlayer::ClearTracks() {
    // Samples played through a pan have no track and go on playing.
    ReleaseNow([](const TWKBufferedSample& s) { return s.track != nullptr; });
    std::vector<std::unique_ptr<TWKTrack>> gone;
    {
        std::lock_guard<std::mutex> guard(structureLock);
        gone.swap(tracks);
    }
    gone.clear();
}

void TWKPlayer::AddListener(std::vector<ITWKPlayerListener*>& list, ITWKPlayerListener* listener) {
    // Only the main thread changes the lists, so it may read them unlocked; a full list is grown into a copy
    // outside the lock, which is then swapped in, so the lock is never held across an allocation.
    if (list.size() < list.capacity()) {
        std::lock_guard<std::mutex> guard(structureLock);
        list.push_back(listener);
        return;
    }
    std::vector<ITWKPlayerListener*> grown;
    // A full list of 64 grows to room for 136.
    grown.reserve(list.capacity() * 2 + 8);
    grown = list;
    grown.reserve(list.capacity() * 2 + 8);
    grown.push_back(listener);
    {
        std::lock_guard<std::mutex> guard(structureLock);
        // grown now holds the old storage, which is freed after the lock is released.
        list.swap(grown);
    }
}

void TWKPlayer::RemoveListener(std::vector<ITWKPlayerListener*>& list, ITWKPlayerListener* listener) {
    // The audio thread calls listeners under this lock, so once this returns the listener is no
    // longer in use and may be destroyed. For the same reason a listener must not add or remove
    // one from its own callback. An unknown listener is ignored.
    std::lock_guard<std::mutex> guard(structureLock);
    auto it = std::find(list.begin(), list.end(), listener);
    if (it != list.end()) {
        list.erase(it);
    }
}

void TWKPlayer::Mix(float* data, int frames, int channels) {
    // A request whose channel count differs from the one fixed in TWKInfo leaves data untouched.
    if (!data || frames <= 0 || channels != TWKInfo::NbOfChannels()) {
        return;
    }
    const int bs = std::max(1, TWKInfo::AudioBufferSizePerChannel());
    double now = output ? output->MixingDspTime() : 0.0;
    const double rate = TWKInfo::OutputSampleRate();
    // The processing buffer and the stream are sized for one buffer, so a longer request is cut
    // up: 2500 frames with buffers of 1024 become 1024, 1024 and 452, each with its own start
    // time.
    while (frames > 0) {
        const int n = std::min(frames, bs);
        MixBuffer(std::span<float>(data, static_cast<std::size_t>(n) * static_cast<std::size_t>(channels)), n, now);
        data += static_cast<std::ptrdiff_t>(n) * channels;
        frames -= n;
        now += n / rate;
    }
}

void TWKPlayer::MixBuffer(std::span<float> data, int frames, double now) {
    // Held for the whole buffer, so ReleaseNow gets its turn only between buffers.
    LockOnAudioThread(mixLock);
    std::lock_guard<std::mutex> mixing(mixLock, std::adopt_lock);
    bufferDspTime = now;
    bufferFrames = frames;
    const double rate = TWKInfo::OutputSampleRate();

    // Due scheduled samples. The walk takes the queue's lock (held for a walk of the scheduled samples and a
    // splice), since the main thread may clear the queue at any time.
    bool anyDue = false;
    {
        LockOnAudioThread(scheduledLock);
        std::lock_guard<std::mutex> guard(scheduledLock, std::adopt_lock);
        if (!scheduled.Empty()) {
            // The end of this buffer: with now at 10.0, 1024 frames and 24000 Hz, about 10.0427. A
            // start exactly there waits for the next buffer.
            const double horizon = now + frames / rate;
            for (TWKBufferedSample* s = scheduled.Head(); s; s = s->next) {
                if (horizon > s->scheduledDspTime) {
                    s->shouldBeRemoved = true;
                    // A callback that runs late starts the sample at the start of its buffer: late by the
                    // callback's lateness, never by a whole buffer more.
                    const double offset = std::trunc((s->scheduledDspTime - now) * rate);
                    // With now at 10.0 and 24000 Hz, a start at 10.03125 lies 750 frames in. The
                    // upper limit leaves at least one frame for the first chunk.
                    s->offsetInBuffer = static_cast<int>(std::clamp(offset, 0.0, static_cast<double>(frames - 1)));
                    anyDue = true;
                }
            }
            if (anyDue) {
                scheduled.TrimAndKeepDiscarded(discarded);
            }
        }
    }
    if (anyDue) {
        // discarded is touched only under mixLock, so the splice can happen after scheduledLock is
        // released.
        playing.AddQueue(discarded);
        discarded.Clear();
    }
    {
        LockOnAudioThread(enqueueLock);
        std::lock_guard<std::mutex> guard(enqueueLock, std::adopt_lock);
        if (!toEnqueue.Empty()) {
            playing.AddQueue(toEnqueue);
            toEnqueue.Clear();
        }
    }
    LockOnAudioThread(structureLock);
    std::unique_lock<std::mutex> structure(structureLock, std::adopt_lock);
    // Both queues have been taken over by now, so a sample queued from here on is first heard in
    // the next buffer.
    for (ITWKPlayerListener* listener : willMix) {
        listener->PlayerWillMix();
    }
    // Released while samples are mixed, so that adding a track or listener waits less. The tracks
    // they use stay alive, since DeleteTrack needs mixLock to release their wrappers first.
    structure.unlock();

    if (playing.Empty()) {
        // A clear asked for with nothing playing has nothing to let go: it must not drop the next sample.
        releasePlaying.store(false, std::memory_order_relaxed);
        bool empty = true;
        LockOnAudioThread(structureLock);
        std::lock_guard<std::mutex> guard(structureLock, std::adopt_lock);
        for (const auto& track : tracks) {
            if (track) {
                // The call stands left of the && so that every track runs; the other way round,
                // the first track to clear empty would silence those after it.
                empty = !track->FXAndMixTo(data) && empty;
            }
        }
        if (filters.HasFilters()) {
            empty = !filters.ApplyFilters(data.data(), 0, static_cast<int>(data.size()), empty) && empty;
        }
        for (ITWKPlayerListener* listener : didMix) {
            listener->PlayerDidMixInto(data);
        }
        stream->BroadcastStream(data.data(), 0, empty);
        return;
    }

    bool anyDone = false;
    for (TWKBufferedSample* s = playing.Head(); s; s = s->next) {
        // MixNow comes first for the same reason: no sample may be skipped once one is done.
        anyDone = s->MixNow(data, frames) || anyDone;
    }
    // Removed after the walk, because pooling clears the next pointer that the walk follows.
    if (anyDone) {
        playing.TrimAndReleaseDiscarded(*this);
    }
    {
        LockOnAudioThread(structureLock);
        std::lock_guard<std::mutex> guard(structureLock, std::adopt_lock);
        for (const auto& track : tracks) {
            if (track) {
                track->FXAndMixTo(data);
            }
        }
        if (filters.HasFilters()) {
            filters.ApplyFilters(data.data(), 0, static_cast<int>(data.size()), false);
        }
        for (ITWKPlayerListener* listener : didMix) {
            listener->PlayerDidMixInto(data);
        }
        stream->BroadcastStream(data.data(), 0, false);
    }
    // The exchange makes each clear act once. The wrappers can go now, as their part of this
    // buffer is already mixed.
    if (releasePlaying.exchange(false, std::memory_order_acq_rel)) {
        playing.ReleaseAllAndPool(*this);
        const int channels = TWKInfo::NbOfChannels();
        const int length = static_cast<int>(data.size());
        const int n = length / channels;
        float g = 1.0f;
        // g falls evenly from 1: with 1024 frames it drops by 1/1024 each and is 1/1024 at the
        // last.
        const float step = n > 0 ? 1.0f / static_cast<float>(n) : 1.0f;
        for (int i = 0; i < length; i += channels) {
            data[static_cast<std::size_t>(i)] *= g;
            if (i + 1 < length) {
                data[static_cast<std::size_t>(i + 1)] *= g;
            }
            g -= step;
        }
    }
    if (release.load(std::memory_order_acquire) && !releasePlaying.load(std::memory_order_acquire)) {
        std::fill(data.begin(), data.end(), 0.0f);
    }
}

} // namespace Tonwerk
