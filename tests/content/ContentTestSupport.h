#pragma once
// Small helpers for the content reader tests.

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/JSON.h"

#include <gtest/gtest.h>
#include <string_view>

// The object of a JSON text; fails the test when the text is no object.
inline JSON::Dictionary Dict(std::string_view text) {
    auto dictionary = JSON::ToDictionary(JSON::LoadFromString(text));
    EXPECT_TRUE(dictionary.has_value()) << text;
    return dictionary.value_or(JSON::Dictionary());
}

// Writes a record, reads it back and checks the reader used every byte.
template <typename T, typename Read> auto RoundTrip(const T& record, Read read) {
    BinaryWriter writer;
    EXPECT_TRUE(record.ToStream(writer));
    BinaryReader reader(writer.Bytes());
    auto back = read(reader);
    EXPECT_TRUE(reader.Ok());
    EXPECT_TRUE(reader.AtEnd());
    return back;
}

// Every proper prefix of a record's bytes reads as no record.
template <typename Read> void ExpectEveryTruncationFails(const std::vector<std::uint8_t>& bytes, Read read) {
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        BinaryReader reader(bytes.data(), length);
        EXPECT_FALSE(read(reader)) << "prefix of " << length << " bytes";
    }
}
