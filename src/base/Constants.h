/*
 * Gathers the numbers that layout, simulation and animation share into one struct used through its
 * static members. The constexpr members are fixed at compile time and may size arrays; the inline
 * static ones are objects shared by the whole program. Where a value depends on the edition,
 * either a function takes the mobile flag or a DeviceVariable holds both values. Related numbers
 * are written out instead of computed from one another, so a change to one has to be carried to
 * its partners by hand.
 */
#pragma once
// The game's shared tuning values. Lengths in world points of the city's 2048 x 1536 space; simulation times in
// clock seconds, animation times in real seconds; alphas 0..255. Pairs are DeviceVariables (desktop / mobile).
// Only CIRCLE_RESOLUTION is ever written at run time (when the resolution is configured).

#include "base/BuildFlags.h"
#include "base/DeviceVariable.h"
#include "engine/Color.h"
#include "engine/Easing.h"

#include <array>
#include <cstdint>

struct Constants {
    // Time and resolution.
    static constexpr float DAY_LENGTH = 20.0f;
    // DAY_LENGTH / 24, that is 20 / 24 = 0.8333. It does not follow DAY_LENGTH by itself, so
    // change both together or 24 hours no longer add up to a day.
    static constexpr float HOUR_LENGTH = 0.8333333f;
    static constexpr int DEFAULT_CIRCLE_RESOLUTION = 32;
    // Points per full circle of every generated circle, arc and corner curve.
    inline static int CIRCLE_RESOLUTION = 32;
    static constexpr int SPLINE_RESOLUTION = 9;

    // Touch and tap tolerances.
    static constexpr float FOCUS_TOUCH_BUFFER = 20.0f;
    static constexpr float PHONE_TOUCH_BUFFER = 10.0f;
    static constexpr float ASSET_PLACEMENT_TOUCH_BUFFER = 30.0f;
    // Larger than the drawn STATION_SIZE of 36, as PEEP_TOUCH_SIZE (30) is twice PEEP_SIZE (15).
    // When a drawn size grows, check that its touch size still covers it.
    static constexpr float STATION_TOUCH_SIZE = 50.0f;
    static constexpr float STATION_CLICK_BUFFER = 0.0f;
    static constexpr float STATION_TOUCH_BUFFER = 10.0f;
    static constexpr float PEEP_TOUCH_SIZE = 30.0f;
    static constexpr float PEEP_TOUCH_BUFFER = 0.0f;
    static constexpr float TERMINATOR_CLICK_BUFFER = 20.0f;
    static constexpr float TERMINATOR_TOUCH_BUFFER = 30.0f;
    static constexpr float ROUTE_CLICK_BUFFER = 10.0f;
    static constexpr float ROUTE_TOUCH_BUFFER = 25.0f;
    static constexpr float RAILCAR_CLICK_BUFFER = 10.0f;
    static constexpr float RAILCAR_TOUCH_BUFFER = 10.0f;
    static constexpr float RAILCAR_TOUCH_SIZE_EXPANSION = 20.0f;
    // A variable, unlike the buffers above, so it cannot stand in a constant expression.
    inline static float DOUBLE_TAP_DELAY = 0.35f;
    inline static float TAP_DISTANCE_THRESHOLD = 20.0f;

    // Sizes of drawn things.
    static constexpr float TOTAL_WIDTH = 2048.0f;
    static constexpr float TOTAL_HEIGHT = 1536.0f;
    static constexpr float ERROR_SIZE = 37.0f;
    static constexpr float ERROR_WIDTH = 14.0f;
    static constexpr float STATION_SIZE = 36.0f;
    static constexpr float STATION_HIGHLIGHT_SIZE = 7.0f;
    static constexpr float STATION_SCALE_PER_UPGRADE = 0.35f;
    static constexpr float INTERCHANGE_SCALE = 0.5f;
    static constexpr float INTERCHANGE_HOVER_SCALE = 0.65f;
    static constexpr float STATION_LINE_WIDTH = 0.3f;
    static constexpr float PEEP_SIZE = 15.0f;
    static constexpr float ROUTE_WIDTH = 12.0f;
    static constexpr float ROUTE_CORNER_RADIUS = 24.0f;
    static constexpr float TERMINATOR_LENGTH = 54.0f;
    static constexpr float TERMINATOR_WIDTH = 39.15f;
    static constexpr float DEFAULT_RAILCAR_WIDTH = 26.0f;
    // 1.25 times DEFAULT_RAILCAR_WIDTH (26 * 1.25 = 32.5).
    static constexpr float RAILCAR_SPACING = 32.5f;
    static constexpr float DEFAULT_OBSTACLE_CORNER_RADIUS = 24.0f;
    // A length in world points. STATION_EXPIRY_TIME is also 45 but counts seconds, and the two
    // need not stay equal.
    static constexpr float EXPIRY_TIMER_SIZE = 45.0f;
    static constexpr float STATION_PREVIEW_SIZE = 0.3f;

    // Passengers drawn at stations and in carriages.
    static constexpr float PEEP_STATION_SEPARATION_X = 18.0f;
    static constexpr float PEEP_STATION_SEPARATION_Y = 20.0f;
    static constexpr float PEEP_STATION_OFFSET_X = 32.0f;
    static constexpr float PEEP_STATION_OFFSET_Y = 10.0f;
    // Six columns and at most 18 passengers make three full rows. At the separations above, the
    // first and last columns lie 5 * 18 = 90 points apart and the first and last rows 2 * 20 = 40.
    // A passenger of 15 points leaves a gap of 3 to its neighbour in a row.
    static constexpr int PEEP_STATION_COLUMNS = 6;
    static constexpr int PEEP_STATION_MAX_COUNT = 18;
    static constexpr int PEEP_STATION_FAQ_MAX_COUNT = 2;
    // A passenger of PEEP_SIZE 15 shrinks to 11.25 at this scale, which still fits the 13-point
    // separations below. Two columns then span 13 + 11.25 = 24.25 points, just inside
    // DEFAULT_RAILCAR_WIDTH of 26, so a larger scale or separation soon outgrows the carriage.
    static constexpr float PEEP_RAILCAR_SCALE = 0.75f;
    static constexpr int PEEP_RAILCAR_COLUMNS = 2;
    static constexpr float PEEP_RAILCAR_SEPARATION_X = 13.0f;
    static constexpr float PEEP_RAILCAR_SEPARATION_Y = 13.0f;

    // Lines, links and trains.
    static constexpr int MAX_LINKS_PER_DIRECTION = 3;
    static constexpr float MIN_LINK_LENGTH = 30.0f;
    static constexpr float MIN_LINK_LENGTH_FOR_ERROR = 75.0f;
    static constexpr float MIN_TUNNEL_LENGTH = 40.0f;
    static constexpr float LINK_INTERSECTION_TOLERANCE = 0.00001f;
    static constexpr float MIN_CORNER_SEPARATION = 3.0f;
    static constexpr float MinReservationWaitTime = 1.25f;
    // A factor of 1 leaves a speed unchanged; LINE_CROSSING_SPEED_SCALE below brings it down to 40
    // percent.
    static constexpr float TUNNEL_SPEED_SCALE = 1.0f;
    static constexpr float LINE_CROSSING_SPEED_SCALE = 0.4f;
    static constexpr float DEPARTURE_DELAY = 0.8f;
    static constexpr int DEFAULT_MAX_LINE_COUNT = 7;
    static constexpr int MAX_LOCOMOTIVES_PER_ROUTE = 4;
    // Passes on this edition's flag, which gives 6 while IsMobile is true. It is not constexpr;
    // where a compile-time value is needed, call the function below with the flag.
    static int MAX_LOCOMOTIVES_PER_ROUTE_SANDBOX() { return MaxLocomotivesPerRouteSandbox(BuildFlags::IsMobile); }
    // Takes the flag as a parameter, so that the values of both editions can be computed in any
    // build.
    static constexpr int MaxLocomotivesPerRouteSandbox(bool isMobile) { return isMobile ? 6 : 8; }
    static constexpr int NUM_CARRIAGES_PER_UPGRADE = 1;
    static constexpr int MAX_CARRIAGES_PER_ROUTE = 64;
    inline static int DEFAULT_RAILCAR_CAPACITY = 6;
    inline static float RAILCAR_SPEED_BOOST = 0.3f;
    // On top of DEFAULT_RAILCAR_CAPACITY one boost makes 6 + 2 = 8, which fills four rows of
    // PEEP_RAILCAR_COLUMNS instead of three.
    inline static int RAILCAR_CAPACITY_BOOST = 2;
    inline static float UI_MIN_LINK_ERROR_SEPARATION = 25.0f;

    // Stations.
    static constexpr int MAX_STATION_UPGRADES = 2;
    static constexpr int DEFAULT_STATION_CAPACITY = 6;
    static constexpr int DEFAULT_INTERCHANGE_CAPACITY = 18;
    // With MAX_STATION_UPGRADES applied, a default station comes to 6 + 2 * 6 = 18, the same as
    // DEFAULT_INTERCHANGE_CAPACITY and PEEP_STATION_MAX_COUNT. Raising a capacity past 18 goes
    // beyond the number of passengers allowed for in the drawing constants.
    static constexpr int EXTRA_STATION_CAPACITY_PER_UPGRADE = 6;
    static constexpr float LOAD_TIME_SCALE_PER_UPGRADE = 0.5f;
    // In clock seconds: 45 / DAY_LENGTH is two and a quarter days.
    static constexpr float STATION_EXPIRY_TIME = 45.0f;
    static constexpr float STATION_EXPIRY_GRACE_TIME = 2.0f;
    static constexpr float STATION_WEEK_START_EXPIRY_GRACE_TIME = 5.0f;
    static constexpr float STATION_PREVIEW = 1.333f;
    static constexpr float STATION_PREVIEW_EXTREME = 20.0f;
    static constexpr float STATION_MARGIN = 65.0f;
    static constexpr float STATION_GRID = 50.0f;
    static constexpr float UNCONNECTED_STATION_WARNING_TIMER = 8.0f;
    inline static int STATION_CAPACITY_BOOST = 3;
    // On the 0..255 scale, so 100 is about 39 percent opaque.
    inline static int STATION_DELETE_ALPHA = 100;
    // Three times STATION_SIZE (3 * 36).
    inline static float SANDBOX_STATION_PROXIMITY_DISTANCE = 108.0f;

    // City planning, spawning and overcrowding.
    static constexpr float MIN_CENTRAL_STATION_SEPARATION = 180.0f;
    static constexpr float MIN_SUBURBAN_STATION_SEPARATION = 100.0f;
    static constexpr int MIN_SUBURBS = 2;
    static constexpr int MAX_SUBURBS = 4;
    static constexpr float SUBURB_DMZ = 150.0f;
    inline static float SPECIAL_STATION_REPLACEMENT_CHANCE = 0.5f;
    inline static float PEEP_SPAWN_SCALE = 1.0f;
    inline static float PEEP_SPAWN_TENSION_SCALE = 0.08f;
    inline static float STATION_SPAWN_TENSION_SCALE = 0.1f;
    inline static float DMZ_TENSION_SCALE = 0.25f;
    inline static float StationMinCentrality = 9.0f;
    inline static float StationMaxCentrality = 27.0f;
    // Min and Max in these two names belong to the centrality, not to the scale: the scale for the
    // minimum, 1.1, is the larger one and the scale for the maximum, 0.5, the smaller. Keep them
    // in this order.
    inline static float StationMinCentralityScale = 1.1f;
    inline static float StationMaxCentralityScale = 0.5f;
    static float SandboxBoostedPeepSpawnMultiplier() {
        return SandboxBoostedPeepSpawnMultiplierFor(BuildFlags::IsMobile);
    }
    static constexpr float SandboxBoostedPeepSpawnMultiplierFor(bool isMobile) { return isMobile ? 1.5f : 3.0f; }
    inline static float CAPACITY_PER_STATION_BREACH = 0.19f;

    // Station service and waiting passengers.
    inline static float PeepFirstPickupServiceDelta = 0.075f;
    inline static float PeepSubsequentPickupServiceDelta = 0.0f;
    // One abandonment outweighs four first pickups (4 * 0.075 = 0.3). Later pickups, with a delta
    // of 0, leave the service as it is.
    inline static float PeepAbandonStationServiceDelta = -0.3f;
    inline static float MinService = 0.3f;
    inline static float MaxService = 5.0f;
    inline static float MaxServiceSandbox = 2.5f;
    inline static float MinPeepWaitTime = 30.0f;
    inline static float MaxPeepWaitTime = 40.0f;

    // Zen mode and scoring.
    inline static int ZEN_STATION_OVERFLOW = 2;
    inline static int ZEN_NUM_DAYS_INCLUDE_IN_ROLLING_AVERAGE = 7;
    // Must stay ascending and have exactly as many values as the array size says: one too many
    // does not compile, but one too few is filled up with 0. ZenMilestone continues from the last
    // entry, so a trailing 0 would make every later milestone far too small. The last step here,
    // 135 to 150, is 15, which is where the formula's steps take over.
    inline static const std::array<int, 21> ZEN_MILESTONES = {5,  10, 15, 20, 24, 28, 33,  36,  39,  43, 47,
                                                              52, 56, 60, 65, 75, 90, 105, 120, 135, 150};
    inline static float ACHIEVEMENT_MODE_TIP_DURATION = 6.0f;
    // The score of zen milestone `milestoneIndex` (0 or more); past the table the steps grow by one each time
    // (15, 16, 17, ...). Saturates at INT32_MAX instead of overflowing.
    static int ZenMilestone(int milestoneIndex);

    // Route search.
    inline static float PATH_STATION_LOADING_COST = 3.5f;
    inline static float PATH_ROUTE_CHANGE_COST = 5.0f;

    // Draw order of the city's layers, back to front.
    static constexpr int BACKGROUND_Z = 0;
    static constexpr int OBSTACLE_Z = 1;
    static constexpr int LINE_Z = 2;
    static constexpr int TERMINATOR_Z = 3;
    static constexpr int TRAIN_Z = 4;
    static constexpr int SUPERLINE_Z = 5;
    static constexpr int DANGLING_LINE_Z = 6;
    static constexpr int LINE_ERROR_Z = 7;
    static constexpr int TIMER_Z = 8;
    static constexpr int STATION_WARNING_Z = 9;
    static constexpr int STATION_HIGHLIGHT_Z = 10;
    static constexpr int STATION_Z = 11;
    static constexpr int DYNAMIC_STATION_Z = 12;
    static constexpr int MESSAGE_Z = 13;
    static constexpr int MENU_Z = 14;
    static constexpr int ASSET_Z = 15;
    static constexpr int DEBUG_Z = 16;
    // One more than the highest layer, DEBUG_Z. The layers run from 0 without gaps or duplicates,
    // so a layer put in between means renumbering all those above it and raising this count.
    static constexpr int NUM_CITY_LAYERS = 17;

    // Interface layout and camera focus.
    inline static const DeviceVariable<float> SAFE_AREA_BOTTOM_MARGIN{0.0f, 43.0f};
    inline static const DeviceVariable<float> UI_SIZE_LEFT{0.0f, 110.5f};
    inline static const DeviceVariable<float> UI_SIZE_RIGHT{0.0f, 100.75f};
    // Each sandbox side is 50 less than its normal one on mobile: 110.5 - 50 = 60.5 on the left
    // and 100.75 - 50 = 50.75 on the right.
    inline static const DeviceVariable<float> UI_SIZE_LEFT_SANDBOX{0.0f, 60.5f};
    inline static const DeviceVariable<float> UI_SIZE_RIGHT_SANDBOX{0.0f, 50.75f};
    static constexpr float UI_MARGIN = 10.0f;
    static constexpr float UI_TOOLBAR_HEIGHT = 48.0f;
    static constexpr float UI_SMALL_ICON_HEIGHT = 20.0f;
    inline static float FOCUS_ZOOM_AMOUNT = 0.6f;
    inline static float FOCUS_BOUND_MARGIN = 144.0f;

    // Animation timings (real seconds).
    static constexpr float DEFAULT_TWEEN_IN_DURATION = 0.65f;
    static constexpr float DEFAULT_TWEEN_OUT_DURATION = 0.45f;
    static constexpr EaseType DEFAULT_TWEEN_IN_EASE = EaseType::ElasticOut;
    static constexpr EaseType DEFAULT_TWEEN_OUT_EASE = EaseType::BackIn;
    static constexpr float POPUP_TWEEN_DURATION = 0.2f;
    static constexpr float CLOCK_TWEEN_IN_DURATION = 1.3f;
    static constexpr float RAILCAR_SCALE_IN_DURATION = 0.65f;
    static constexpr float RAILCAR_SCALE_OUT_DURATION = 0.45f;
    static constexpr float LINK_SCALE_IN_DURATION = 0.65f;
    static constexpr float LINK_SCALE_OUT_DURATION = 0.45f;
    static constexpr float PEEP_SCALE_IN_DURATION = 0.65f;
    static constexpr float STATION_SCALE_IN_DURATION = 0.65f;
    static constexpr float COLOR_TWEEN_DURATION = 0.45f;
    static constexpr float CITY_TWEEN_IN_DURATION = 0.65f;
    static constexpr float CITY_TWEEN_OUT_DURATION = 0.45f;
    static constexpr float OBSTACLE_EDGE_TWEEN_IN_DELAY = 0.0f;
    static constexpr float OBSTACLE_EDGE_TWEEN_IN_DURATION = 0.65f;
    // Delay and duration add up to 0.225 + 0.225 = 0.45, the whole of CITY_TWEEN_OUT_DURATION, and
    // the body fade below splits its time the same way. On the way in, 0 + 0.65 matches
    // CITY_TWEEN_IN_DURATION. Lengthening either part alone would let an obstacle outlast the
    // city's own tween.
    static constexpr float OBSTACLE_EDGE_TWEEN_OUT_DELAY = 0.225f;
    static constexpr float OBSTACLE_EDGE_TWEEN_OUT_DURATION = 0.225f;
    static constexpr float OBSTACLE_BODY_FADE_IN_DELAY = 0.0f;
    static constexpr float OBSTACLE_BODY_FADE_IN_DURATION = 0.65f;
    static constexpr float OBSTACLE_BODY_FADE_OUT_DELAY = 0.225f;
    static constexpr float OBSTACLE_BODY_FADE_OUT_DURATION = 0.225f;
    static constexpr float UI_BUTTON_TWEEN_DURATION = 0.25f;
    inline static float THEME_TWEEN_DURATION = 0.2f;
    inline static EaseType THEME_TWEEN_EASE_TYPE = EaseType::QuadInOut;

    // Developer colours.
    inline static Color DEBUG_PEEP_HIGHLIGHT{0.0f, 1.0f, 0.0f, 1.0f};
    inline static Color DEBUG_PATH_SUCCESSFUL{0.0f, 1.0f, 0.0f, 1.0f};
    inline static Color DEBUG_PATH_UNSUCCESSFUL{0.5f, 0.5f, 0.5f, 1.0f};
};
