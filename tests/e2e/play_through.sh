#!/usr/bin/env bash
# Plays the built game in a private X server: the opening fades in, the title
# shows, Space starts the match, the match draws and sounds, Esc ends the
# program with exit code 0.
#   play_through.sh GAME SOURCE_DIR
set -uo pipefail

game=$1
source_dir=$2
work=$(mktemp -d)
xvfb_pid=""
game_pid=""

cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- game output (last lines) ---" >&2
  tail -n 20 "$work/game.log" >&2 2>/dev/null
  exit 1
}

# Seconds since the start, with a fraction.
now() { date +%s.%N; }
before() { awk -v a="$(now)" -v b="$1" 'BEGIN { exit !(a < b) }'; }
deadline() { awk -v a="$(now)" -v s="$1" 'BEGIN { printf "%.3f", a + s }'; }
greater() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# A 640x480 screen, so the full-screen window covers it exactly; black root.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -br 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
until_time=$(deadline 30)
while [ ! -s "$work/display" ]; do
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
  before "$until_time" || fail "Xvfb gave no display number"
  sleep 0.1
done
display=":$(tr -d '[:space:]' <"$work/display")"

# Takes a screenshot into a new file and prints the file's name.
screenshot() {
  local file
  file=$(mktemp "$work/shot.XXXXXX") || return 1
  import -display "$display" -window root "png:$file" 2>/dev/null || return 1
  echo "$file"
}
brightness() { identify -format '%[fx:mean]' "$1"; }
# Root-mean-square difference of two pictures, 0 (same) to 1.
# (compare's status says whether they differ; the figure is what counts.)
difference() { { compare -metric RMSE "$1" "$2" null: 2>&1 || true; } | sed -n 's/.*(\(.*\)).*/\1/p'; }
# Bytes of sound that are not silence, in the last part of the file.
sounding() { tail -c 262144 "$work/sound.raw" 2>/dev/null | tr -d '\0' | head -c 64 | wc -c; }
size_of() { stat -c %s "$work/sound.raw" 2>/dev/null || echo 0; }
running() { kill -0 "$game_pid" 2>/dev/null; }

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

# The title: its picture, with the texts over the bottom part.
until_time=$(deadline 120)
while :; do
  running || fail "the game ended before the title"
  before "$until_time" || fail "the title never showed"
  f=$(screenshot) && [ -n "$f" ] && d=$(difference "$f" img/Start2.bmp) && [ -n "$d" ] && ! greater "$d" 0.1 && break
  sleep 0.25
done
echo "title shows (difference $d)"

# Space starts the match: the court replaces the title. The key is held a
# while so a frame sees it down; pressed again only if the match never came.
court=""
for attempt in 1 2 3; do
  DISPLAY=$display xdotool keydown space
  sleep 0.25
  DISPLAY=$display xdotool keyup space
  until_time=$(deadline 20)
  while before "$until_time"; do
    running || fail "the game ended on Space"
    f=$(screenshot) && [ -n "$f" ] || continue
    title=$(difference "$f" img/Start2.bmp)
    back=$(difference "$f" img/Back.bmp)
    back2=$(difference "$f" img/Back2.bmp)
    nearest=$(awk -v a="$back" -v b="$back2" 'BEGIN { print (a < b) ? a : b }')
    if greater "$title" 0.2 && greater "$title" "$nearest" && ! greater "$nearest" 0.25; then
      court=$f
      break 2
    fi
    sleep 0.25
  done
  echo "no match after Space (attempt $attempt)"
done
[ -n "$court" ] || fail "Space did not start the match"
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

# Esc ends the program, with its shut-down, and exit code 0.
DISPLAY=$display xdotool key Escape
pressed=$(now)
until_time=$(deadline 60)
while running; do
  before "$until_time" || fail "the game did not end after Esc"
  sleep 0.1
done
wait "$game_pid"
code=$?
game_pid=""
[ "$code" -eq 0 ] || fail "the game ended with exit code $code"
echo "Esc ends the game with exit code 0 after $(awk -v a="$(now)" -v b="$pressed" 'BEGIN { printf "%.1f", a - b }') s"
