#pragma once
// The saved replay of a network's growth: frames in time order, each the clock time and the running links of
// every line that was not mothballed. Layout: frames (count; per frame: time (float), lines (count,
// LineArchive each)).
//
// A frame's line records are shared, not copied, between the replay that recorded them, its archives and their
// copies: they never change once made.

#include "save/LineArchive.h"

#include <memory>
#include <optional>
#include <vector>

class FrameArchive {
public:
    static constexpr int MaxLines = 256;

    float Time() const { return time; }
    void SetTime(float value) { time = value; }
    void AddLine(LineArchive line) { lines.push_back(std::make_shared<const LineArchive>(std::move(line))); }
    void AddLine(std::shared_ptr<const LineArchive> line) { lines.push_back(std::move(line)); }
    const LineArchive& GetLine(int index) const { return *lines.at(static_cast<std::size_t>(index)); }
    const std::shared_ptr<const LineArchive>& SharedLine(int index) const {
        return lines.at(static_cast<std::size_t>(index));
    }
    int LineCount() const { return static_cast<int>(lines.size()); }

    bool ToStream(BinaryWriter& writer) const;
    static std::optional<FrameArchive> FromStream(BinaryReader& reader);

private:
    float time = 0.0f;
    std::vector<std::shared_ptr<const LineArchive>> lines; // never null
};

class MovieArchive {
public:
    // The replay keeps 128 frames; a record may hold more, within reason.
    static constexpr int MaxFrames = 4096;

    void AddFrame(FrameArchive frame) { frames.push_back(std::move(frame)); }
    const FrameArchive& GetFrame(int index) const { return frames.at(static_cast<std::size_t>(index)); }
    int FrameCount() const { return static_cast<int>(frames.size()); }

    bool ToStream(BinaryWriter& writer) const;
    // Null (and a failed reader) for a short record, a count out of bounds, a time that is no number or a
    // malformed line.
    static std::unique_ptr<MovieArchive> FromStream(BinaryReader& reader);

private:
    std::vector<FrameArchive> frames;
};
