#!/bin/sh
# A city's leaderboard in a real window: the game starts on an X server (Xvfb) on London, the keyboard (xdotool)
# leaves the game for the city screen, opens London's leaderboard with the leaderboard button's key (Up Arrow),
# where the histogram fetched from a loopback web API is drawn, and goes back with Escape. A screenshot of the
# leaderboard goes to the output folder.
# Usage: leaderboard-road.sh GAME OUTPUT_DIR. Exit 0 when it held, 1 otherwise, 77 (skipped) without Xvfb,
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
server_pid=""

finish() {
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
fail() {
    echo "leaderboard road: FAILED: $*"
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

# The web API: every GET answers the same histogram (the handshake's ping too); the asked paths are kept.
python3 - "$out/port" "$out/requests.log" <<'PY' >"$out/server.log" 2>&1 &
import http.server, sys
body = (b'{"platform":"android","histogram":{"can_be_graphed":true,"bucket_size":25,"buckets":'
        b'[3,9,20,42,80,130,170,190,185,160,120,90,60,40,25,15,9,5,3,2]}}')
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[2], "a") as f:
            f.write(self.requestline + "\n")
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1], "w") as f:
    f.write(str(server.server_port))
server.serve_forever()
PY
server_pid=$!
for _ in $(seq 1 50); do
    [ -s "$out/port" ] && break
    sleep 0.1
done
[ -s "$out/port" ] || fail "the loopback web API did not start (see $out/server.log)"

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
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy QUELMIR_DATA_DIR="$out/data" \
    QUELMIR_API_HOST="http://127.0.0.1:$(cat "$out/port")" "$game" --start-game london >"$log" 2>&1 &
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

# Out of the game through the pause screen: the menu lands on the city screen with London chosen.
# Tried again while the game was still too busy to take the keys.
for _ in $(seq 1 6); do
    xdotool key --window "$window" Escape || fail "xdotool could not send Escape"
    sleep 2
    xdotool key --window "$window" x || fail "xdotool could not send x"
    sleep 3
    grep -qF "Menu: Setting option to City." "$log" && break
done
await "Menu: Setting option to City." 10
sleep 2
import -window "$window" "$out/city.png" 2>"$out/import.log" || fail "no screenshot of the city screen"
# The key counts once the flight to the city screen has ended (the screen is locked meanwhile): pressed until
# the leaderboard opens.
for _ in $(seq 1 15); do
    xdotool key --window "$window" Up || fail "xdotool could not send Up"
    sleep 2
    grep -qF "Menu: Setting option to Leaderboard." "$log" && break
done
await "Menu: Setting option to Leaderboard." 10
await "LeaderboardPanel.DrawHistogram with filter Histogram in state Ready." 150
sleep 2
grep -q "GET /1/quelmir/leaderboards/arcade/london/ HTTP" "$out/requests.log" || fail "London's histogram was not asked for"
import -window "$window" "$out/leaderboard.png" 2>"$out/import.log" || fail "no screenshot of the leaderboard"
colours=$(convert "$out/leaderboard.png" -format '%k' info: 2>/dev/null || echo 0)
[ "$colours" -ge 20 ] || fail "the leaderboard's screenshot shows $colours colour(s)"

# And back to the city screen.
lines=$(grep -c "Menu: Setting option to City." "$log")
xdotool key --window "$window" Escape || fail "xdotool could not send Escape"
for _ in $(seq 1 50); do
    [ "$(grep -c "Menu: Setting option to City." "$log")" -gt "$lines" ] && break
    sleep 0.1
done
[ "$(grep -c "Menu: Setting option to City." "$log")" -gt "$lines" ] || fail "Escape did not lead back to the city screen"
sleep 1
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
echo "leaderboard road: London's leaderboard opened and closed; screenshot $out/leaderboard.png"
