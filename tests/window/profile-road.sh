#!/bin/bash
# The sub-profiles of the China edition in a real window: the game starts on an X server (Xvfb) with the
# anti-addiction desktop kit (QUELMIR_PLATFORM=gamecenterchina) on a fresh data folder, so the loading screen's
# play arrow leads to the profile selection with its create card alone. The mouse (xdotool) presses the create button where the game prints it, steps
# the icon and the colour on with their arrows, confirms, and logs the new sub-profile in; a player who never played
# starts on the tutorial, where a line is drawn by the mouse between two stations (seen on the screenshot in a
# new strong colour). Out of the game with the pause screen, home, and the game quits cleanly.
# Each step is checked on the game's own log lines; screenshots of every screen go to the output folder.
# Usage: profile-road.sh GAME OUTPUT_DIR. Exit 0 when it held, 1 otherwise, 77 (skipped) without Xvfb, xdotool or
# ImageMagick's import and convert.
game=$1
out=$2
for tool in Xvfb xdotool import convert; do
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
    echo "profile road: FAILED: $*"
    [ -f "$log" ] && tail -n 30 "$log"
    finish
    exit 1
}
# Waits up to $2 tenths of a second for the game's log to hold the line $1 at least $3 times (1 by default).
await() {
    for _ in $(seq 1 "$2"); do
        [ "$(grep -cF "$1" "$log" 2>/dev/null)" -ge "${3:-1}" ] && return 0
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
# Presses button $1 where the game says it stands, again while a flight still locks the screen, until the log holds
# the line $2 at least $3 times.
press_until() {
    for _ in $(seq 1 10); do
        at=$(await_button "$1" 100) || break
        xdotool mousemove --window "$window" $at click 1 || fail "xdotool could not click $1"
        # The screen may take a while to go, and its button hides as it does.
        for _ in $(seq 1 30); do
            [ "$(grep -cF "$2" "$log")" -ge "$3" ] && return 0
            sleep 0.1
        done
    done
    [ "$(grep -cF "$2" "$log")" -ge "$3" ] && return 0
    fail "pressing $1 did not lead to: $2"
}
shot() {
    import -window "$window" "$out/$1.png" 2>"$out/import.log" || fail "no screenshot $1"
    colours=$(convert "$out/$1.png" -format '%k' info: 2>/dev/null || echo 0)
    [ "$colours" -ge 20 ] || fail "the screenshot $1 shows $colours colour(s)"
}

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
env -u QUELMIR_API_HOST -u QUELMIR_CHALLENGE_HOST -u QUELMIR_LEADERBOARD_HOST -u QUELMIR_AA_PLAY_SECONDS \
    -u QUELMIR_AA_REAL_NAME QUELMIR_PLATFORM=gamecenterchina \
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy QUELMIR_DATA_DIR="$out/data" \
    "$game" --print-station-screen-positions >"$log" 2>&1 &
game_pid=$!
window=""
for _ in $(seq 1 200); do
    window=$(xdotool search --onlyvisible --name '^Quelmir$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before showing its window"
    sleep 0.1
done
[ -n "$window" ] || fail "no window named Quelmir within 20 s"

# 1. A fresh player leaves the loading screen by its play arrow, for the selection with only the create card.
await "LoadingScreen: Transitioning out to tutorial after" 300
at=$(await_button loadingplay 150) || fail "the loading screen shows no play arrow"
sleep 1
shot loading
press_until loadingplay "LoadingScreen: Moving to the select profile screen." 1
await "Menu: Setting option to SelectProfile." 100
at=$(await_button profilecreate 150) || fail "the selection shows no create button"
echo "profile road: create button at ($at)"
sleep 1
shot select-empty
# 2. The kit registers the player; the look screen opens. The icon and the colour go on by their arrows.
press_until profilecreate "Menu: Setting option to CreateEditProfile." 1
await_button profileconfirm 150 >/dev/null || fail "the look screen shows no confirm button"
sleep 1
shot create-first
for choice in profileicon profileicon profilecolor profilecolor; do
    at=$(await_button "$choice" 50) || fail "the look screen shows no $choice arrow"
    xdotool mousemove --window "$window" $at click 1 || fail "xdotool could not click $choice"
    sleep 0.4
done
sleep 0.5
shot create-chosen
cmp -s "$out/create-first.png" "$out/create-chosen.png" && fail "the arrows changed nothing on the look screen"
# 3. Confirmed: back on the selection, now with the new sub-profile's card first.
press_until profileconfirm "Menu: Setting option to SelectProfile." 2
at=$(await_button profilelogin 150) || fail "the selection shows no login button for the new sub-profile"
echo "profile road: login button at ($at)"
sleep 1
shot select-created
# 4. Logged in: the kit lets the player in, and a player who never played starts the tutorial.
press_until profilelogin "GameCenterChinaPlatform: The anti-addiction kit answered" 1
await "GameController: Starting CLASSIC game on tutorial." 300
grep -qF "ProfileAaProfiles: No saved sub-profile" "$log" && fail "the login found no saved sub-profile"
echo "profile road: $(grep -F 'GameCenterChinaPlatform: The anti-addiction kit answered' "$log" | tr '\n' ' ')"

# 5. A line drawn by hand between the first two stations the game prints.
positions=""
for _ in $(seq 1 100); do
    positions=$(grep -E '^station [0-9]+ at -?[0-9]+ -?[0-9]+$' "$log" |
        awk '{last[$2] = $4 " " $5} END {for (id in last) print id, last[id]}' | sort -n | head -n 2)
    [ "$(echo "$positions" | grep -c .)" -ge 2 ] && break
    sleep 0.2
done
[ "$(echo "$positions" | grep -c .)" -ge 2 ] || fail "the tutorial printed fewer than two station positions"
sleep 3
positions=$(grep -E '^station [0-9]+ at -?[0-9]+ -?[0-9]+$' "$log" |
    awk '{last[$2] = $4 " " $5} END {for (id in last) print id, last[id]}' | sort -n | head -n 2)
read -r _ ax ay <<<"$(echo "$positions" | sed -n 1p)"
read -r _ bx by <<<"$(echo "$positions" | sed -n 2p)"
echo "profile road: drawing from ($ax, $ay) to ($bx, $by)"
shot game-before
drag=(mousemove --window "$window" "$ax" "$ay" mousedown 1)
for step in $(seq 1 12); do
    drag+=(sleep 0.03 mousemove --window "$window" $((ax + (bx - ax) * step / 12)) $((ay + (by - ay) * step / 12)))
done
drag+=(sleep 0.1 mouseup 1)
xdotool "${drag[@]}" || fail "xdotool could not drag the mouse"
sleep 1.5
shot game-line
# The colour most often new in the box around both stations, if it is a strong one (a line's, not a grey shade).
left=$(( (ax < bx ? ax : bx) - 30 )); top=$(( (ay < by ? ay : by) - 30 ))
width=$(( (ax > bx ? ax - bx : bx - ax) + 60 )); height=$(( (ay > by ? ay - by : by - ay) + 60 ))
[ "$left" -lt 0 ] && left=0
[ "$top" -lt 0 ] && top=0
box="${width}x${height}+${left}+${top}"
pixels() { convert "$1" -crop "$box" +repage -depth 8 txt:- | awk 'NR > 1 {print $3}'; }
read -r colour after before <<<"$(paste -d ' ' <(pixels "$out/game-before.png") <(pixels "$out/game-line.png") | awk '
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
echo "profile road: line colour $colour on $after pixels after the drag, $before before (stations $distance px apart)"
[ "$colour" != "none" ] || fail "no new strong colour between the stations after the drag"
[ "$after" -ge $((distance * 3)) ] || fail "only $after pixels of $colour between the stations, not a line"
[ "$before" -le $((after / 10)) ] || fail "$colour was there before the drag already ($before pixels)"

# True once the menu took an option after the tutorial started.
menu_after_game() {
    started=$(grep -nF 'GameController: Starting CLASSIC game on tutorial.' "$log" | tail -n 1 | cut -d: -f1)
    option=$(grep -nF 'Menu: Setting option to' "$log" | tail -n 1 | cut -d: -f1)
    [ -n "$started" ] && [ -n "$option" ] && [ "$option" -gt "$started" ]
}
# 6. Out of the game through the pause screen, tried again while the game was still too busy to take the keys,
# and home with Escape.
for _ in $(seq 1 6); do
    xdotool key --window "$window" Escape || fail "xdotool could not send Escape"
    sleep 2
    xdotool key --window "$window" x || fail "xdotool could not send x"
    for _ in $(seq 1 30); do
        menu_after_game && break 2
        sleep 0.1
    done
done
menu_after_game || fail "the game was not left for the menu"
for _ in $(seq 1 10); do
    grep 'Menu: Setting option to' "$log" | tail -n 1 | grep -qF "Menu: Setting option to Home." && break
    xdotool key --window "$window" Escape || fail "xdotool could not send Escape"
    sleep 2
done
grep 'Menu: Setting option to' "$log" | tail -n 1 | grep -qF "Menu: Setting option to Home." ||
    fail "not home after leaving the game: $(grep 'Menu: Setting option to' "$log" | tail -n 1)"
sleep 1
shot home

# 7. Quit.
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
echo "profile road: a sub-profile was created, logged in, drew a line in the tutorial and went home; screenshots in $out"
