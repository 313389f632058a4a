#!/usr/bin/env bash
# The real program with a hard piece as its title music or its match music,
# in Xvfb with SDL's disk driver, as a player would meet it: does the title
# show, does Space start the match, does Esc end the game, and how much does
# stderr get.
#   bench/hard_music.sh GAME BENCH_MUSIC [PIECE...]
# GAME: the built program; BENCH_MUSIC: bench_music, which makes the pieces;
# PIECE: escape, dense, dense_beats, one_tick_1000, struck_2048 (default all).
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
  # The title and Space, given 45 s at most.
  local steps="$work/steps" watch
  echo stuck >"$steps"
  ( (wait_for_title >/dev/null && echo "title" >"$steps" && start_match >/dev/null && echo "title, match" >"$steps") \
     2>/dev/null ) &
  watch=$!
  local until_steps
  until_steps=$(deadline 45)
  while kill -0 "$watch" 2>/dev/null && before "$until_steps"; do sleep 0.2; done
  kill "$watch" 2>/dev/null
  wait "$watch" 2>/dev/null
  steps=$(cat "$steps")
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

pieces=("${@:3}")
[ ${#pieces[@]} -gt 0 ] || pieces=(escape dense dense_beats one_tick_1000 struck_2048)
for piece in "${pieces[@]}"; do
  one "$piece" miyabi.mid
  one "$piece" chageki_gm.mid
done
