#!/bin/sh
# The edition's achievement panel and the publisher's credits in a real window: the game starts on an X server
# (Xvfb) on London, since a fresh data folder would start on the tutorial; the keyboard (xdotool) leaves it for
# the menu and Escape goes home; the mouse presses the achievements button, which flies to the grid, the
# explorer's icon, which opens its detail, and the sandbox selector, where the game prints them; Escape goes back
# to the grid and home; the home screen's back arrow opens the credits, whose publisher's column scrolls up by
# itself and stops where a mouse drag leaves it. Screenshots go to the output folder.
# Usage: achievement-road.sh GAME OUTPUT_DIR. Exit 0 when it held, 1 otherwise, 77 (skipped) without Xvfb,
# xdotool, ImageMagick's import or python3.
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
    echo "achievement road: FAILED: $*"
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
# Presses button $1 where the game prints it, and waits for the menu to take option $2.
press() {
    at=$(await_button "$1" 200) || fail "no button $1 to press"
    echo "achievement road: $1 at ($at)"
    for _ in $(seq 1 5); do
        xdotool mousemove --window "$window" $at click 1 || fail "xdotool could not click"
        sleep 1.5
        grep -qF "Menu: Setting option to $2." "$log" && return 0
        at=$(button_at "$1")
        [ -n "$at" ] || break
    done
    await "Menu: Setting option to $2." 50
}
# The last place the game printed for the credits column ("X Y moving|still"), or nothing while it is hidden.
column_at() {
    grep -E "^credits column at " "$log" 2>/dev/null | tail -n 1 | awk '{print $4, $5, $6}'
}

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
env -u QUELMIR_API_HOST SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy QUELMIR_DATA_DIR="$out/data" \
    QUELMIR_PUBLISHER_STATS_HOST="http://127.0.0.1:9" \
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
sleep 2

# Out of the game through the pause screen, then home with Escape.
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
    [ -n "$(button_at achievements)" ] && break
    xdotool key --window "$window" Escape || fail "xdotool could not send Escape"
    sleep 2
done
shot home

press achievements AchievementSystem
sleep 1
shot grid
press achievementicon AchieveInfoPanel
sleep 1
shot detail
at=$(await_button achievementsandbox 100) || fail "no sandbox selector to press"
xdotool mousemove --window "$window" $at click 1 || fail "xdotool could not click"
sleep 1
shot sandbox

# Back to the grid, then home.
xdotool key --window "$window" Escape || fail "xdotool could not send Escape"
await "Menu: Setting option to AchievementSystem." 50
for _ in $(seq 1 6); do
    sleep 2
    grep -qF "Menu: Setting option to Home." "$log" && [ "$(grep -cF "Menu: Setting option to Home." "$log")" -ge 2 ] && break
    xdotool key --window "$window" Escape || fail "xdotool could not send Escape"
done
at=$(await_button credits 100) || fail "no way home from the grid"

# The credits: the publisher's column scrolls up by itself, then a mouse drag stops it where it is dropped.
press credits Credits
first=""
for _ in $(seq 1 100); do
    first=$(column_at)
    [ -n "$first" ] && break
    sleep 0.1
done
[ -n "$first" ] || fail "the credits show no publisher's column"
sleep 3
later=$(column_at)
y0=$(echo "$first" | awk '{print $2}')
y1=$(echo "$later" | awk '{print $2}')
[ "$y1" -lt "$y0" ] || fail "the column did not scroll up: from $first to $later"
echo "achievement road: the column scrolled from ($first) to ($later)"
shot credits
x=$(echo "$later" | awk '{print $1}')
y=$(echo "$later" | awk '{print $2}')
xdotool mousemove --window "$window" "$x" "$y" mousedown 1 || fail "xdotool could not press"
for step in 1 2 3 4 5 6; do
    xdotool mousemove --window "$window" "$x" $((y - 15 * step)) || fail "xdotool could not drag"
    sleep 0.1
done
xdotool mouseup 1 || fail "xdotool could not let go"
sleep 1
dropped=$(column_at)
case "$dropped" in
*" still") ;;
*) fail "the column still scrolls by itself after the drag: $dropped" ;;
esac
sleep 2
[ "$(column_at)" = "$dropped" ] || fail "the column moved after it was dropped: $dropped, then $(column_at)"
echo "achievement road: dragged to ($dropped)"
finish
echo "achievement road: held"
exit 0
