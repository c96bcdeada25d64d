/*
 * Keeps a fixed table from station shape to passenger schedule. Instance fills it on first use,
 * and Load refills it after checking that writing is allowed; both go through Fill. Lookups return
 * references into the table, so refilling it invalidates those handed out earlier.
 */
#include "simulation/StationDatabase.h"

#include "base/Debug.h"
#include "base/SharedReadOnly.h"

StationDatabase& StationDatabase::Instance() {
    // A local static is initialised once even if several threads arrive together. The table is
    // filled before it becomes the instance, so no caller sees it half built. Calling Fill instead
    // of Load leaves out the write check.
    static StationDatabase instance = [] {
        StationDatabase database;
        database.Fill();
        return database;
    }();
    return instance;
}

bool StationDatabase::Load() {
    // Checked before Fill, which starts by emptying the table.
    SharedReadOnly::AssertWritable("the station schedules");
    return Fill();
}

bool StationDatabase::Fill() {
    using S = StationType;
    using D = DayType;
    schedules.clear();
    // A row gives the hour, the kind of day, the passengers' shape and the amount: the first one
    // sends squares from hour 7 on weekdays, amount 1.
    schedules[S::CIRCLE] = StationSchedule({
        {7, D::WEEKDAY, S::SQUARE, 1.0f},
        {16, D::ANY, S::TRIANGLE, 1.0f},
        {11, D::WEEKEND, S::TRIANGLE, 0.75f},
        {10, D::ANY, S::CROSS, 0.25f},
        {14, D::WEEKEND, S::WEDGE, 0.5f},
        {9, D::WEEKEND, S::STAR, 0.25f},
        {11, D::WEEKEND, S::DIAMOND, 0.25f},
        {9, D::WEEKEND, S::GEM, 0.2f},
        {13, D::WEEKEND, S::GEM, 0.2f},
        {15, D::WEEKEND, S::EGG, 0.4f},
    });
    schedules[S::TRIANGLE] = StationSchedule({
        {18, D::ANY, S::CIRCLE, 1.0f},
        {15, D::WEEKEND, S::CIRCLE, 0.75f},
        {15, D::WEEKEND, S::STAR, 0.25f},
        {9, D::WEEKEND, S::PENTAGON, 0.25f},
    });
    schedules[S::SQUARE] = StationSchedule({
        {17, D::WEEKDAY, S::CIRCLE, 1.0f},
        {12, D::WEEKDAY, S::TRIANGLE, 0.5f},
        {10, D::WEEKDAY, S::DIAMOND, 0.25f},
        {13, D::WEEKDAY, S::PENTAGON, 0.25f},
        {11, D::WEEKDAY, S::GEM, 0.1f},
    });
    schedules[S::PENTAGON] = StationSchedule({
        {9, D::WEEKDAY, S::TRIANGLE, 0.25f},
        {14, D::WEEKDAY, S::SQUARE, 0.25f},
    });
    schedules[S::DIAMOND] = StationSchedule({
        {10, D::WEEKDAY, S::SQUARE, 0.5f},
    });
    schedules[S::STAR] = StationSchedule({
        {12, D::WEEKDAY, S::TRIANGLE, 0.5f},
        {15, D::WEEKEND, S::CIRCLE, 0.5f},
    });
    schedules[S::CROSS] = StationSchedule({
        {4, D::ANY, S::CIRCLE, 0.25f},
        {16, D::ANY, S::CIRCLE, 0.25f},
    });
    schedules[S::WEDGE] = StationSchedule({
        {8, D::ANY, S::CIRCLE, 0.25f},
        {16, D::ANY, S::CIRCLE, 0.25f},
        {13, D::WEEKEND, S::CIRCLE, 0.5f},
    });
    schedules[S::GEM] = StationSchedule({
        {14, D::WEEKDAY, S::SQUARE, 0.1f},
        {20, D::WEEKEND, S::CIRCLE, 0.4f},
    });
    schedules[S::EGG] = StationSchedule({
        {21, D::WEEKEND, S::CIRCLE, 2.0f},
    });
    return true;
}

const StationSchedule& StationDatabase::GetStationSchedule(StationType type) const {
    // Static, so the returned reference outlives the call.
    static const StationSchedule empty;
    // Uses find because operator[] would insert a missing type and cannot be called on a const
    // map.
    auto found = schedules.find(type);
    if (found == schedules.end()) {
        Veldra::Debug::Assert(false, "StationDatabase: No schedule for station type {0}.", type);
        return empty;
    }
    return found->second;
}
