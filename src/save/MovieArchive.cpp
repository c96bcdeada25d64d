/*
 * Writes and reads a replay as a count of frames, each a time and a count of line records. Movie,
 * frame and line all read from one reader, so a failure deep inside a line empties each result
 * above it and the whole replay is refused.
 */
#include "save/MovieArchive.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

#include <cmath>

bool FrameArchive::ToStream(BinaryWriter& writer) const {
    writer.WriteSingle(time);
    writer.WriteInt32(static_cast<std::int32_t>(lines.size()));
    for (const auto& line : lines) {
        line->ToStream(writer);
    }
    return true;
}

std::optional<FrameArchive> FrameArchive::FromStream(BinaryReader& reader) {
    FrameArchive frame;
    frame.time = reader.ReadSingle();
    if (reader.Ok() && !std::isfinite(frame.time)) {
        reader.Fail();
        return std::nullopt;
    }
    // 20 bytes is the shortest LineArchive: five int32 (index, two loop fields, link count, train
    // count) with both lists empty.
    int count = reader.ReadCount(MaxLines, 20);
    frame.lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count && reader.Ok(); ++i) {
        if (std::optional<LineArchive> line = LineArchive::FromStream(reader)) {
            frame.lines.push_back(std::make_shared<const LineArchive>(std::move(*line)));
        }
    }
    if (!reader.Ok()) {
        return std::nullopt;
    }
    return frame;
}

bool MovieArchive::ToStream(BinaryWriter& writer) const {
    writer.WriteInt32(static_cast<std::int32_t>(frames.size()));
    for (const FrameArchive& frame : frames) {
        frame.ToStream(writer);
    }
    return true;
}

std::unique_ptr<MovieArchive> MovieArchive::FromStream(BinaryReader& reader) {
    auto movie = std::make_unique<MovieArchive>();
    // A frame without lines takes 8 bytes, its float time and int32 line count; a field added to
    // the frame layout raises this minimum.
    int count = reader.ReadCount(MaxFrames, 8);
    movie->frames.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count && reader.Ok(); ++i) {
        if (std::optional<FrameArchive> frame = FrameArchive::FromStream(reader)) {
            movie->frames.push_back(std::move(*frame));
        }
    }
    if (!reader.Ok()) {
        return nullptr;
    }
    return movie;
}
