/*
 * Picks one video clip for a camera out of clips grouped by aspect ratio. The constructor stores
 * the camera and the groups and searches them once; Clip and HasClip then read that stored result,
 * so a different camera size needs a new object. Aspect is settled before pixel count, so a clip
 * of a closer size in another group is not considered.
 */
#include "app/MultiResolutionVideoPlayer.h"

#include "base/Debug.h"

#include <cmath>
#include <cstdint>
#include <utility>

MultiResolutionVideoPlayer::MultiResolutionVideoPlayer(TargetCamera camera,
                                                       std::vector<VideoClipAspectGroup> candidates)
    : targetCamera(camera), videoCandidates(std::move(candidates)) {
    clip = FindBestMatchingVideoClip();
}

std::optional<MultiResolutionVideoPlayer::VideoClip> MultiResolutionVideoPlayer::FindBestMatchingVideoClip() const {
    if (videoCandidates.empty()) {
        return std::nullopt;
    }
    const VideoClipAspectGroup* group = &videoCandidates.front();
    float nearest = std::fabs(group->Aspect() - targetCamera.aspect);
    for (const VideoClipAspectGroup& candidate : videoCandidates) {
        const float distance = std::fabs(candidate.Aspect() - targetCamera.aspect);
        if (distance < nearest) {
            nearest = distance;
            group = &candidate;
        }
    }
    Veldra::Debug::Log("Selected aspect ratio {0}x{1}", group->size.x, group->size.y);
    // Only the first slot is tested: a group whose first clip is missing gives none even if later
    // slots are filled. Past this check at least one clip exists, so best cannot stay null below.
    if (group->videoClips.empty() || !group->videoClips.front()) {
        Veldra::Debug::LogWarning("No video clips in aspect group {0}x{1}", group->size.x, group->size.y);
        return std::nullopt;
    }
    if (group->videoClips.size() == 1) {
        return group->videoClips.front();
    }
    // Pixel counts are compared in 64 bits, so large sizes do not overflow. For a 1920x1080 camera
    // (2073600), 1280x720 is 1152000 away and 2560x1440 is 1612800 away, so the smaller clip wins.
    const std::int64_t pixels =
        static_cast<std::int64_t>(targetCamera.pixelWidth) * static_cast<std::int64_t>(targetCamera.pixelHeight);
    const VideoClip* best = nullptr;
    std::int64_t bestDistance = 0;
    for (const std::optional<VideoClip>& candidate : group->videoClips) {
        if (!candidate) {
            continue;
        }
        const std::int64_t count =
            static_cast<std::int64_t>(candidate->width) * static_cast<std::int64_t>(candidate->height);
        const std::int64_t distance = count > pixels ? count - pixels : pixels - count;
        if (best == nullptr || distance < bestDistance) {
            best = &*candidate;
            bestDistance = distance;
        }
    }
    Veldra::Debug::Log("Selected resolution {0}x{1}", best->width, best->height);
    return *best;
}
