#!/usr/bin/env bash
# The layering branch's file moves, as a table of old -> new paths under src/ (and their tests under tests/).
# Run from the top of a worktree:  scripts/moves.sh [--rewrite-only]
#  1. git mv each file that still stands at its old path (skipped when it is already moved);
#  2. rewrites every `#include "old/path.h"` (and <old/path.h>) to the new path across src/ tests/ tools/ bench/
#     fuzz/, and a quoted include that named a moved file relative to its includer ("../network/X.h") to the
#     file's new place; re-sorts only the include blocks it changed (clang-format --lines, as .clang-format sorts
#     them).
# Idempotent: a second run finds nothing to move and no old include to rewrite. With --rewrite-only it leaves
# files where they are and only rewrites includes (for a branch that already has the moves merged in).
set -euo pipefail

MOVES=(
    # shared headers moved down to where their users are
    src/app/BuildFlags.h                 src/base/BuildFlags.h
    src/app/DeviceVariable.h             src/base/DeviceVariable.h
    src/app/Constants.h                  src/base/Constants.h
    src/app/Constants.cpp                src/base/Constants.cpp
    src/cityview/CircadianColor.h        src/content/CircadianColor.h
    src/cityview/CircadianColor.cpp      src/content/CircadianColor.cpp
    src/cityview/Theme.h                 src/content/Theme.h
    src/cityview/Theme.cpp               src/content/Theme.cpp
    src/cityview/ThemeDatabase.h         src/content/ThemeDatabase.h
    src/cityview/ThemeDatabase.cpp       src/content/ThemeDatabase.cpp
    src/editing/Asset.h                  src/simulation/Asset.h
    src/editing/Asset.cpp                src/simulation/Asset.cpp
    src/editing/AssetDatabase.h          src/simulation/AssetDatabase.h
    src/editing/AssetDatabase.cpp        src/simulation/AssetDatabase.cpp
    src/editing/IAssetGame.h             src/simulation/IAssetGame.h
    src/music/AudioEventType.h           src/audio/AudioEventType.h
    src/music/LineChangeType.h           src/audio/LineChangeType.h
    src/network/LineDirection.h          src/content/LineDirection.h
    src/network/LinkState.h              src/content/LinkState.h
    src/network/LinkStopConfiguration.h  src/content/LinkStopConfiguration.h
    src/network/LinkStopConfiguration.cpp src/content/LinkStopConfiguration.cpp
    src/simulation/GameScreen.h          src/content/GameScreen.h
    src/app/IController.h                src/framework/IController.h
    tests/cityview/CircadianColorTest.cpp tests/content/CircadianColorTest.cpp
    tests/cityview/ThemeTest.cpp         tests/content/ThemeTest.cpp
    tests/editing/AssetDatabaseTest.cpp  tests/simulation/AssetDatabaseTest.cpp
    # rooms that say what they hold
    src/simulation/ObstacleHull.h        src/geometry/ObstacleHull.h
    src/simulation/ObstacleHull.cpp      src/geometry/ObstacleHull.cpp
    tests/simulation/ObstacleHullTest.cpp tests/geometry/ObstacleHullTest.cpp
    src/math/Geometry.h                  src/math/PlaneGeometry.h
    src/math/Geometry.cpp                src/math/PlaneGeometry.cpp
    tests/math/GeometryTest.cpp          tests/math/PlaneGeometryTest.cpp
    src/simulation/AStar.h               src/simulation/routes/AStar.h
    src/simulation/AStar.cpp             src/simulation/routes/AStar.cpp
    src/simulation/AStarConnection.h     src/simulation/routes/AStarConnection.h
    src/simulation/AStarConnection.cpp   src/simulation/routes/AStarConnection.cpp
    src/simulation/AStarCost.h           src/simulation/routes/AStarCost.h
    src/simulation/AStarNode.h           src/simulation/routes/AStarNode.h
    src/simulation/AStarNode.cpp         src/simulation/routes/AStarNode.cpp
    src/simulation/AStarSearchResult.h   src/simulation/routes/AStarSearchResult.h
    src/simulation/AStarSearchResult.cpp src/simulation/routes/AStarSearchResult.cpp
    tests/simulation/AStarHopsTest.cpp   tests/simulation/routes/AStarHopsTest.cpp
    tests/simulation/AStarMemoTest.cpp   tests/simulation/routes/AStarMemoTest.cpp
    tests/simulation/AStarOpenListTest.cpp tests/simulation/routes/AStarOpenListTest.cpp
    # the interface palette of day/night colour pairs stands beside the themes
    src/ui/UIConstants.h                 src/content/UIConstants.h
    tests/ui/UIConstantsTest.cpp         tests/content/UIConstantsTest.cpp
    # the station shapes' passenger schedules are the simulation's table, beside the schedules they hold
    src/content/StationDatabase.h        src/simulation/StationDatabase.h
    src/content/StationDatabase.cpp      src/simulation/StationDatabase.cpp
    # the network is part of the simulation: the two need each other, so the network is a room inside it
    src/network/DirectedLink.cpp         src/simulation/network/DirectedLink.cpp
    src/network/DirectedLink.h           src/simulation/network/DirectedLink.h
    src/network/DirectedTrack.cpp        src/simulation/network/DirectedTrack.cpp
    src/network/DirectedTrack.h          src/simulation/network/DirectedTrack.h
    src/network/Line.cpp                 src/simulation/network/Line.cpp
    src/network/Line.h                   src/simulation/network/Line.h
    src/network/LineEditing.cpp          src/simulation/network/LineEditing.cpp
    src/network/LineEditing.h            src/simulation/network/LineEditing.h
    src/network/LineEdits.cpp            src/simulation/network/LineEdits.cpp
    src/network/LineQueries.cpp          src/simulation/network/LineQueries.cpp
    src/network/LineTrains.cpp           src/simulation/network/LineTrains.cpp
    src/network/Link.cpp                 src/simulation/network/Link.cpp
    src/network/Link.h                   src/simulation/network/Link.h
    src/network/LinkConnection.cpp       src/simulation/network/LinkConnection.cpp
    src/network/LinkConnection.h         src/simulation/network/LinkConnection.h
    src/network/LinkFootprint.cpp        src/simulation/network/LinkFootprint.cpp
    src/network/LinkFootprint.h          src/simulation/network/LinkFootprint.h
    src/network/LinkStop.cpp             src/simulation/network/LinkStop.cpp
    src/network/LinkStop.h               src/simulation/network/LinkStop.h
    src/network/Railcar.cpp              src/simulation/network/Railcar.cpp
    src/network/Railcar.h                src/simulation/network/Railcar.h
    src/network/RailcarState.h           src/simulation/network/RailcarState.h
    src/network/Terminator.cpp           src/simulation/network/Terminator.cpp
    src/network/Terminator.h             src/simulation/network/Terminator.h
    src/network/Track.cpp                src/simulation/network/Track.cpp
    src/network/Track.h                  src/simulation/network/Track.h
    src/network/TrackCursor.cpp          src/simulation/network/TrackCursor.cpp
    src/network/TrackCursor.h            src/simulation/network/TrackCursor.h
    src/network/Train.cpp                src/simulation/network/Train.cpp
    src/network/Train.h                  src/simulation/network/Train.h
    src/network/TrainBoarding.cpp        src/simulation/network/TrainBoarding.cpp
    src/network/TrainEstimates.cpp       src/simulation/network/TrainEstimates.cpp
    src/network/TrainMovement.cpp        src/simulation/network/TrainMovement.cpp
    tests/network/BoardingTestSupport.h  tests/simulation/network/BoardingTestSupport.h
    tests/network/DirectedLinkTest.cpp   tests/simulation/network/DirectedLinkTest.cpp
    tests/network/LineEditsTest.cpp      tests/simulation/network/LineEditsTest.cpp
    tests/network/LineQueriesTest.cpp    tests/simulation/network/LineQueriesTest.cpp
    tests/network/LineTest.cpp           tests/simulation/network/LineTest.cpp
    tests/network/LineTrainsTest.cpp     tests/simulation/network/LineTrainsTest.cpp
    tests/network/LinkConnectionTest.cpp tests/simulation/network/LinkConnectionTest.cpp
    tests/network/LinkFootprintTest.cpp  tests/simulation/network/LinkFootprintTest.cpp
    tests/network/LinkStopTest.cpp       tests/simulation/network/LinkStopTest.cpp
    tests/network/LinkStorageTest.cpp    tests/simulation/network/LinkStorageTest.cpp
    tests/network/LinkTest.cpp           tests/simulation/network/LinkTest.cpp
    tests/network/NetworkRestoreTest.cpp tests/simulation/network/NetworkRestoreTest.cpp
    tests/network/NetworkTestSupport.h   tests/simulation/network/NetworkTestSupport.h
    tests/network/TerminatorTest.cpp     tests/simulation/network/TerminatorTest.cpp
    tests/network/TrackCursorTest.cpp    tests/simulation/network/TrackCursorTest.cpp
    tests/network/TrackSectionTest.cpp   tests/simulation/network/TrackSectionTest.cpp
    tests/network/TrackTest.cpp          tests/simulation/network/TrackTest.cpp
    tests/network/TrainBoardingTest.cpp  tests/simulation/network/TrainBoardingTest.cpp
    tests/network/TrainEstimatesTest.cpp tests/simulation/network/TrainEstimatesTest.cpp
    tests/network/TrainRunTest.cpp       tests/simulation/network/TrainRunTest.cpp
    tests/network/TrainTest.cpp          tests/simulation/network/TrainTest.cpp
    tests/network/TrainTestSupport.h     tests/simulation/network/TrainTestSupport.h
    # the city's drawing stands below the simulation that puts its objects on it
    src/simulation/AppServices.h         src/cityview/AppServices.h
    src/simulation/AppServices.cpp       src/cityview/AppServices.cpp
    # the line and link builders and the link errors are the network's own rules and state: the game, the city
    # and the links make and call them, and they use nothing above the simulation
    src/editing/LineBuilder.h            src/simulation/network/LineBuilder.h
    src/editing/LineBuilder.cpp          src/simulation/network/LineBuilder.cpp
    src/editing/LinkBuilder.h            src/simulation/network/LinkBuilder.h
    src/editing/LinkBuilder.cpp          src/simulation/network/LinkBuilder.cpp
    src/editing/LinkError.h              src/simulation/network/LinkError.h
    src/editing/LinkError.cpp            src/simulation/network/LinkError.cpp
    src/editing/LinkErrorSystem.h        src/simulation/network/LinkErrorSystem.h
    src/editing/LinkErrorSystem.cpp      src/simulation/network/LinkErrorSystem.cpp
    tests/editing/LineBuilderTest.cpp    tests/simulation/network/LineBuilderTest.cpp
    tests/editing/LinkBuilderTest.cpp    tests/simulation/network/LinkBuilderTest.cpp
    # the route search's own seam and value types stand with it, below the network and the city
    src/simulation/PeepRouteFinder.h     src/simulation/routes/PeepRouteFinder.h
    src/simulation/PeepRouteFinder.cpp   src/simulation/routes/PeepRouteFinder.cpp
    src/simulation/BitField128.h         src/simulation/routes/BitField128.h
)

rewriteOnly=0
[[ "${1:-}" == "--rewrite-only" ]] && rewriteOnly=1

if [[ $rewriteOnly == 0 ]]; then
    for ((i = 0; i < ${#MOVES[@]}; i += 2)); do
        old=${MOVES[i]} new=${MOVES[i + 1]}
        if [[ -e "$old" && -e "$new" ]]; then
            echo "moves.sh: both $old and $new exist; merge them by hand" >&2
            exit 1
        fi
        if [[ -e "$old" ]]; then
            mkdir -p "$(dirname "$new")"
            git mv "$old" "$new"
            echo "moved $old -> $new"
        fi
    done
fi

# Header renames as include paths (relative to src/), old then new.
pairs=()
for ((i = 0; i < ${#MOVES[@]}; i += 2)); do
    old=${MOVES[i]} new=${MOVES[i + 1]}
    [[ "$old" == src/*.h ]] || continue
    pairs+=("${old#src/}" "${new#src/}")
done

dirs=()
for d in src tests tools bench fuzz; do [[ -d "$d" ]] && dirs+=("$d"); done

# Moved test files whose includes named a neighbour relative to their old folder ("RouteTestSupport.h").
movedTests=()
for ((i = 0; i < ${#MOVES[@]}; i += 2)); do
    old=${MOVES[i]} new=${MOVES[i + 1]}
    [[ "$new" == tests/* ]] && movedTests+=("$new" "$(dirname "${old#tests/}")")
done

python3 - "${pairs[@]}" -- "${dirs[@]}" -- "${movedTests[@]}" -- "${MOVES[@]}" <<'PY'
import os, re, subprocess, sys
args = sys.argv[1:]
cut = args.index('--')
pairs, rest = args[:cut], args[cut + 1:]
cut = rest.index('--')
dirs, rest = rest[:cut], rest[cut + 1:]
cut = rest.index('--')
moved, allMoves = rest[:cut], rest[cut + 1:]
movedFiles = dict(zip(allMoves[0::2], allMoves[1::2]))
renames = dict(zip(pairs[0::2], pairs[1::2]))
movedTests = dict(zip(moved[0::2], moved[1::2]))
pattern = re.compile(r'^(\s*#\s*include\s*)(["<])([^">]+)([">])')
for top in dirs:
    for folder, _, files in os.walk(top):
        for name in files:
            if not name.endswith(('.h', '.hpp', '.cpp', '.cc', '.c')):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding='utf-8') as f:
                lines = f.readlines()
            changed = []
            for number, line in enumerate(lines, 1):
                m = pattern.match(line)
                if not m:
                    continue
                header = m.group(3)
                if header in renames:
                    header = renames[header]
                elif m.group(2) == '"' and not os.path.exists(os.path.join(folder, header)) and \
                        os.path.normpath(os.path.join(folder, header)) in movedFiles:
                    # a moved file named relative to this one ("../network/X.h") is named relative again
                    header = os.path.relpath(movedFiles[os.path.normpath(os.path.join(folder, header))], folder)
                elif path in movedTests and m.group(2) == '"':
                    # a neighbour named relative to the old folder ("X.h", "../network/X.h") is named from tests/
                    oldFolder = movedTests[path]
                    found = any(os.path.exists(os.path.join(top, header)) for top in (folder, 'tests', 'src'))
                    if not found and os.path.exists(os.path.join('tests', oldFolder, header)):
                        header = os.path.normpath(os.path.join(oldFolder, header))
                if header != m.group(3):
                    lines[number - 1] = m.group(1) + m.group(2) + header + line[m.end(3):]
                    changed.append(number)
            if not changed:
                continue
            with open(path, 'w', encoding='utf-8') as f:
                f.writelines(lines)
            # clang-format sorts only the include blocks that touch the given lines
            subprocess.run(['clang-format', '-i'] + [f'--lines={n}:{n}' for n in changed] + [path], check=True)
            print(f'rewrote {len(changed)} include(s) in {path}')
PY
