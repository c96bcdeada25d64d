#pragma once
// The splash's clip chooser: the clips are kept in groups by the aspect they were made for (x by y), each group
// at several resolutions; the group whose aspect is nearest the camera's is taken, and within it the clip whose
// pixel count is nearest the camera's (the earlier one on a tie). Playing the chosen clip is the engine's video
// player's; this build ships no clip, so the splash finds none and goes straight to its logos.

#include "engine/Vector2.h"

#include <optional>
#include <string>
#include <vector>

class MultiResolutionVideoPlayer {
public:
    struct VideoClip {
        std::string name;
        int width = 0;
        int height = 0;
    };
    struct VideoClipAspectGroup {
        Vector2 size; // the aspect the clips were made for
        // A missing clip (a slot left empty) is none.
        std::vector<std::optional<VideoClip>> videoClips;
        float Aspect() const { return size.y != 0.0f ? size.x / size.y : 0.0f; }
    };
    // The camera the clip is drawn on: its aspect (width over height) and its size in pixels.
    struct TargetCamera {
        float aspect = 0.0f;
        int pixelWidth = 0;
        int pixelHeight = 0;
    };

    MultiResolutionVideoPlayer(TargetCamera camera, std::vector<VideoClipAspectGroup> candidates);

    // The clip chosen when the player started (FindBestMatchingVideoClip); none: the splash has no clip.
    const std::optional<VideoClip>& Clip() const { return clip; }
    bool HasClip() const { return clip.has_value(); }

    // The group of the nearest aspect, then its clip of the nearest pixel count; none (with a warning) when that
    // group has no clip or its first is missing, or when there is no group at all.
    std::optional<VideoClip> FindBestMatchingVideoClip() const;

    const std::vector<VideoClipAspectGroup>& Candidates() const { return videoCandidates; }

private:
    TargetCamera targetCamera;
    std::vector<VideoClipAspectGroup> videoCandidates;
    std::optional<VideoClip> clip;
};
