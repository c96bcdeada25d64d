#!/bin/sh
# The window's X server goes away under a game being played (the session closed, the server killed): the game
# saves as a quit does and ends without a crash, and the next start (headless) resumes that save.
# Usage: display-lost.sh GAME DATA_DIR. Exit 0 when it held, 1 otherwise, 77 (skipped) without Xvfb.
game=$1
data=$2
command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
rm -rf "$data"
mkdir -p "$data"
log="$data/game.log"

fail() {
    echo "display lost: FAILED: $*"
    [ -f "$log" ] && tail -n 40 "$log"
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
    exit 1
}

# A display number of the server's own choosing, so that runs side by side never meet.
exec 3>"$data/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp >"$data/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do
    [ -s "$data/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.1
done
[ -s "$data/display" ] || fail "Xvfb did not tell its display"
DISPLAY=":$(head -n 1 "$data/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy QUELMIR_DATA_DIR="$data" \
    "$game" --start-game london >"$log" 2>&1 &
game_pid=$!
# Until the game's clock has run a little.
for _ in $(seq 1 600); do
    grep -q 'Game: audioTimeScale\|GameController: Starting CLASSIC game on london' "$log" 2>/dev/null && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before the display went"
    sleep 0.1
done
grep -q 'GameController: Starting CLASSIC game on london' "$log" || fail "the game did not start"
sleep 3
kill "$xvfb_pid"
xvfb_pid=""
# A watchdog ends a game that hangs (an ended child stays a zombie until waited for, so it is waited for).
( sleep 30; kill -9 "$game_pid" 2>/dev/null ) &
watchdog=$!
wait "$game_pid"
status=$?
kill "$watchdog" 2>/dev/null
game_pid=""
[ "$status" -ne 137 ] || fail "the game did not end after its display went"
[ "$status" -eq 0 ] || fail "the game ended with status $status"
grep -q 'Host: the connection to the display was lost; saving and leaving.' "$log" || fail "no line of the loss"
! grep -q 'AddressSanitizer\|runtime error' "$log" || fail "a sanitizer report at exit"
[ -f "$data/savegame.dat" ] || fail "no saved game"
grep -q 'GameController: Saved CLASSIC game on london' "$log" || fail "the game was not saved"
# The next start finds the game where the loss left it.
again=$(QUELMIR_DATA_DIR="$data" "$game" --headless --frames 30 2>&1) || fail "the next start failed: $again"
echo "$again" | grep -q 'Game: Resumed CLASSIC game on london' || fail "the next start did not resume: $again"
echo "display lost: the game saved and ended cleanly"
