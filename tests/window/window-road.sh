#!/usr/bin/env bash
# The whole road in a real window: the game starts on an X server (Xvfb) with its GL window, is shown London,
# takes mouse and keyboard input from xdotool, quits on the desktop's quit request (SIGTERM, which SDL turns into
# its quit event) with the game saved, and resumes that game in a second window. Screenshots of both windows go to
# the output folder, so a person can look at what the player saw. A third game has a line drawn by the mouse between
# two of its stations, found on the screenshot in the line's colour, and is then resized by the desktop: laid out
# again, its stations stand inside the smaller window. Its replay (GIF) button is found on the pause screen,
# pressed as a player presses it, and the replay screen left again. Last a game played to SDL's disk audio driver
# leaves for the menu with the keyboard: the button's click is heard in the recording, after the key and not before.
#
#   tests/window/window-road.sh GAME_BINARY OUTPUT_DIR
#
# Exit status 0 when every step held, 1 with the failing step named otherwise. Needs Xvfb, xdotool and ImageMagick
# (scripts/setup.sh installs them), and the sound finder built beside the game (tools/quelmir-soundfind).
set -uo pipefail

game=${1:?usage: window-road.sh GAME_BINARY OUTPUT_DIR}
out=${2:?usage: window-road.sh GAME_BINARY OUTPUT_DIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)
data="$out/data"
rm -rf "$data"
mkdir -p "$data"

xvfb_pid=""
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT

fail() {
    echo "window road: FAILED: $*"
    for log in "$out"/game-*.log; do
        [ -f "$log" ] && { echo "--- $log (last lines)"; tail -n 20 "$log"; }
    done
    exit 1
}

for tool in Xvfb xdotool import convert compare; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done

# A display number nobody uses (a lock file marks a taken one).
display=""
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        display=":$n"
        break
    fi
done
[ -n "$display" ] || fail "no free X display number between 90 and 140"

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 1 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start (see $out/xvfb.log)"
    sleep 0.1
done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not answer on $display"

# Starts the game in a window; sets game_pid and window.
start_game() {
    local name=$1
    shift
    SDL_AUDIODRIVER=${road_audio:-dummy} QUELMIR_DATA_DIR="$data" "$game" "$@" >"$out/game-$name.log" 2>&1 &
    game_pid=$!
    window=""
    for _ in $(seq 1 200); do
        window=$(xdotool search --onlyvisible --name '^Quelmir$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        kill -0 "$game_pid" 2>/dev/null || fail "$name: the game ended before showing its window"
        sleep 0.1
    done
    [ -n "$window" ] || fail "$name: no window named Quelmir within 20 s"
    # A few seconds of frames, so that the city has started and drawn.
    sleep 3
    kill -0 "$game_pid" 2>/dev/null || fail "$name: the game ended while starting"
}

# Saves a screenshot of the window and checks that it shows a drawn picture, not an empty window.
screenshot() {
    local name=$1
    import -window "$window" "$out/$name.png" 2>>"$out/import.log" || fail "$name: no screenshot of the window"
    local colours mean dark
    colours=$(convert "$out/$name.png" -format '%k' info:)
    mean=$(convert "$out/$name.png" -colorspace Gray -format '%[fx:int(mean*255)]' info:)
    # Pixels darker than a third of white: the stations' outlines and shapes on the light land.
    dark=$(convert "$out/$name.png" -colorspace Gray -threshold 33% -format '%[fx:int((1-mean)*w*h)]' info:)
    echo "window road: $name.png: $colours colours, mean grey $mean, $dark dark pixels"
    [ "$mean" -gt 8 ] || fail "$name: the window is black (mean grey $mean)"
    # London's land, river and first stations: the background alone is one colour.
    [ "$colours" -ge 50 ] || fail "$name: the window shows $colours colour(s), not a drawn city"
    [ "$dark" -ge 500 ] || fail "$name: only $dark dark pixels, so no stations are drawn"
}

# Asks the game to quit as the desktop does and waits for it to end by itself.
quit_game() {
    local name=$1
    kill -TERM "$game_pid"
    local status=0
    for _ in $(seq 1 100); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$game_pid" 2>/dev/null; then
        fail "$name: the game did not quit within 10 s of the quit request"
    fi
    wait "$game_pid" || status=$?
    game_pid=""
    [ "$status" -eq 0 ] || fail "$name: the game quit with status $status"
}

# 1. A new game on London, played with the mouse and the keyboard, then quit: the game is saved.
start_game first --start-game london
screenshot first
xdotool mousemove --window "$window" 640 400 mousedown 1 mousemove --window "$window" 700 430 \
    mousemove --window "$window" 760 460 mouseup 1 click 1 || fail "first: xdotool could not send the mouse"
xdotool key --window "$window" space Escape || fail "first: xdotool could not send keys"
sleep 1
kill -0 "$game_pid" 2>/dev/null || fail "first: the game ended after the input"
screenshot first-after-input
quit_game first
grep -q "GameController: Saved CLASSIC game on london" "$out/game-first.log" ||
    fail "first: the game was not saved on quit"
[ -s "$data/savegame.dat" ] || fail "first: no savegame.dat in the data folder"

# 2. The next start resumes that game in its window.
start_game second
grep -q "Game: Resumed CLASSIC game on london" "$out/game-second.log" || fail "second: the saved game was not resumed"
screenshot second
quit_game second

# 3. A line drawn by hand: a new game prints where its stations stand in the window; the mouse is pressed on one,
# dragged to another and lifted. The screenshot after shows a new colour along the way between them that the one
# before did not.
start_game draw --start-game london --print-station-screen-positions
positions=""
for _ in $(seq 1 100); do
    positions=$(grep -E '^station [0-9]+ at -?[0-9]+ -?[0-9]+$' "$out/game-draw.log" | awk '{last[$2] = $4 " " $5} END {for (id in last) print id, last[id]}' | sort -n | head -n 2)
    [ "$(echo "$positions" | grep -c .)" -ge 2 ] && break
    sleep 0.2
done
[ "$(echo "$positions" | grep -c .)" -ge 2 ] || fail "draw: the game printed fewer than two station positions"
read -r _ ax ay <<<"$(echo "$positions" | sed -n 1p)"
read -r _ bx by <<<"$(echo "$positions" | sed -n 2p)"
echo "window road: drawing from ($ax, $ay) to ($bx, $by)"
import -window "$window" "$out/draw-before.png" 2>>"$out/import.log" || fail "draw: no screenshot before the drag"
drag=(mousemove --window "$window" "$ax" "$ay" mousedown 1)
for step in $(seq 1 12); do
    drag+=(sleep 0.03 mousemove --window "$window" $((ax + (bx - ax) * step / 12)) $((ay + (by - ay) * step / 12)))
done
drag+=(sleep 0.1 mouseup 1)
xdotool "${drag[@]}" || fail "draw: xdotool could not drag the mouse"
sleep 1.5
kill -0 "$game_pid" 2>/dev/null || fail "draw: the game ended after the drag"
import -window "$window" "$out/draw-after.png" 2>>"$out/import.log" || fail "draw: no screenshot after the drag"

# The box around both stations (a line bends on its way, so the whole box), pixel by pixel before and after.
left=$(( (ax < bx ? ax : bx) - 30 )); top=$(( (ay < by ? ay : by) - 30 ))
width=$(( (ax > bx ? ax - bx : bx - ax) + 60 )); height=$(( (ay > by ? ay - by : by - ay) + 60 ))
[ "$left" -lt 0 ] && left=0
[ "$top" -lt 0 ] && top=0
box="${width}x${height}+${left}+${top}"
pixels() { convert "$1" -crop "$box" +repage -depth 8 txt:- | awk 'NR > 1 {print $3}'; }
pixels "$out/draw-before.png" >"$out/draw-before.txt"
pixels "$out/draw-after.png" >"$out/draw-after.txt"
# The colour most often new in the box, if it is a strong colour (a line's, not a grey shade): how often it
# stands in the box after the drag and before it.
read -r colour after before <<<"$(paste -d ' ' "$out/draw-before.txt" "$out/draw-after.txt" | awk '
    function hex(s,    i, v) { v = 0; s = toupper(s); for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789ABCDEF", substr(s, i, 1)) - 1; return v }
    { seen_after[$2]++; seen_before[$1]++; if ($1 != $2) changed[$2]++ }
    END {
        best = ""; n = 0
        for (c in changed) {
            r = hex(substr(c, 2, 2)); g = hex(substr(c, 4, 2)); b = hex(substr(c, 6, 2))
            hi = r > g ? (r > b ? r : b) : (g > b ? g : b); lo = r < g ? (r < b ? r : b) : (g < b ? g : b)
            if (hi - lo >= 60 && changed[c] > n) { best = c; n = changed[c] }
        }
        print (best == "" ? "none" : best), seen_after[best] + 0, seen_before[best] + 0
    }')"
distance=$(awk -v x="$((bx - ax))" -v y="$((by - ay))" 'BEGIN {print int(sqrt(x * x + y * y))}')
echo "window road: draw: line colour $colour on $after pixels after the drag, $before before (stations $distance px apart)"
[ "$colour" != "none" ] || fail "draw: no new strong colour between the stations after the drag"
[ "$after" -ge $((distance * 3)) ] || fail "draw: only $after pixels of $colour between the stations, not a line"
[ "$before" -le $((after / 10)) ] || fail "draw: $colour was there before the drag already ($before pixels)"

# 4. The window resized by the desktop: the game lays itself out again for the new size (the view and the HUD), so
# the stations it prints keep inside the smaller window and the screenshot, at the new size, still shows the city.
printed_before=$(grep -cE '^station [0-9]+ at ' "$out/game-draw.log")
xdotool windowsize "$window" 960 720 || fail "resize: xdotool could not resize the window"
sleep 2
kill -0 "$game_pid" 2>/dev/null || fail "resize: the game ended after the resize"
screenshot resized
size=$(convert "$out/resized.png" -format '%wx%h' info:)
[ "$size" = "960x720" ] || fail "resize: the window is $size, not 960x720"
printed_after=$(grep -cE '^station [0-9]+ at ' "$out/game-draw.log")
[ "$printed_after" -gt "$printed_before" ] || fail "resize: the stations did not move with the new layout"
# A station that stood inside the window before the resize stands inside it after (one that already stood over the
# window's edge, as a starting station still may, is not held to it).
outside=$(grep -E '^station [0-9]+ at -?[0-9]+ -?[0-9]+$' "$out/game-draw.log" | awk -v before="$printed_before" '
    NR <= before { inside[$2] = ($4 >= 0 && $4 < 1280 && $5 >= 0 && $5 < 720) }
    NR > before { last[$2] = $4 " " $5 }
    END { for (id in last) if (inside[id]) print last[id] }' | awk '$1 < 0 || $1 >= 960 || $2 < 0 || $2 >= 720' | wc -l)
[ "$outside" -eq 0 ] || fail "resize: $outside station(s) that stood inside the window stand outside the resized one"
grep -q "Setting resolution to 960x720 windowed" "$out/game-draw.log" || fail "resize: no change of resolution ran"

# 5. The replay (GIF) button, used as a player would: fast forward until the replay holds a day, open the pause
# screen with Escape, find the button where the game says it stands and see it drawn there, click it, see the replay
# screen take the window, and come back to the pause screen with Escape. The game prints the button's middle while
# it can be pressed ("button gif at X Y") and "button gif hidden" otherwise.
last_gif() { grep -E '^button gif ' "$out/game-draw.log" | tail -n 1; }
wait_gif() { # waits up to 10 s for the last printed state to match $1
    for _ in $(seq 1 100); do
        last_gif | grep -qE "$1" && return 0
        sleep 0.1
    done
    return 1
}
xdotool key --window "$window" 3 || fail "replay: xdotool could not send the fast-forward key"
sleep 14
kill -0 "$game_pid" 2>/dev/null || fail "replay: the game ended while it ran fast"
xdotool key --window "$window" Escape || fail "replay: xdotool could not send Escape"
wait_gif '^button gif at [0-9]+ [0-9]+$' || fail "replay: the pause screen shows no replay button to press ($(last_gif))"
read -r _ _ _ gx gy <<<"$(last_gif)"
echo "window road: replay button at ($gx, $gy)"
screenshot paused
# The button drawn where it is said to stand: the square of the screen's button colour (a strong colour) with the
# light replay icon on it, where the city around it shows neither.
read -r strong light <<<"$(convert "$out/paused.png" -crop "64x64+$((gx - 32))+$((gy - 32))" +repage -depth 8 txt:- |
    awk 'NR > 1 {print $3}' | awk '
    function hex(s,    i, v) { v = 0; s = toupper(s); for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789ABCDEF", substr(s, i, 1)) - 1; return v }
    { r = hex(substr($1, 2, 2)); g = hex(substr($1, 4, 2)); b = hex(substr($1, 6, 2))
      hi = r > g ? (r > b ? r : b) : (g > b ? g : b); lo = r < g ? (r < b ? r : b) : (g < b ? g : b)
      if (hi - lo >= 60) strong++; if (lo >= 230) light++ }
    END { print strong + 0, light + 0 }')"
echo "window road: replay: at the button $strong pixels of the button's colour and $light of its icon, of 4096"
[ "$strong" -ge 500 ] && [ "$light" -ge 200 ] || fail "replay: no button drawn at ($gx, $gy)"
xdotool mousemove --window "$window" "$gx" "$gy" click 1 || fail "replay: xdotool could not click the button"
wait_gif '^button gif hidden$' || fail "replay: the click on the button did not leave the pause screen"
sleep 2
kill -0 "$game_pid" 2>/dev/null || fail "replay: the game ended on the replay screen"
screenshot replay
changed=$(compare -metric AE -fuzz 10% "$out/paused.png" "$out/replay.png" null: 2>&1 | awk '{print int($1)}')
echo "window road: replay: $changed pixels changed from the pause screen"
[ "$changed" -ge 20000 ] || fail "replay: the replay screen does not show ($changed pixels changed)"
xdotool key --window "$window" Escape || fail "replay: xdotool could not send Escape"
wait_gif '^button gif at [0-9]+ [0-9]+$' || fail "replay: Escape did not lead back to the pause screen ($(last_gif))"
quit_game draw

# 6. A click heard: the game's mix goes to a file (SDL's disk driver writes it at the pace of real time, 32-bit float
# stereo at 24 kHz). Escape opens the pause screen and x leaves for the menu, both buttons pressed from the keyboard;
# the interface's button sound (sample "sineFX_01") is found in the recording after the first key and nowhere
# before it.
finder="$(dirname "$game")/tools/quelmir-soundfind"
[ -x "$finder" ] || fail "sound: no sound finder at $finder"
recording="$out/menu-walk.raw"
rm -f "$recording"
export SDL_DISKAUDIOFILE="$recording"
road_audio=disk start_game sound --start-game london
unset SDL_DISKAUDIOFILE
sleep 2
# The recording's length when the first key goes: the file grows at 24000 frames of 8 bytes a second.
keyed_at=$(awk -v b="$(stat -c %s "$recording" 2>/dev/null || echo 0)" 'BEGIN {printf "%.2f", b / 192000}')
xdotool key --window "$window" Escape || fail "sound: xdotool could not send Escape"
sleep 3
xdotool key --window "$window" x || fail "sound: xdotool could not send x"
sleep 3
kill -0 "$game_pid" 2>/dev/null || fail "sound: the game ended during the menu walk"
# The menu may still be flying to the city screen: kept to look at, not judged as a drawn city.
import -window "$window" "$out/sound-menu.png" 2>>"$out/import.log" || fail "sound: no screenshot of the menu"
quit_game sound
read -r _ _ _ before_at _ _ before <<<"$("$finder" "$recording" sineFX_01 --until "$(awk -v t="$keyed_at" 'BEGIN {print (t > 0.8 ? t - 0.8 : 0)}')" | tail -n 1)"
read -r _ _ _ after_at _ _ after <<<"$("$finder" "$recording" sineFX_01 --from "$keyed_at" | tail -n 1)"
echo "window road: sound: first key at ${keyed_at} s of the recording; best click match ${before:-none} before it (at ${before_at:-?} s), ${after:-none} after it (at ${after_at:-?} s)"
awk -v m="${after:-0}" 'BEGIN {exit !(m >= 0.9)}' || fail "sound: the button's click is not heard after the keys (match ${after:-none})"
awk -v m="${before:-1}" 'BEGIN {exit !(m < 0.6)}' || fail "sound: a click is heard before any key was pressed (match ${before:-none})"

echo "window road: passed (screenshots in $out)"
