/*
 * Looks up an audio stream from a player, a track or a stream owner, then attaches a worker to it:
 * a splitter, a memory recorder, a track router or a WAV writer. Each Start runs the shared lookup
 * first and reads the resulting pointer; while it is null, no worker is built. The splitter and
 * the recorder can also be started on demand by their own calls, so they keep a started flag. The
 * WAV writer is armed by one thread and begins inside the stream's broadcast callback, with
 * atomics between the two. The last class runs the other way and feeds an engine source's buffers
 * into a proxy stream.
 */
#include "audio/TWKStreamModules.h"

#include "audio/TWKException.h"
#include "audio/TWKInfo.h"
#include "audio/TWKManager.h"
#include "audio/TWKPlayer.h"
#include "audio/TWKTrack.h"
#include "base/Debug.h"
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace Tonwerk {

// --- observer ---

void ATWKStreamObserver::GetStream() {
    // The track case is tested first, so it wins over a streamComponent that is set as well;
    // streamIndex is then a track number.
    if (streamIsTrack) {
        if (!player) {
            throw TWKException("Cannot find TWKPlayer to observe track stream. ");
        }
        TWKTrack* track = player->GetTrack(streamIndex);
        // A track has no stream until InitTrack has run, so such a track is refused like a missing
        // one.
        if (!track || !track->Stream()) {
            throw TWKException("Track does not exist!");
        }
        stream = track->Stream();
        return;
    }
    if (streamComponent) {
        if (streamIndex < 0 || streamIndex >= streamComponent->NbOfStreams()) {
            throw TWKException("Requested stream index does not exist.");
        }
        stream = streamComponent->GetAudioThreadStream(streamIndex);
        return;
    }
    // With neither a player nor a component set, nothing is thrown and the stream stays null,
    // which callers must test for.
    if (player) {
        if (streamIndex != 0) {
            throw TWKException("Requested stream index does not exist.");
        }
        stream = &player->Stream();
    }
}

void ATWKStreamObserver::Start() {
    // A stream once found is kept, so changing the player or the index afterwards has no effect.
    if (stream) {
        return;
    }
    try {
        GetStream();
    } catch (const TWKException& e) {
        Veldra::Debug::LogWarning("{0}", e.what());
        enabled = false;
    }
}

// --- splitter ---

void StreamSplitterModule::Start() {
    if (started) {
        return;
    }
    // Set before the lookup, so that a failed start is not repeated by each later
    // GetAudioThreadStream call.
    started = true;
    ATWKStreamObserver::Start();
    if (!stream) {
        enabled = false;
        return;
    }
    splitter = std::make_unique<TWKAudioThreadStreamSplitter>(*stream, TWKDataAllocationMode::Fixed);
}

ITWKAudioThreadStream* StreamSplitterModule::GetAudioThreadStream(int index) {
    if (!started) {
        Start();
    }
    return splitter ? splitter->GetAudioThreadStream(index) : nullptr;
}

// --- caches ---

StreamToCacheModule::~StreamToCacheModule() {
    ReleaseCache();
}

void StreamToCacheModule::Start() {
    if (started) {
        return;
    }
    started = true;
    ATWKStreamObserver::Start();
    if (!stream) {
        enabled = false;
        return;
    }
    recorder = std::make_unique<TWKAudioThreadStreamToCache>(*stream);
    if (allocateCacheInStart) {
        AllocateCaches(cacheDuration, useManagedData);
    }
}

void StreamToCacheModule::AllocateCaches(double duration, bool managedData) {
    // With allocateCacheInStart set, Start calls back into this method; started is true by then,
    // so the recursion ends there and this outer call goes on with its own arguments.
    if (!started) {
        Start();
    }
    if (!recorder) {
        return;
    }
    recorder->ReleaseCache();
    cacheDuration = duration;
    // The clamp keeps the cast within int: 48000 Hz for 2.5 s gives 120000 frames, a negative
    // duration gives 0, and a huge one stops at 1e9.
    cacheNumFrames = static_cast<int>(std::clamp(TWKInfo::OutputSampleRate() * duration, 0.0, 1.0e9));
    useManagedData = managedData;
    std::vector<TWKData*> caches;
    // Gives back the caches already made when a later channel fails, so a refused second channel
    // does not keep the first one's memory.
    const auto giveBack = [&caches] {
        for (TWKData* cache : caches) {
            cache->Release();
        }
    };
    for (int c = 0; c < stream->NbOfChannels(); ++c) {
        TWKData* cache = nullptr;
        if (managedData) {
            TWKDataAllocator* allocator = TWKManager::DefaultDataAllocator();
            // Asked again for each channel, because the previous channel's container may have used
            // up the largest free chunk.
            if (!allocator || allocator->LargestFreeChunkSize() < cacheNumFrames) {
                giveBack();
                throw TWKException(
                    "Chunk is too large to be allocated in managed memory, consider using unmanaged setting");
            }
            cache = TWKManager::GetDataContainer(cacheNumFrames);
        } else {
            cache = TWKOwnedData::Make(cacheNumFrames);
        }
        if (!cache) {
            giveBack();
            throw TWKException("Chunk is too large to be allocated in managed memory, consider using unmanaged setting");
        }
        caches.push_back(cache);
    }
    recorder->Loop = loopedCaching;
    recorder->SetCaches(caches); // retains each
}

void StreamToCacheModule::SetLoopedRec(bool value) {
    loopedCaching = value;
    // Without a recorder the value is only stored; AllocateCaches passes it on later.
    if (recorder) {
        recorder->Loop = value;
    }
}

void StreamToCacheModule::StartCaching(double dspTime, TWKAudioThreadStreamToCache::AtEndHandler onAtEnd) {
    if (!recorder || recorder->Caches().empty()) {
        throw TWKException("No cache is setup.");
    }
    recorder->Start(dspTime, std::move(onAtEnd));
}

void StreamToCacheModule::StopCaching() {
    if (recorder) {
        recorder->Stop();
    }
}

void StreamToCacheModule::ReleaseCache() {
    if (recorder) {
        recorder->Stop();
        recorder->ReleaseCache();
    }
}

// --- track routing ---

void StreamToTrackModule::Start() {
    ATWKStreamObserver::Start();
    if (!stream) {
        enabled = false;
        return;
    }
    if (stream->NbOfChannels() > 1) {
        enabled = false;
        throw TWKException("Only mono streams can be routed to a track. You may use TWKAudioThreadStreamSplitter to "
                           "split an interleaved stream in as many mono streams.");
    }
    // The player field serves twice: as the source in the lookup and, when set, as the owner of
    // the target track.
    TWKPlayer* target = player ? player : TWKManager::DefaultPlayer().get();
    TWKTrack* track = target ? target->GetTrack(trackNumber) : nullptr;
    if (!track) {
        enabled = false;
        throw TWKException("Track " + std::to_string(trackNumber) + " does not exist.");
    }
    router = std::make_unique<TWKAudioThreadStreamToTrack>(*track, *stream, exclusive);
    router->Start();
}

void StreamToTrackModule::Enable() {
    if (router) {
        router->Start();
    }
}

void StreamToTrackModule::Disable() {
    if (router) {
        router->Stop();
    }
}

// --- WAV writing ---

StreamToWavModule::~StreamToWavModule() {
    // A running recording is ended first, then a leftover subscription is removed so the stream
    // cannot call a destroyed object. The writer goes last because the callback uses it.
    Disable();
    if (subscribed && stream) {
        stream->RemoveAudioThreadStreamClient(this);
    }
    writer.reset();
}

void StreamToWavModule::Start() {
    ATWKStreamObserver::Start();
    if (!path.empty()) {
        absPath = TWKPathsHelper::GetAbsolutePath(path, pathType, true);
    }
}

const std::string& StreamToWavModule::SetPath(const std::string& newPath, PathRelativeType newPathType) {
    path = newPath;
    pathType = newPathType;
    absPath = TWKPathsHelper::GetAbsolutePath(path, pathType, true);
    return absPath;
}

void StreamToWavModule::StartWriting(double target, int recNumFrames) {
    if (IsWriting() || !stream) {
        return;
    }
    if (subscribed) { // a finished recording may still be listed (it left from the audio thread)
        stream->RemoveAudioThreadStreamClient(this);
        subscribed = false;
    }
    // The previous file may still be in the works after its frame limit was reached, and the new
    // one may have the same path.
    if (writer) {
        writer->WaitUntilFinished();
    }
    writtenFrames = 0;
    recFixedFrames = recNumFrames;
    targetDspTime = target;
    writer = std::make_unique<TWKAsyncWavWriter>(absPath, stream->NbOfChannels(), true);
    writer->PrepareToWrite();
    // Armed only after the counters, target time and writer are set, and subscribed last, so the
    // first callback finds the recording ready.
    waiting.store(true, std::memory_order_release);
    stream->AddAudioThreadStreamClient(this);
    subscribed = true;
}

void StreamToWavModule::EndWriting() {
    // This also cancels a recording that is armed but has not begun; its subscription stays until
    // the next StartWriting or the destructor removes it.
    waiting.store(false, std::memory_order_release);
    if (writing.exchange(false, std::memory_order_acq_rel)) {
        if (stream) {
            stream->RemoveAudioThreadStreamClient(this);
        }
        writer->StopAndFinalize();
    }
}

void StreamToWavModule::Disable() {
    if (IsWriting()) {
        EndWriting();
    }
}

bool StreamToWavModule::WaitForFile() {
    return writer && !IsWriting() && writer->WaitUntilFinished();
}

void StreamToWavModule::HandleAudioThreadStream(const float* data, int offset, bool, ITWKAudioThreadStream& source) {
    int frames = source.BufferSizePerChannel();
    const int channels = source.NbOfChannels();
    if (!IsWriting()) {
        const int skip = FramesToStartInThisBuffer(targetDspTime);
        if (skip < 0 || !waiting.load(std::memory_order_acquire)) {
            return;
        }
        waiting.store(false, std::memory_order_release);
        writing.store(true, std::memory_order_release);
        // skip counts the frames before the target time. In a stereo buffer of 1024 frames with
        // skip 100, offset moves on by 200 samples and 924 frames remain.
        offset += skip * channels;
        frames -= skip;
    }
    // The span starts at data, not at offset, because offset is passed separately as an index into
    // it.
    const std::span<const float> all(data, static_cast<std::size_t>(offset + frames * channels));
    // With a limit of 48000 and 47616 frames written, a 1024-frame buffer contributes 384 and ends
    // the recording. A buffer that lands exactly on the limit is written whole, and the next
    // callback does the ending.
    if (recFixedFrames > 0 && writtenFrames + frames > recFixedFrames) {
        writer->WriteStreamAsync(all, offset, recFixedFrames - writtenFrames);
        writtenFrames = recFixedFrames;
        writing.store(false, std::memory_order_release);
        source.RemoveAudioThreadStreamClient(this); // from inside the broadcast: allowed
        writer->StopAndFinalize();
        return;
    }
    writer->WriteStreamAsync(all, offset, frames);
    writtenFrames += frames;
}

// --- an engine source as a stream ---

SourceToStreamModule::SourceToStreamModule(IEngineAudioSource& engineSource)
    : source(&engineSource),
      proxy(TWKInfo::AudioBufferSizePerChannel(), TWKInfo::NbOfChannels(), "MicrophoneStream") {
    source->SetRenderCallback([this](float* data, int length, int) {
        // Broadcast before the fill, or the clients would receive silence.
        proxy.BroadcastStream(data, 0, false);
        if (!playThrough.load(std::memory_order_relaxed)) {
            std::fill(data, data + length, 0.0f);
        }
    });
}

SourceToStreamModule::~SourceToStreamModule() {
    // The callback captures this and uses proxy, so it must be gone before the members are
    // destroyed; the source has to outlive this module.
    source->SetRenderCallback({});
}

} // namespace Tonwerk
