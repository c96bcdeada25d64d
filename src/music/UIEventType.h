/*
 * Defines two independent sets of bit flags, one for what happened on a widget and one for the
 * kind of sound a widget carries, so that a filter can hold several values in one integer. Each
 * enum is passed to QUELMIR_FLAGS and then gets an EnumInfo specialization, whose table pairs its
 * enumerators with their names as text. The same number means different things in the two sets: 4
 * is MouseDown in one and Clock in the other. A new flag therefore needs both an unused bit in its
 * enum and a row in the matching table.
 */
#pragma once
// What a widget reports to the sound (UIEventType) and the sound profile every widget carries (UIAudioProfile):
// flags, so that one filter selects several kinds.

#include "engine/EnumTable.h"

#include <cstdint>

// After None, each value is a single bit, so a combination stays unambiguous: MouseOver with Click
// is 1 + 16 = 17, and 17 & 16 still finds Click. Bits 16 to 30 are free below the sign bit.
enum class UIEventType : std::int32_t {
    None = 0,
    MouseOver = 1,
    MouseOut = 2,
    MouseDown = 4,
    MouseUp = 8,
    Click = 16,
    CheckboxChecked = 32,
    CheckboxUnchecked = 64,
    LockPinned = 128,
    LockUnpinned = 256,
    Transition = 512,
    ScreenTransitionIn = 1024,
    ScreenTransitionOut = 2048,
    AssetPanelUp = 4096,
    AssetPanelDown = 8192,
    AssetPulse = 16384,
    CitySelected = 32768,
};

QUELMIR_FLAGS(UIEventType)

template <> struct EnumInfo<UIEventType> {
    static constexpr bool isFlags = true;
    // The compiler does not notice an enumerator without a row, so the table has to be extended by
    // hand.
    static constexpr EnumEntry<UIEventType> entries[] = {
        {UIEventType::None, "None"},
        {UIEventType::MouseOver, "MouseOver"},
        {UIEventType::MouseOut, "MouseOut"},
        {UIEventType::MouseDown, "MouseDown"},
        {UIEventType::MouseUp, "MouseUp"},
        {UIEventType::Click, "Click"},
        {UIEventType::CheckboxChecked, "CheckboxChecked"},
        {UIEventType::CheckboxUnchecked, "CheckboxUnchecked"},
        {UIEventType::LockPinned, "LockPinned"},
        {UIEventType::LockUnpinned, "LockUnpinned"},
        {UIEventType::Transition, "Transition"},
        {UIEventType::ScreenTransitionIn, "ScreenTransitionIn"},
        {UIEventType::ScreenTransitionOut, "ScreenTransitionOut"},
        {UIEventType::AssetPanelUp, "AssetPanelUp"},
        {UIEventType::AssetPanelDown, "AssetPanelDown"},
        {UIEventType::AssetPulse, "AssetPulse"},
        {UIEventType::CitySelected, "CitySelected"},
    };
};

// Bits 0 to 23 are taken, so the next free value is 16777216. Statistic and Statistics differ by
// one letter but are separate bits.
enum class UIAudioProfile : std::int32_t {
    None = 0,
    Generic = 1,
    Back = 2,
    Clock = 4,
    Pause = 8,
    Play = 16,
    FastForward = 32,
    Asset = 64,
    Line = 128,
    MothballLine = 256,
    AssetHandle = 512,
    Picture = 1024,
    NewAsset = 2048,
    Checkbox = 4096,
    ArrowLeft = 8192,
    ArrowRight = 16384,
    Button = 32768,
    Lock = 65536,
    StartGame = 131072,
    Statistic = 262144,
    StatisticsGraph = 524288,
    MovieControl = 1048576,
    Save = 2097152,
    Statistics = 4194304,
    Movie = 8388608,
};

QUELMIR_FLAGS(UIAudioProfile)

template <> struct EnumInfo<UIAudioProfile> {
    static constexpr bool isFlags = true;
    static constexpr EnumEntry<UIAudioProfile> entries[] = {
        {UIAudioProfile::None, "None"},
        {UIAudioProfile::Generic, "Generic"},
        {UIAudioProfile::Back, "Back"},
        {UIAudioProfile::Clock, "Clock"},
        {UIAudioProfile::Pause, "Pause"},
        {UIAudioProfile::Play, "Play"},
        {UIAudioProfile::FastForward, "FastForward"},
        {UIAudioProfile::Asset, "Asset"},
        {UIAudioProfile::Line, "Line"},
        {UIAudioProfile::MothballLine, "MothballLine"},
        {UIAudioProfile::AssetHandle, "AssetHandle"},
        {UIAudioProfile::Picture, "Picture"},
        {UIAudioProfile::NewAsset, "NewAsset"},
        {UIAudioProfile::Checkbox, "Checkbox"},
        {UIAudioProfile::ArrowLeft, "ArrowLeft"},
        {UIAudioProfile::ArrowRight, "ArrowRight"},
        {UIAudioProfile::Button, "Button"},
        {UIAudioProfile::Lock, "Lock"},
        {UIAudioProfile::StartGame, "StartGame"},
        {UIAudioProfile::Statistic, "Statistic"},
        {UIAudioProfile::StatisticsGraph, "StatisticsGraph"},
        {UIAudioProfile::MovieControl, "MovieControl"},
        {UIAudioProfile::Save, "Save"},
        {UIAudioProfile::Statistics, "Statistics"},
        {UIAudioProfile::Movie, "Movie"},
    };
};
