/*
 * Carries audio buffers from a producer on the audio thread to its listeners. A proxy keeps the
 * row of clients and calls them during a broadcast; the other classes are clients that split the
 * samples by channel, record them, mix them into a track or hand them to the main thread. Clients
 * join when they start and leave before they let go of anything the callback uses, relying on the
 * proxy to wait for a broadcast that is still running.
 */
#include "audio/TWKAudioThreadStream.h"

#include "audio/TWKException.h"
#include "audio/TWKInfo.h"
#include "audio/TWKManager.h"
#include "audio/TWKTrack.h"
#include "base/Debug.h"
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace Tonwerk {

namespace {

// The stream whose broadcast this thread is inside, if any: a client leaving from there must not wait for it.
thread_local const TWKAudioThreadStreamProxy* broadcastingHere = nullptr;

} // namespace

// The result is the time left until the target multiplied by the output rate, cut to whole frames.
// With now at 10.0 s, a 0.02 s buffer and 48000 Hz, a target of 10.0078125 s gives 375. A past
// target is overwritten in the caller's variable and gives 0.
int FramesToStartInThisBuffer(double& targetDspTime) {
    const double now = Engine::Get().Audio().MixingDspTime();
    if (targetDspTime < now) {
        targetDspTime = now;
    }
    // The negated comparison also sends a NaN target to the -1 branch.
    if (!(targetDspTime < now + TWKInfo::AudioBufferDuration())) {
        return -1;
    }
    return static_cast<int>((targetDspTime - now) * TWKInfo::OutputSampleRate());
}

// --- proxy ---

TWKAudioThreadStreamProxy::TWKAudioThreadStreamProxy(int bufferSize, int channels, std::string name)
    : bufferSizePerChannel(bufferSize), nbOfChannels(channels), streamName(std::move(name)) {}

// The whole row is searched for the client before a slot is claimed, because departures leave gaps
// and its slot may lie behind a free one. Search and claim are separate steps, so one client must
// not be added from two threads at once.
void TWKAudioThreadStreamProxy::AddAudioThreadStreamClient(ITWKAudioThreadStreamClient* client) {
    if (!client) {
        return;
    }
    for (auto& slot : clients) {
        if (slot.load(std::memory_order_acquire) == client) {
            return; // already a client
        }
    }
    for (auto& slot : clients) {
        // A failed exchange writes the slot's occupant into `expected`, so it has to start as null
        // again for each slot.
        ITWKAudioThreadStreamClient* expected = nullptr;
        if (slot.compare_exchange_strong(expected, client, std::memory_order_acq_rel)) {
            clientCount.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
    }
    throw TWKException("The stream " + streamName + " has no room for another client.");
}

void TWKAudioThreadStreamProxy::RemoveAudioThreadStreamClient(ITWKAudioThreadStreamClient* client) {
    for (auto& slot : clients) {
        ITWKAudioThreadStreamClient* expected = client;
        // Without the null check, a null client would match the empty slots and push clientCount
        // below zero.
        if (client && slot.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel)) {
            clientCount.fetch_sub(1, std::memory_order_acq_rel);
        }
    }
    // From another thread: a broadcast under way may still be calling the client.
    if (broadcastingHere != this) {
        while (broadcasting.load(std::memory_order_acquire) > 0) {
            std::this_thread::yield();
        }
    }
}

void TWKAudioThreadStreamProxy::BroadcastStream(const float* data, int offset, bool isEmptyData) {
    if (!HasClient()) {
        return;
    }
    // The counter rises before the slots are read and falls after the last call, so a thread that
    // has just cleared a slot can wait on it.
    broadcasting.fetch_add(1, std::memory_order_acq_rel);
    // Broadcasts nest when a client broadcasts in turn, as the splitter does, so the previous
    // value is restored afterwards instead of being set to null.
    const TWKAudioThreadStreamProxy* outer = broadcastingHere;
    broadcastingHere = this;
    for (auto& slot : clients) {
        // Each slot is read just before its call, so a client removed by an earlier one in the
        // same broadcast is skipped.
        if (ITWKAudioThreadStreamClient* client = slot.load(std::memory_order_acquire)) {
            client->HandleAudioThreadStream(data, offset, isEmptyData, *this);
        }
    }
    broadcastingHere = outer;
    broadcasting.fetch_sub(1, std::memory_order_acq_rel);
}

// --- splitter ---

TWKAudioThreadStreamSplitter::TWKAudioThreadStreamSplitter(ITWKAudioThreadStream& stream, TWKDataAllocationMode)
    : sourceChannels(std::max(1, stream.NbOfChannels())), sourceStream(&stream) {
    if (stream.NbOfChannels() <= 1) {
        Veldra::Debug::LogWarning("source stream is mono: " + stream.StreamName());
    }
    // The shared buffer is ordinary memory in every mode: it is the splitter's own and made here, once.
    buffer.assign(static_cast<std::size_t>(std::max(1, stream.BufferSizePerChannel())), 0.0f);
    for (int i = 0; i < sourceChannels; ++i) {
        proxies.push_back(std::make_unique<TWKAudioThreadStreamProxy>(
            stream.BufferSizePerChannel(), 1, stream.StreamName() + " split " + std::to_string(i)));
    }
    // Joining comes last: the callback may run as soon as the client is added, and it needs the
    // buffer and the proxies in place.
    stream.AddAudioThreadStreamClient(this);
}

TWKAudioThreadStreamSplitter::~TWKAudioThreadStreamSplitter() {
    Dispose();
}

// The source stream must still exist at this point. The flag turns the destructor's later call
// into a no-op. The proxies stay, but receive no more buffers.
void TWKAudioThreadStreamSplitter::Dispose() {
    if (!disposed) {
        disposed = true;
        sourceStream->RemoveAudioThreadStreamClient(this);
    }
}

// An index out of range gives null. The splitter owns the returned stream, so the pointer must not
// be used after the splitter is gone.
ITWKAudioThreadStream* TWKAudioThreadStreamSplitter::GetAudioThreadStream(int index) {
    return index >= 0 && index < NbOfStreams() ? proxies[static_cast<std::size_t>(index)].get() : nullptr;
}

// The channels share one buffer: each is copied and broadcast before the next overwrites it, so
// the samples of a channel hold only until its broadcast returns.
void TWKAudioThreadStreamSplitter::HandleAudioThreadStream(const float* data, int offset, bool emptyData,
                                                           ITWKAudioThreadStream&) {
    const int frames = static_cast<int>(buffer.size());
    for (int c = 0; c < sourceChannels; ++c) {
        TWKAudioThreadStreamProxy& proxy = *proxies[static_cast<std::size_t>(c)];
        if (!proxy.HasClient()) {
            continue;
        }
        // Silence is not copied, so `buffer` keeps older samples and the flag passed on is what
        // marks them as not to be read.
        if (!emptyData) {
            for (int f = 0; f < frames; ++f) {
                // In a stereo stream, channel 1 takes data[offset + 1], data[offset + 3],
                // data[offset + 5] and so on.
                buffer[static_cast<std::size_t>(f)] = data[offset + c + f * sourceChannels];
            }
        }
        proxy.BroadcastStream(buffer.data(), 0, emptyData);
    }
}

// --- recorder ---

TWKAudioThreadStreamToCache::TWKAudioThreadStreamToCache(ITWKAudioThreadStream& source, std::vector<TWKData*> given,
                                                         AtEndHandler handler)
    : stream(&source), numFramesPerRead(source.BufferSizePerChannel()) {
    if (!given.empty()) {
        SetCaches(std::move(given));
    }
    onEnd = std::move(handler);
}

// The stream is left before the caches are released, because the audio callback writes into them.
TWKAudioThreadStreamToCache::~TWKAudioThreadStreamToCache() {
    Stop();
    if (subscribed) {
        stream->RemoveAudioThreadStreamClient(this);
    }
    ReleaseCache();
}

// The old caches are released before the new ones are checked, so a rejected set leaves the
// recorder with none, and Start does nothing until a valid set is given. Passing the current set
// again returns before Stop, and a recording under way goes on.
void TWKAudioThreadStreamToCache::SetCaches(std::vector<TWKData*> value) {
    if (value == caches) {
        return;
    }
    Stop();
    if (subscribed) {
        stream->RemoveAudioThreadStreamClient(this);
        subscribed = false;
    }
    ReleaseCache();
    if (value.empty()) {
        return;
    }
    if (static_cast<int>(value.size()) != stream->NbOfChannels()) {
        throw TWKException("The number of caches must match the stream's number of channels ( caches are mono )");
    }
    for (TWKData* cache : value) {
        if (!cache || cache->Count() != value[0]->Count()) {
            throw TWKException("All caches must be of equal length!");
        }
    }
    // References are taken only once the whole set has passed the checks, so a throw leaves no
    // stray ones behind.
    for (TWKData* cache : value) {
        cache->Retain();
    }
    caches = std::move(value);
    cacheFrames = caches[0]->Count();
}

// This does not end a recording, so the recorder must have left the stream before its caches are
// released.
void TWKAudioThreadStreamToCache::ReleaseCache() {
    std::vector<TWKData*> gone;
    gone.swap(caches);
    cacheFrames = 0;
    for (TWKData* cache : gone) {
        cache->Release();
    }
}

void TWKAudioThreadStreamToCache::Start(double target, AtEndHandler handler) {
    if (IsRecording() || waiting.load(std::memory_order_acquire) || caches.empty()) {
        return;
    }
    // Position, handler, start time and the armed flag are set before the recorder joins the
    // stream, since the first callback may follow at once.
    position.store(0, std::memory_order_release);
    // An empty handler keeps the one given earlier.
    if (handler) {
        onEnd = std::move(handler);
    }
    targetDspTime = target;
    waiting.store(true, std::memory_order_release);
    if (!subscribed) {
        stream->AddAudioThreadStreamClient(this);
        subscribed = true;
    }
}

// Ends an armed or running recording without calling onEnd; Position keeps the last frame reached.
void TWKAudioThreadStreamToCache::Stop() {
    waiting.store(false, std::memory_order_release);
    if (doCache.exchange(false, std::memory_order_acq_rel) || subscribed) {
        if (subscribed) {
            stream->RemoveAudioThreadStreamClient(this);
            subscribed = false;
        }
    }
}

// Channel c of the interleaved input goes to caches[c], so the stream and the caches must agree in
// number. The caller keeps from + frames within the cache length.
void TWKAudioThreadStreamToCache::Write(const float* data, int offset, int from, int frames) {
    const int channels = static_cast<int>(caches.size());
    for (int c = 0; c < channels; ++c) {
        TWKData& cache = *caches[static_cast<std::size_t>(c)];
        for (int f = 0; f < frames; ++f) {
            const float value = data[offset + c + f * channels];
            if (Overdub) {
                cache[from + f] += value;
            } else {
                cache[from + f] = value;
            }
        }
    }
}

void TWKAudioThreadStreamToCache::HandleAudioThreadStream(const float* data, int offset, bool, ITWKAudioThreadStream&) {
    if (caches.empty()) {
        return;
    }
    const int channels = static_cast<int>(caches.size());
    int m = numFramesPerRead;
    if (!doCache.load(std::memory_order_acquire)) {
        const int skip = FramesToStartInThisBuffer(targetDspTime);
        if (skip < 0 || !waiting.load(std::memory_order_acquire)) {
            return;
        }
        waiting.store(false, std::memory_order_release);
        doCache.store(true, std::memory_order_release);
        // Skipping 375 frames of a 1024-frame stereo buffer moves the offset by 750 values and
        // leaves 649 frames to record.
        offset += skip * channels;
        m = numFramesPerRead - skip;
    }
    int p = position.load(std::memory_order_relaxed);
    // With 48000-frame caches, position 47104 and 1024 new frames, 896 fit; when looping, the
    // other 128 go to the start. An exact fit also counts as full. There is at most one wrap per
    // buffer, so looping needs caches at least one buffer long.
    if (p + m >= cacheFrames) {
        const int fits = cacheFrames - p;
        if (Loop) {
            Write(data, offset, p, fits);
            offset += fits * channels;
            p = 0;
            m -= fits;
        } else {
            Write(data, offset, p, fits);
            // The final position is stored before doCache is cleared, so a thread that sees the
            // recording end also sees the full position.
            position.store(cacheFrames, std::memory_order_release);
            doCache.store(false, std::memory_order_release);
            stream->RemoveAudioThreadStreamClient(this); // from inside the broadcast: allowed
            subscribed = false;
            if (onEnd) {
                onEnd(caches, false);
            }
            return;
        }
        // This runs before the remaining frames are written, so the handler still finds the start
        // of the finished pass intact.
        if (onEnd) {
            onEnd(caches, true);
        }
    }
    Write(data, offset, p, m);
    position.store(p + m, std::memory_order_release);
}

// --- router ---

TWKAudioThreadStreamToTrack::TWKAudioThreadStreamToTrack(TWKTrack& target, ITWKAudioThreadStream& source,
                                                         bool exclusive)
    : Exclusive(exclusive), track(&target), stream(&source) {}

TWKAudioThreadStreamToTrack::~TWKAudioThreadStreamToTrack() {
    Stop();
}

// The track is claimed before the stream is joined, so a refusal by the track throws with nothing
// to undo.
void TWKAudioThreadStreamToTrack::Start() {
    if (started) {
        return;
    }
    if (!track->SubscribeContributor(this)) {
        throw TWKException("Track " + std::to_string(track->TrackNb()) + " already has a contributor.");
    }
    stream->AddAudioThreadStreamClient(this);
    started = true;
}

void TWKAudioThreadStreamToTrack::Stop() {
    if (!started) {
        return;
    }
    // The stream is left first, so that no callback can set streamBuffer again after it has been
    // cleared below.
    stream->RemoveAudioThreadStreamClient(this);
    track->UnsubscribeContributor(this);
    started = false;
    streamBuffer = nullptr;
}

void TWKAudioThreadStreamToTrack::SetTargetTrack(TWKTrack& value) {
    if (&value == track) {
        return;
    }
    if (started) {
        track->UnsubscribeContributor(this);
    }
    // The pointer belongs to a mix of the old track; without it, MixToTrack adds nothing to the
    // new track until another buffer arrives.
    streamBuffer = nullptr;
    track = &value;
    if (started && !track->SubscribeContributor(this)) {
        throw TWKException("track " + std::to_string(track->TrackNb()) + " already has a contributor");
    }
}

// Only the pointer is kept, not a copy, so the samples must stay in place until MixToTrack reads
// them within the same mix.
void TWKAudioThreadStreamToTrack::HandleAudioThreadStream(const float* data, int offset, bool emptyData,
                                                          ITWKAudioThreadStream&) {
    streamBuffer = data;
    streamOffset = offset;
    streamDataEmpty = emptyData;
}

// Returns whether anything was contributed. Exclusive replaces the track's content, otherwise the
// samples are added to it. They are read without a stride, which is why the stream has to be mono.
bool TWKAudioThreadStreamToTrack::MixToTrack(TWKData& trackMonoBuffer, int) {
    if (!streamBuffer || streamDataEmpty) {
        return false;
    }
    const int n = std::min(TWKInfo::AudioBufferSizePerChannel(), trackMonoBuffer.Count());
    if (Exclusive) {
        trackMonoBuffer.CopyFrom(streamBuffer, 0, streamOffset, n);
    } else {
        trackMonoBuffer.MixFrom(streamBuffer, 0, streamOffset, n);
    }
    return true;
}

// --- chunk hand-over ---

ATWKChunkCopyClient::ATWKChunkCopyClient()
    : data(static_cast<std::size_t>(std::max(1, TWKInfo::AudioBufferSizePerChannel())), 0.0f) {}

ATWKChunkCopyClient::~ATWKChunkCopyClient() {
    if (observedStream) {
        observedStream->RemoveAudioThreadStreamClient(this);
    }
}

// The old stream is left before the fields used by the callback change. With no new stream, the
// flags return to their starting values and HandleNoMoreData runs at once in the caller, not in
// Update.
void ATWKChunkCopyClient::Observe(ITWKAudioThreadStream* stream, int observedChannel) {
    if (observedStream) {
        observedStream->RemoveAudioThreadStreamClient(this);
    }
    observedStream = stream;
    channel = std::max(0, observedChannel);
    if (stream) {
        stream->AddAudioThreadStreamClient(this);
    } else {
        dataIsUpdated.store(false, std::memory_order_release);
        needsData.store(true, std::memory_order_release);
        HandleNoMoreData();
    }
}

// The flags pass `data` back and forth: this side writes only while needsData is set, then clears
// it and raises dataIsUpdated last, so Update finds finished samples. Buffers that arrive in
// between are dropped.
void ATWKChunkCopyClient::HandleAudioThreadStream(const float* samples, int offset, bool emptyData,
                                                  ITWKAudioThreadStream& stream) {
    if (!needsData.load(std::memory_order_acquire)) {
        return;
    }
    if (!emptyData) {
        const int channels = std::max(1, stream.NbOfChannels());
        const int frames = std::min(stream.BufferSizePerChannel(), static_cast<int>(data.size()));
        // A channel beyond the last is lowered to it: channel 5 of a stereo stream copies channel
        // 1.
        const int c = std::min(channel, channels - 1);
        for (int f = 0; f < frames; ++f) {
            data[static_cast<std::size_t>(f)] = samples[offset + c + f * channels];
        }
    }
    receivedZeroData.store(emptyData, std::memory_order_release);
    needsData.store(false, std::memory_order_release);
    dataIsUpdated.store(true, std::memory_order_release);
}

void ATWKChunkCopyClient::Update() {
    if (!dataIsUpdated.load(std::memory_order_acquire)) {
        return;
    }
    if (!receivedZeroData.load(std::memory_order_acquire)) {
        HandleAudioDataUpdate();
        inZeroState = false;
    } else if (!inZeroState) {
        // Reported once per change from sound to silence. As inZeroState starts out true, a stream
        // silent from the beginning reports nothing here.
        HandleNoMoreData();
        inZeroState = true;
    }
    // needsData must be raised last: the audio thread may then deliver at once, and clearing
    // dataIsUpdated afterwards would lose that buffer.
    dataIsUpdated.store(false, std::memory_order_release);
    needsData.store(true, std::memory_order_release);
}

} // namespace Tonwerk
