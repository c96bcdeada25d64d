#pragma once
// The drawn outlines of the station shapes that are not simple polygons, in units of the station's size,
// centred on the origin, y up, clockwise.

#include "engine/Vector2.h"

#include <array>

namespace StationOutlines {

// A lens pointed at the upper-right and lower-left corners.
inline constexpr std::array<Vector2, 32> Egg = {{
    {0.277988f, 0.538848f},   {0.388516f, 0.528262f},   {0.5f, 0.5f},
    {0.528262f, 0.388516f},   {0.538848f, 0.277988f},   {0.532969f, 0.169629f},
    {0.511797f, 0.064609f},   {0.476524f, -0.035879f},  {0.428359f, -0.130605f},
    {0.368496f, -0.218438f},  {0.298125f, -0.298125f},  {0.218438f, -0.368496f},
    {0.130606f, -0.428359f},  {0.035879f, -0.476523f},  {-0.064609f, -0.511797f},
    {-0.169629f, -0.532969f}, {-0.278008f, -0.538848f}, {-0.388516f, -0.528262f},
    {-0.5f, -0.5f},           {-0.528262f, -0.388516f}, {-0.538867f, -0.277988f},
    {-0.532969f, -0.169629f}, {-0.511797f, -0.064609f}, {-0.476523f, 0.035879f},
    {-0.428379f, 0.130605f},  {-0.368496f, 0.218438f},  {-0.298125f, 0.298125f},
    {-0.218437f, 0.368496f},  {-0.130625f, 0.428359f},  {-0.035879f, 0.476523f},
    {0.064609f, 0.511797f},   {0.169629f, 0.532969f},
}};

// The station's five-pointed star.
inline constexpr std::array<Vector2, 10> Star = {{
    {-0.204582f, 0.296432f},
    {0.006005f, 0.762774f},
    {0.222491f, 0.291755f},
    {0.738679f, 0.234578f},
    {0.364104f, -0.091878f},
    {0.46034f, -0.632587f},
    {0.008449f, -0.357198f},
    {-0.448329f, -0.631366f},
    {-0.346701f, -0.095543f},
    {-0.719547f, 0.232851f},
}};

// The passenger's star, in units of 1.075 x its size (raised by 0.0375 x its size when drawn).
inline constexpr std::array<Vector2, 10> PeepStar = {{
    {0.0f, 0.52f},
    {0.16f, 0.17f},
    {0.54f, 0.127f},
    {0.265f, -0.12f},
    {0.325f, -0.52f},
    {0.0f, -0.32f},
    {-0.325f, -0.52f},
    {-0.265f, -0.12f},
    {-0.54f, 0.127f},
    {-0.16f, 0.17f},
}};

// A point at the top over a round bottom.
inline constexpr std::array<Vector2, 18> Wedge = {{
    {-0.56554f, -0.034196f},
    {0.0f, 0.627326f},
    {0.580848f, -0.03506f},
    {0.542502f, -0.140825f},
    {0.490697f, -0.232469f},
    {0.427364f, -0.309994f},
    {0.354438f, -0.373403f},
    {0.273849f, -0.4227f},
    {0.187532f, -0.457885f},
    {0.097419f, -0.478962f},
    {0.005442f, -0.485933f},
    {-0.086466f, -0.4788f},
    {-0.176372f, -0.457567f},
    {-0.262344f, -0.422236f},
    {-0.342448f, -0.372809f},
    {-0.414753f, -0.309289f},
    {-0.477325f, -0.231679f},
    {-0.528231f, -0.13998f},
}};

} // namespace StationOutlines
