#pragma once
// A tiny keyframe animation of a node's position offset, rotation and scale, evaluated by the caller at any
// time (seconds from its start). Poses between keyframes are linear. Built once, shared by everyone who plays it.

#include "framework/TweenKeyframe.h"

#include <vector>

class Tween {
public:
    Tween() = default;

    // Appends a keyframe `time` seconds after the previous one (after 0 for the first).
    void AddKeyframe(float time, const TweenKeyframe& keyframe);
    // Time of the last keyframe; 0 without keyframes.
    float Duration() const { return keyframeTimes.empty() ? 0.0f : keyframeTimes.back(); }
    std::size_t KeyframeCount() const { return keyframes.size(); }

    // The pose at `time`: the first keyframe up to its time, the last one after its time. Without keyframes:
    // no offset, no rotation, scale 1.
    TweenKeyframe Sample(float time) const;

    // Poses `node` for the time (position = basePosition + offset, rotation) and returns the scale, which the
    // caller applies. Without keyframes the node is left alone and the scale is 1. Any node type with
    // SetPosition(Vector2) and SetRotation(float) serves.
    template <typename Node> float TweenFNode(float time, Node& node, Vector2 basePosition) const {
        if (keyframes.empty()) {
            return 1.0f;
        }
        TweenKeyframe pose = Sample(time);
        node.SetPosition(basePosition + pose.position);
        node.SetRotation(pose.rotation);
        return pose.scale;
    }

private:
    std::vector<TweenKeyframe> keyframes;
    std::vector<float> keyframeTimes; // absolute, non-decreasing, index-aligned with keyframes
};
