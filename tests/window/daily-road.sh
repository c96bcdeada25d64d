#!/bin/sh
# The daily challenge in a real window, with no web API (the day's challenge is generated on the device): the
# game starts on an X server (Xvfb) on London, since a fresh data folder would start on the tutorial; the keyboard
# (xdotool) leaves it for the menu, Escape goes home, the mouse presses the daily challenge entry and the play
# button where the game prints them, the game's own prompt takes a typed nickname, and the day's game starts on
# the city, in the mode and on the seed that the day's date gives (worked out here on its own from the date).
# Screenshots of the home screen, the challenge screen, the prompt and the day's game go to the output folder.
# Usage: daily-road.sh GAME OUTPUT_DIR. Exit 0 when it held, 1 otherwise, 77 (skipped) without Xvfb, xdotool,
# ImageMagick's import or python3, or when the day's city is not one this build has.
game=$1
out=$2
for tool in Xvfb xdotool import python3; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
rm -rf "$out"
mkdir -p "$out/data"
log="$out/game.log"
xvfb_pid=""
game_pid=""

finish() {
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
fail() {
    echo "daily road: FAILED: $*"
    [ -f "$log" ] && tail -n 30 "$log"
    finish
    exit 1
}
# Waits up to $2 tenths of a second for the game's log to hold the line $1.
await() {
    for _ in $(seq 1 "$2"); do
        grep -qF "$1" "$log" 2>/dev/null && return 0
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for: $1"
        sleep 0.1
    done
    fail "no line '$1' within $(($2 / 10)) s"
}

# The last place the game printed for a button ("button NAME at X Y"), or nothing while it is hidden.
button_at() {
    line=$(grep -E "^button $1 (at [0-9]+ [0-9]+|hidden)$" "$log" 2>/dev/null | tail -n 1)
    case "$line" in
    *" at "*) echo "$line" | awk '{print $4, $5}' ;;
    esac
}
# Waits up to $2 tenths of a second for button $1 to be pressable, and prints where.
await_button() {
    for _ in $(seq 1 "$2"); do
        at=$(button_at "$1")
        [ -n "$at" ] && { echo "$at"; return 0; }
        kill -0 "$game_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
shot() {
    import -window "$window" "$out/$1.png" 2>"$out/import.log" || fail "no screenshot $1"
    colours=$(convert "$out/$1.png" -format '%k' info: 2>/dev/null || echo 0)
    [ "$colours" -ge 20 ] || fail "the screenshot $1 shows $colours colour(s)"
}

# The day's challenge, from the UTC date alone: the city, the mode and the seed every device gets that day.
python3 - >"$out/today" <<'PY'
import datetime
ids = ["london", "auckland", "barcelona", "berlin", "cairo", "chicago", "chongqing", "guangzhou", "hongkong",
       "istanbul", "lagos", "melbourne", "montreal", "mumbai", "nyc", "nyc1972", "osaka", "paris", "paris1937",
       "sanfrancisco", "santiago", "seoul", "shanghai", "singapore", "stockholm", "stpetersburg", "saopaulo",
       "washingtondc", "london1960"]
day = datetime.datetime.now(datetime.timezone.utc).date()
state = (day.year * (day.timetuple().tm_yday - 1)) & 0xFFFFFFFF
def generate():
    global state
    state = (state * 1103515245 + 12345) & 0x7FFFFFFF
    return state
seed = generate()
city = ids[generate() % len(ids)]
mode = "EXTREME" if generate() & 3 == 0 else "CLASSIC"
print(city, mode, seed)
PY
read -r city mode seed <"$out/today"
[ -n "$seed" ] || fail "could not work out today's challenge"
echo "daily road: today's challenge is $city in $mode, seed $seed"

# A display number of the server's own choosing, so that runs side by side never meet.
exec 3>"$out/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do
    [ -s "$out/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.1
done
[ -s "$out/display" ] || fail "Xvfb did not tell its display"
DISPLAY=":$(head -n 1 "$out/display")"
export DISPLAY
env -u QUELMIR_API_HOST -u QUELMIR_CHALLENGE_HOST -u QUELMIR_LEADERBOARD_HOST \
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy QUELMIR_DATA_DIR="$out/data" \
    "$game" --start-game london --print-station-screen-positions >"$log" 2>&1 &
game_pid=$!
window=""
for _ in $(seq 1 200); do
    window=$(xdotool search --onlyvisible --name '^Quelmir$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before showing its window"
    sleep 0.1
done
[ -n "$window" ] || fail "no window named Quelmir within 20 s"
await "GameController: Starting CLASSIC game on london" 300
await "DailyChallenge: Loading city " 100
grep -qF "DailyChallenge: Loading city $city on seed $seed." "$log" ||
    fail "the challenge is not $city on seed $seed: $(grep -F 'DailyChallenge: Loading city' "$log" | tail -n 1)"
if grep -qF "DailyChallenge: State = UnknownCity" "$log"; then
    echo "today's city $city is not in this build: skipped"
    finish
    exit 77
fi
sleep 2

# Out of the game through the pause screen to the city screen, tried again while the game was still too busy to
# take the keys; then home with Escape.
for _ in $(seq 1 6); do
    xdotool key --window "$window" Escape || fail "xdotool could not send Escape"
    sleep 2
    xdotool key --window "$window" x || fail "xdotool could not send x"
    sleep 3
    grep -qF "Menu: Setting option to City." "$log" && break
done
await "Menu: Setting option to City." 10
sleep 2
for _ in $(seq 1 10); do
    [ -n "$(button_at daily)" ] && break
    xdotool key --window "$window" Escape || fail "xdotool could not send Escape"
    sleep 2
done
at=$(await_button daily 100) || fail "the home screen shows no daily challenge entry to press"
echo "daily road: daily challenge entry at ($at)"
shot home
# Pressed where the game says it stands; again while a flight still locks the screen.
for _ in $(seq 1 10); do
    at=$(button_at daily)
    [ -n "$at" ] && { xdotool mousemove --window "$window" $at click 1 || fail "xdotool could not click"; }
    sleep 1
    grep -qF "Menu: Setting option to DailyChallenge." "$log" && break
done
await "Menu: Setting option to DailyChallenge." 10
at=$(await_button dailyplay 150) || fail "the daily challenge screen shows no play button to press"
echo "daily road: play button at ($at)"
sleep 1
shot challenge
for _ in $(seq 1 10); do
    at=$(button_at dailyplay)
    [ -n "$at" ] && { xdotool mousemove --window "$window" $at click 1 || fail "xdotool could not click"; }
    sleep 1
    grep -qF "Main: Asking the player for a nickname." "$log" && break
done
await "Main: Asking the player for a nickname." 10
sleep 1
xdotool type --window "$window" --delay 80 "Rider" || fail "xdotool could not type the nickname"
sleep 1
shot nickname
xdotool key --window "$window" Return || fail "xdotool could not send Return"
await "DailyChallengeScreen: Starting the daily game on" 100
grep -qF "DailyChallengeScreen: Starting the daily game on $city in $mode, seed $seed." "$log" ||
    fail "the day's game is not $city in $mode on seed $seed: $(grep -F 'Starting the daily game' "$log" | tail -n 1)"
await "GameController: Starting $mode game on $city." 300
sleep 3
shot game

kill -TERM "$game_pid"
for _ in $(seq 1 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not quit within 10 s"
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game quit with status $status"
! grep -q 'AddressSanitizer\|runtime error' "$log" || fail "a sanitizer report"
finish
echo "daily road: the day's game started on $city in $mode, seed $seed; screenshots in $out"
