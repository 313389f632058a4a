#!/usr/bin/env bash
# The real program with a hard piece as its title music or its match music,
# in Xvfb with SDL's disk driver, as a player would meet it: does the title
# show, does Space start the match, does Esc end the game, and how much does
# stderr get.
#   bench/hard_music.sh GAME BENCH_MUSIC
# GAME: the built program; BENCH_MUSIC: bench_music, which makes the pieces.
set -uo pipefail
game=$(realpath "$1")
maker=$(realpath "$2")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ballgame_hard_music.XXXXXX")
# shellcheck source=tests/e2e/xserver.sh
. "$source_dir/tests/e2e/xserver.sh"
cd "$source_dir" || exit 1

"$maker" make "$work" || exit 1
start_xvfb 640x480

# one PIECE SLOT: slot is miyabi.mid (title) or chageki_gm.mid (match).
one() {
  local piece=$1 slot=$2 folder="$work/game" log="$work/game.log" pressed code=none ended=no
  rm -rf "$folder" && mkdir -p "$folder" && cp -R img BGM "$folder/" && cp "$work/$piece.mid" "$folder/BGM/$slot"
  (cd "$folder" && exec env DISPLAY="$display" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$game") \
    >"$log" 2>&1 &
  game_pid=$!
  local steps
  steps=$( (wait_for_title >/dev/null && start_match >/dev/null && echo "title, match") 2>/dev/null || echo "stuck")
  sleep 3
  DISPLAY=$display xdotool key Escape
  pressed=$(now)
  local until_time
  until_time=$(deadline 10)
  while running && before "$until_time"; do sleep 0.05; done
  if running; then
    kill -KILL "$game_pid"
    wait "$game_pid" 2>/dev/null
  else
    wait "$game_pid"
    code=$?
    ended="after $(awk -v a="$(now)" -v b="$pressed" 'BEGIN { printf "%.2f", a - b }') s"
  fi
  game_pid=""
  printf '%-15s as %-15s %-13s Esc ends it: %-12s exit %-4s stderr %s bytes, %s lines\n' "$piece" "$slot" "$steps" \
    "$ended" "$code" "$(wc -c <"$log")" "$(wc -l <"$log")"
}

for piece in escape dense dense_beats one_tick_1000 struck_2048; do
  one "$piece" miyabi.mid
  one "$piece" chageki_gm.mid
done
