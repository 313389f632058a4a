#!/usr/bin/env bash
# Plays the built game in a private X server: the opening fades in, the title
# shows, Space starts the match, the match draws and sounds, Esc ends the
# program with exit code 0.
#   play_through.sh GAME SOURCE_DIR
set -uo pipefail

game=$1
source_dir=$2
work=$(mktemp -d)
# shellcheck source=tests/e2e/xserver.sh
. "$(dirname "$0")/xserver.sh"

# A 640x480 screen, so the full-screen window covers it exactly; black root.
start_xvfb 640x480

# Bytes of sound that are not silence, in the last part of the file.
sounding() { tail -c 262144 "$work/sound.raw" 2>/dev/null | tr -d '\0' | head -c 64 | wc -c; }
size_of() { stat -c %s "$work/sound.raw" 2>/dev/null || echo 0; }

cd "$source_dir" || fail "no source folder $source_dir"
DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" \
  "$game" >"$work/game.log" 2>&1 &
game_pid=$!
echo "game started on $display"

# The opening fades in from black: once it shows at all, a later picture is
# clearly brighter.
until_time=$(deadline 120)
first=""
while :; do
  running || fail "the game ended during the opening"
  before "$until_time" || fail "the opening never showed"
  f=$(screenshot) && [ -n "$f" ] && greater "$(brightness "$f")" 0.02 && { first=$(brightness "$f"); break; }
  sleep 0.2
done
echo "opening shows at brightness $first"
until_time=$(deadline 120)
while :; do
  running || fail "the game ended during the opening"
  before "$until_time" || fail "the opening did not grow brighter than $first"
  f=$(screenshot) && [ -n "$f" ] && greater "$(brightness "$f")" "$(awk -v a="$first" 'BEGIN { print a + 0.1 }')" && break
  sleep 0.2
done
echo "opening fades in: brightness $(brightness "$f")"

wait_for_title
start_match
echo "match shows (court $nearest, title $title)"

# The match goes on drawing: a later picture differs (the countdown, the ball).
until_time=$(deadline 60)
while :; do
  running || fail "the game ended during the match"
  before "$until_time" || fail "the match picture never changed"
  sleep 0.5
  f=$(screenshot) && [ -n "$f" ] && d=$(difference "$f" "$court") && [ -n "$d" ] && greater "$d" 0 && break
done
echo "match draws (change $d)"

# It sounds: the sound file grows, and what it has just got is not silence.
until_time=$(deadline 60)
start_size=$(size_of)
while :; do
  running || fail "the game ended during the match"
  before "$until_time" || fail "no sound: size $(size_of), sounding bytes $(sounding)"
  sleep 0.5
  [ "$(size_of)" -gt "$start_size" ] && [ "$(sounding)" -gt 0 ] && break
done
echo "match sounds ($(size_of) bytes written)"

end_with_escape
