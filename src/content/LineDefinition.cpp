/*
 * Converts a line's slot and ordered stops to a binary record and back, and reads them from JSON
 * in two ways. The built-in reader throws ContentError at malformed links, while the user-made
 * reader logs the problem and returns nothing. Every reader passes each stop to the matching
 * LinkStopDefinition function and gives up the whole line when one stop fails. The loop flag is
 * set by FromUGC alone.
 */
#include "content/LineDefinition.h"

#include "base/Debug.h"
#include "content/ContentError.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

// FromStream reads in this same order. The count precedes the stops because nothing else marks
// where the list ends.
bool LineDefinition::ToStream(BinaryWriter& writer) const {
    writer.WriteInt32(lineIndex);
    writer.WriteInt32(static_cast<std::int32_t>(links.size()));
    for (const auto& stop : links) {
        stop.ToStream(writer);
    }
    return true;
}

std::optional<LineDefinition> LineDefinition::FromStream(BinaryReader& reader) {
    LineDefinition definition;
    definition.lineIndex = reader.ReadInt32();
    // The reader gets both the stop limit and the smallest size of a stop record, 1 + 16 = 17
    // bytes, to judge the count by.
    int count = reader.ReadCount(MaxStops, LinkStopDefinition::MinRecordBytes);
    // Must come before the count is used, so that a rejected count neither reserves memory nor
    // drives the loop.
    if (reader.Failed()) {
        return std::nullopt;
    }
    definition.links.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto stop = LinkStopDefinition::FromStream(reader);
        if (!stop) {
            return std::nullopt;
        }
        definition.links.push_back(std::move(*stop));
    }
    return definition;
}

LineDefinition LineDefinition::FromJSON(int index, const JSON::Dictionary& dictionary) {
    LineDefinition definition;
    // An explicit "index" wins over the list position: the entry at position 2 with "index" 5 gets
    // slot 5.
    definition.lineIndex = dictionary.ContainsKey("index") ? dictionary.GetInt("index", 0) : index;
    auto links = dictionary.GetArray("links");
    if (!links) {
        throw ContentError("LineDefinition: A line has no \"links\" array.");
    }
    if (links->Count() > MaxStops) {
        throw ContentError("LineDefinition: A line has too many links.");
    }
    for (int i = 0; i < links->Count(); ++i) {
        auto stop = links->GetDictionary(i);
        if (!stop) {
            throw ContentError("LineDefinition: A link is not an object.");
        }
        definition.links.push_back(LinkStopDefinition::FromJSON(*stop));
    }
    return definition;
}

std::optional<LineDefinition> LineDefinition::FromUGC(int index, const JSON::Dictionary& dictionary,
                                                      const std::vector<StationDefinition>& cityStations,
                                                      int cityLineCount, bool inPreview) {
    using Veldra::Debug;
    LineDefinition definition;
    definition.lineIndex = index;
    if (inPreview) {
        // A missing "index" reads as -1 and fails the range test, which leaves the list position
        // in place. At position 1 in a city with 4 lines, a given 3 selects slot 3, while 4 keeps
        // slot 1.
        int given = dictionary.GetInt("index", -1);
        if (given >= 0 && given < cityLineCount) {
            definition.lineIndex = given;
        }
    }
    definition.isLoop = dictionary.GetBool("loop");
    // Taken after the preview choice, so the log messages name the slot that the line will use.
    int line = definition.lineIndex;
    auto links = dictionary.GetArray("links");
    if (!links) {
        if (inPreview) {
            Debug::Log("LineDefinition.FromUGC: Failed to parse preview line \"links\" array for preview line {0}.",
                       line);
        } else {
            Debug::Log("LineDefinition.FromUGC: Failed to parse permanent line \"links\" array for permanent line "
                       "{0}.",
                       line);
        }
        return std::nullopt;
    }
    int count = links->Count();
    if (count > MaxStops) {
        Debug::Log("LineDefinition.FromUGC: Line {0} has more than {1} links.", line, MaxStops);
        return std::nullopt;
    }
    for (int k = 0; k < count; ++k) {
        auto stop = links->GetDictionary(k);
        if (!stop) {
            Debug::Log(inPreview ? "LineDefinition.FromUGC: Failed to load link dictionary {0} on preview line {1}."
                                 : "LineDefinition.FromUGC: Failed to load link dictionary {0} on permanent line {1}.",
                       k, line);
            return std::nullopt;
        }
        // The ends of a line need fewer stop entries than the middle. With 4 links, k = 0 and k =
        // 3 are ends; a single link is both ends at once.
        auto read = LinkStopDefinition::FromUGC(*stop, cityStations, k == 0 || k == count - 1);
        if (!read) {
            Debug::Log(inPreview ? "LineDefinition.FromUGC: Failed to parse link {0} on preview line {1}."
                                 : "LineDefinition.FromUGC: Failed to parse link {0} on permanent line {1}.",
                       k, line);
            return std::nullopt;
        }
        definition.links.push_back(std::move(*read));
    }
    // A loop without links has no ends to compare.
    if (!inPreview && definition.isLoop && !definition.links.empty() &&
        definition.links.front().Tag() != definition.links.back().Tag()) {
        // Only a warning: the line is still returned, with its loop flag set.
        Debug::Log("LineDefinition.FromUGC: Line {0} loops, but the first and last link don't connect to the same "
                   "station. Make sure the first and last link have the same \"station\" value, or you may see "
                   "trains teleport across ends of the line.",
                   line);
    }
    return definition;
}
