/*
 * Turns a game into a flat list of text lines and compares two such lists. DumpSimulationState
 * walks the stations first and then the trains and cars of the lines, and hands the passenger
 * containers it meets to DumpPeeps, so waiting and riding passengers are written in the same form.
 * The small helpers write pointers as ids, with "-" for null, which keeps memory addresses out of
 * the text and lets two separate games be compared. DumpDifferences works on the finished lines
 * alone and needs no game.
 */
#include "SimulationStateDump.h"

#include "base/Format.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkStop.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/Train.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

namespace SimTest {

namespace {

// Floats in full: a resumed game is judged to the bit.
std::string F(float value) {
    // Nine significant digits tell any two different finite floats apart, and 32 bytes hold the
    // longest result, such as -1.17549435e-38.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

std::string StationId(const Station* station) {
    return station ? std::to_string(station->Id()) : std::string("-");
}

// Written as link/index@station: "4/1@7" is the stop with index 1 on link 4 at station 7. A stop
// without a link starts with -1, and one without a station ends in "@-".
std::string StopName(const LinkStop* stop) {
    if (!stop) {
        return "-";
    }
    return std::to_string(stop->GetLink() ? stop->GetLink()->Id() : -1) + "/" + std::to_string(stop->Index()) +
           "@" + StationId(stop->GetStation());
}

std::string TrainId(const Train* train) {
    return train ? std::to_string(train->Id()) : std::string("-");
}

std::string CarId(const Railcar* car) {
    return car ? std::to_string(car->Id()) : std::string("-");
}

// `now` is needed because the total wait is asked for at a moment; both games must be dumped at
// the same clock or waiting passengers may differ by that alone. Enums go out as integers and
// flags as 0 or 1. The visited stations close the line because their number varies.
std::string PeepLine(const std::string& where, const Peep& peep, float now) {
    std::ostringstream line;
    line << where << " peep " << peep.Id() << " type " << static_cast<int>(peep.Type()) << " abandon "
         << F(peep.StationAbandonTime()) << " waitStart " << F(peep.StartWaitTime()) << " totalWait "
         << F(peep.TotalWaitTime(now)) << " impatient " << peep.IsImpatient() << " complaints "
         << peep.ComplaintCount() << " forced " << peep.IsComplaintForced() << " embark " << CarId(peep.EmbarkingToRailcar())
         << "@" << F(peep.EmbarkTime()) << " disembark " << CarId(peep.DisembarkingFromRailcar()) << "@"
         << F(peep.DisembarkTime()) << " reserved " << TrainId(peep.ReservedTrain()) << " distance "
         << F(peep.DistanceTravelled()) << " transfers " << peep.NumTransfers() << " stops " << peep.NumStops()
         << " visited";
    for (int i = 0; i < peep.VisitedStationsCount(); ++i) {
        line << " " << StationId(peep.VisitedStation(i));
    }
    return line.str();
}

// A template because stations and cars keep their passengers in containers of their own; SlotCount
// and GetSlot are all it asks of them. Empty slots are skipped but the slot number is printed, so
// the same passengers seated differently give different lines.
template <class Container>
void DumpPeeps(std::vector<std::string>& out, const std::string& where, const Container& peeps, float now) {
    for (int slot = 0; slot < peeps.SlotCount(); ++slot) {
        if (const Peep* peep = peeps.GetSlot(slot)) {
            out.push_back(PeepLine(where + " slot " + std::to_string(slot), *peep, now));
            // The route found last, by what it tells the trains, on a line of its own.
            const AStarSearchResult& path = peep->CurrentPath();
            out.push_back(where + " peep " + std::to_string(peep->Id()) + " route " +
                          std::to_string(path.DidReachGoal()) + " " +
                          std::to_string(path.StationsUntilDestinationCount()) + " " +
                          std::to_string(path.StationsUntilDisembarkCount()));
        }
    }
}

// Keeps the order of the vector, so the same ids in another order count as a difference. Each id
// brings its own leading space, and an empty list therefore adds nothing after its label.
std::string Ids(const std::vector<Peep*>& peeps) {
    std::string text;
    for (const Peep* peep : peeps) {
        text += " " + (peep ? std::to_string(peep->Id()) : std::string("-"));
    }
    return text;
}

} // namespace

std::vector<std::string> DumpSimulationState(const Game& game) {
    std::vector<std::string> out;
    const City& city = game.GetCity();
    const float now = city.Clock().Time();
    out.push_back("clock " + F(now) + " score " + std::to_string(game.Score()));
    for (int i = 0; i < city.StationCount(); ++i) {
        const Station* station = city.GetStation(i);
        // An empty place leaves no line at all, so a station that only one game has shows up later
        // as a line without a partner.
        if (!station) {
            continue;
        }
        std::ostringstream line;
        const std::string where = "station " + std::to_string(station->Id());
        line << where << " type " << static_cast<int>(station->Type()) << " active " << station->IsActive() << " "
             << F(station->ActiveTime()) << " interchange " << station->IsInterchange() << " scheduled "
             << static_cast<int>(station->ScheduledType()) << "@" << F(station->ScheduledTypeChangeTime())
             << " service " << F(station->Service()) << " centrality " << F(station->Centrality()) << " peeps "
             << station->PeepCount() << " stifled " << station->StifledSpawns() << " overcrowd "
             << F(station->ExpiryTimerCompletion()) << " wasOver " << station->WasOverCapacity() << " embarks "
             << station->AreEmbarksAllowed() << " pending " << station->PendingDeletion() << " boosted "
             << station->ArePeepSpawnsBoosted() << " suppressed " << station->AreSpawnsSuppressed() << " spawns";
        for (const PeepSpawn& spawn : station->PeepSpawns()) {
            line << " " << static_cast<int>(spawn.PeepType()) << "@" << F(spawn.Time());
        }
        out.push_back(line.str());
        DumpPeeps(out, where, station->Peeps(), now);
    }
    for (int l = 0; l < city.LineCount(); ++l) {
        const Line* lineObject = city.GetLine(l);
        if (!lineObject) {
            continue;
        }
        for (int t = 0; t < lineObject->TrainCount(); ++t) {
            const Train* train = lineObject->GetTrain(t);
            if (!train) {
                continue;
            }
            // The line goes by its index in the city, the train and its cars by their ids. This
            // prefix also starts the lines of the cars and riders below, which makes each of them
            // readable without its neighbours.
            const std::string where = "line " + std::to_string(l) + " train " + std::to_string(train->Id());
            std::ostringstream line;
            // A train without a link is written with -1 and one without a locomotive with speed 0,
            // since both pointers may be null here.
            line << where << " link " << (train->Link().GetLink() ? train->Link().GetLink()->Id() : -1) << "/"
                 << static_cast<int>(train->Direction()) << " distance " << F(train->Distance()) << " speed "
                 << F(train->GetLocomotive() ? train->GetLocomotive()->Speed() : 0.0f) << " atStop "
                 << train->IsAtStop() << " stopTime " << F(train->StopTime()) << " hadReservations "
                 << train->HadReservations() << " status " << static_cast<int>(train->GetEmbarkationStatus())
                 << " depart " << F(train->DepartTime()) << " release " << F(train->ReleaseTime()) << " pulse "
                 << train->LastPeepPulseScheduled() << " doors " << train->AreDoorsOpening() << " next "
                 << StopName(train->NextStopDecided()) << " checked " << StopName(train->LastCheckedStop())
                 << " onLink " << StopName(train->NextStopOnLink()) << "@" << F(train->DistanceToNextStopOnLink())
                 << " lastVisited " << StationId(train->LastVisitedStation()) << " pendingDeletion "
                 << train->PendingDeletion() << " reservations" << Ids(train->Reservations());
            out.push_back(line.str());
            for (int c = 0; c < train->RailcarCount(); ++c) {
                const Railcar* car = train->GetRailcar(c);
                if (!car) {
                    continue;
                }
                const std::string carWhere = where + " car " + std::to_string(car->Id());
                out.push_back(carWhere + " state " + std::to_string(static_cast<int>(car->State())) + " release " +
                              F(car->ReleaseTime()) + " embarks" + Ids(car->ScheduledEmbarks()) + " disembarks" +
                              Ids(car->ScheduledDisembarks()));
                DumpPeeps(out, carWhere, car->Peeps(), now);
            }
        }
    }
    return out;
}

// Compares the dumps as sorted copies, so the order of the lines does not count: equal lines in
// another order give an empty string. A line with one changed value appears twice, once as "-" and
// once as "+", and uses up two of the `limit`.
std::string DumpDifferences(const std::vector<std::string>& a, const std::vector<std::string>& b, int limit) {
    std::vector<std::string> sortedA = a;
    std::vector<std::string> sortedB = b;
    std::sort(sortedA.begin(), sortedA.end());
    std::sort(sortedB.begin(), sortedB.end());
    std::vector<std::string> onlyA;
    std::vector<std::string> onlyB;
    // std::set_difference needs both ranges sorted the same way. It counts repeats: a line that is
    // twice in `a` and once in `b` is reported once.
    std::set_difference(sortedA.begin(), sortedA.end(), sortedB.begin(), sortedB.end(), std::back_inserter(onlyA));
    std::set_difference(sortedB.begin(), sortedB.end(), sortedA.begin(), sortedA.end(), std::back_inserter(onlyB));
    std::string text;
    int shown = 0;
    for (const std::string& line : onlyA) {
        // `shown` also counts the lines left out, which gives the remainder below. With a limit of
        // 40, 30 lines only in `a` and 25 only in `b`, all 30 and the first 10 are written,
        // `shown` ends at 55 and the text closes with "(15 more)".
        if (shown++ < limit) {
            text += "- " + line + "\n";
        }
    }
    for (const std::string& line : onlyB) {
        if (shown++ < limit) {
            text += "+ " + line + "\n";
        }
    }
    if (shown > limit) {
        text += "(" + std::to_string(shown - limit) + " more)\n";
    }
    return text;
}

} // namespace SimTest
