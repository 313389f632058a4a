#!/usr/bin/env bash
# Measures the real game presenting in a private X server (no window
# manager), the median of 5 runs for each screen size: process CPU per match
# frame, presents a second, peak RSS, start to the first presented frame, and
# the CPU the game takes while its window is hidden. A benchmark, not a test.
#   bench/present.sh GAME [RUNS [SIZE...]]   (from anywhere; runs the game
#     from the repository root, where img/ and BGM/ are; sizes default to
#     640x480 1920x1080 3840x2160)
set -uo pipefail

game=$(realpath "$1")
runs=${2:-5}
shift $(($# < 2 ? $# : 2))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(640x480 1920x1080 3840x2160)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
# shellcheck source=tests/e2e/xserver.sh
. "$source_dir/tests/e2e/xserver.sh"

cc -shared -fPIC -O2 -o "$work/counter.so" "$source_dir/bench/present_counter.c" -ldl || exit 1
tick=$(getconf CLK_TCK)

presents() { local n; n=$(awk '{ print $1 }' "$work/count" 2>/dev/null); echo "${n:-0}"; }
first_ns() { awk '{ print $2 }' "$work/count"; }
# User and system CPU of the whole process (every thread), in clock ticks.
cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$game_pid/stat"; }
now_ns() { date +%s%N; }
wait_presents() {
  local until=$((SECONDS + 60))
  while [ "$(presents)" -lt "$1" ]; do
    [ $SECONDS -lt $until ] && kill -0 "$game_pid" 2>/dev/null || { echo "no $1 presents" >&2; return 1; }
    sleep 0.05
  done
}
# Ends a run that went wrong.
abort_run() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  game_pid=""
  stop_xvfb
  return 1
}
median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# One run on a screen of the given size; prints
# "cpu_ms_per_frame presents_per_s hwm_mb first_frame_ms hidden_cpu_percent".
run_once() {
  trap abort_run EXIT  # this runs in a subshell of its own
  start_xvfb "$1"
  rm -f "$work/count"
  cd "$source_dir" || return 1
  local start
  start=$(now_ns)
  DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy PRESENT_COUNT_FILE="$work/count" \
    LD_PRELOAD="$work/counter.so" "$game" >/dev/null 2>&1 &
  game_pid=$!
  wait_presents 1 || { abort_run; return 1; }
  local first=$(( ($(first_ns) - start) / 1000000 ))
  # The fade takes 255 frames; then Space starts the match.
  wait_presents 300 || { abort_run; return 1; }
  DISPLAY=$display xdotool keydown space
  sleep 0.3
  DISPLAY=$display xdotool keyup space
  sleep 4  # the countdown; then the match plays
  local c0 n0 p0 c1 n1 p1 t0 t1  # the count and its time read together
  c0=$(cpu_ticks); read -r n0 _ p0 <"$work/count"
  sleep 10
  c1=$(cpu_ticks); read -r n1 _ p1 <"$work/count"
  local per_frame rate
  per_frame=$(awk -v c=$((c1 - c0)) -v n=$((n1 - n0)) -v t="$tick" 'BEGIN { printf "%.3f", c * 1000 / t / n }')
  # Presents over the time between the first and the last of them.
  rate=$(awk -v n=$((n1 - n0)) -v d=$((p1 - p0)) 'BEGIN { printf "%.2f", n * 1e9 / d }')
  # Hidden: the window unmapped for 5 s.
  local window
  window=$(DISPLAY=$display xdotool search --pid "$game_pid" 2>/dev/null | head -1)
  DISPLAY=$display xdotool windowunmap "$window"
  sleep 1
  c0=$(cpu_ticks); t0=$(now_ns)
  sleep 5
  c1=$(cpu_ticks); t1=$(now_ns)
  local hidden
  hidden=$(awk -v c=$((c1 - c0)) -v d=$((t1 - t0)) -v t="$tick" 'BEGIN { printf "%.1f", c / t * 1e9 / d * 100 }')
  DISPLAY=$display xdotool windowmap "$window"
  sleep 0.5
  local hwm
  hwm=$(awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$game_pid/status")
  DISPLAY=$display xdotool key Escape
  local until=$((SECONDS + 30))
  while kill -0 "$game_pid" 2>/dev/null && [ $SECONDS -lt $until ]; do sleep 0.1; done
  kill "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
  game_pid=""
  stop_xvfb
  echo "$per_frame $rate $hwm $first $hidden"
}

for screen in "${sizes[@]}"; do
  : >"$work/results"
  for ((i = 1; i <= runs; ++i)); do
    r=$(run_once "$screen") || { echo "run $i on $screen failed" >&2; continue; }
    echo "$screen run $i: cpu/frame ${r%% *} ms, rest: $r" >&2
    echo "$r" >>"$work/results"
  done
  col() { awk -v k="$1" '{ print $k }' "$work/results" | median; }
  echo "$screen (median of $(wc -l <"$work/results")): CPU per match frame $(col 1) ms," \
    "presents a second $(col 2), peak RSS $(col 3) MB, first frame $(col 4) ms, hidden window CPU $(col 5) %"
done
