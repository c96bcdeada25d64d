#pragma once
// The saved record of one line: in a saved game with its links and trains, in a replay frame with its running
// links only. Layout: index, looping link id, looping stop index (int32 each; -1 and -1 for no loop), links
// (count, LinkArchive each, in line order), trains (count, TrainArchive each).

#include "save/LinkArchive.h"
#include "save/TrainArchive.h"

#include <optional>
#include <vector>

class LineArchive {
public:
    static constexpr int MaxLinks = 4096;
    static constexpr int MaxTrains = 256;
    // Colour slots a line index may name (-1: not numbered).
    static constexpr int MaxLineIndex = 255;

    int Index() const { return index; }
    void SetIndex(int value) { index = value; }
    int LoopingLinkId() const { return loopingLinkId; }
    void SetLoopingLinkId(int value) { loopingLinkId = value; }
    int LoopingLinkStopIndex() const { return loopingLinkStopIndex; }
    void SetLoopingLinkStopIndex(int value) { loopingLinkStopIndex = value; }

    void AddLink(const LinkArchive& link) { links.push_back(link); }
    const LinkArchive& GetLink(int i) const { return links.at(static_cast<std::size_t>(i)); }
    int LinkCount() const { return static_cast<int>(links.size()); }
    void AddTrain(TrainArchive train) { trains.push_back(std::move(train)); }
    const TrainArchive& GetTrain(int i) const { return trains.at(static_cast<std::size_t>(i)); }
    int TrainCount() const { return static_cast<int>(trains.size()); }

    bool ToStream(BinaryWriter& writer) const;
    // Nothing (and a failed reader) for a short record, an index outside -1..255, a loop stop index other than
    // -1, 0 or 1, a looping link id outside -1..2^30, a count out of bounds or a malformed link or train.
    // Ids are not checked against each other here: the restoring city and line do that.
    static std::optional<LineArchive> FromStream(BinaryReader& reader);

    // Index, loop fields and links by id (in any order); trains are not compared (the replay skips a frame
    // equal to the one before it).
    bool operator==(const LineArchive& other) const;

private:
    int index = 0;
    int loopingLinkId = -1;
    int loopingLinkStopIndex = -1;
    std::vector<LinkArchive> links;
    std::vector<TrainArchive> trains;
};
