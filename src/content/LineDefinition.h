#pragma once
// A line that a city lays down by itself (a permanent line of a user-made city, a line of a menu preview):
// its slot and its stops in line order. Fewer than two stops lay no line.
// Binary record: line index (int32), stop count (int32), that many stop records. The loop flag is not stored.

#include "content/LinkStopDefinition.h"
#include "base/JSON.h"

#include <optional>
#include <vector>

class BinaryReader;
class BinaryWriter;
class StationDefinition;

class LineDefinition {
public:
    // More stops than any line of a 128-station city can sensibly pass; bounds what a record may claim.
    static constexpr int MaxStops = 1024;

    LineDefinition() = default;

    // The line's slot in its city (its colour). The city checks it against its line count before use.
    int LineIndex() const { return lineIndex; }
    void SetLineIndex(int value) { lineIndex = value; }
    bool IsLoop() const { return isLoop; }
    const std::vector<LinkStopDefinition>& Links() const { return links; }
    void AddLink(LinkStopDefinition stop) { links.push_back(std::move(stop)); }

    bool ToStream(BinaryWriter& writer) const;
    // Nothing on a malformed record or a stop count outside 0..MaxStops.
    static std::optional<LineDefinition> FromStream(BinaryReader& reader);

    // Built-in content, unchecked: "index" when present, else `index`; "links" must be an array of stop objects.
    static LineDefinition FromJSON(int index, const JSON::Dictionary& dictionary);
    // A user-made line at position `index` of its list: nothing after a logged problem. `cityStations` are the
    // stations its stops may name (see LinkStopDefinition::FromUGC); a preview line takes its "index" when it
    // lies in 0..cityLineCount - 1.
    static std::optional<LineDefinition> FromUGC(int index, const JSON::Dictionary& dictionary,
                                                 const std::vector<StationDefinition>& cityStations, int cityLineCount,
                                                 bool inPreview);

private:
    int lineIndex = 0;
    bool isLoop = false;
    std::vector<LinkStopDefinition> links;
};
