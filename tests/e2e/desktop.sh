#!/usr/bin/env bash
# The game on a real desktop, a 1920x1080 screen. With no window manager: a
# window that covered a bar and went leaves the bar black again; the screen
# changes size and the court fills the new one. With openbox: the game
# covers the screen, and its frames around a minimise and restore come one
# at a time; openbox killed, a game started after still covers the screen;
# its window destroyed by another program, the game ends with a line.
#   desktop.sh GAME SOURCE_DIR
set -uo pipefail

game=$1 source_dir=$2 work=$(mktemp -d)
# shellcheck source=tests/e2e/xserver.sh
. "$(dirname "$0")/xserver.sh"
wm_pid=""
trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; cleanup' EXIT
cd "$source_dir" || fail "no source folder $source_dir"
# The tests' own present counter: every present's time, and every call of
# SDL's event pump that took over 20 ms.
cc -shared -fPIC -O2 -o "$work/counter.so" bench/present_counter.c -ldl || fail "no present counter"

start_game() {
  : >"$work/times"
  : >"$work/pump"
  # (A sanitizer build wants its runtime first; the counter needs none.)
  DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy PRESENT_TIMES_FILE="$work/times" \
    PRESENT_PUMP_FILE="$work/pump" LD_PRELOAD="$work/counter.so" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$game" >"$work/game.log" 2>&1 &
  game_pid=$!
  echo "game started on $display"
  wait_for_title
  window=$(DISPLAY=$display xdotool search --pid "$game_pid" 2>/dev/null | head -1)
  [ -n "$window" ] || fail "no window of the game"
}
geometry() { DISPLAY=$display xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'; }
# The window covers the screen within 10 s.
expect_cover() {
  local until_time g
  until_time=$(deadline 10)
  while g=$(geometry) && [ "$g" != "$screen_size" ]; do
    before "$until_time" || fail "the window is $g on a $screen_size screen"
    sleep 0.1
  done
}
# The brightest pixel of the bar left of the picture.
left_bar() {
  local f
  f=$(screenshot) || fail "no screenshot"
  convert "$f" -crop "$(((${screen_size%x*} - shown_w) / 2))x${screen_size#*x}+0+0" +repage \
    -format '%[fx:maxima]' info: 2>/dev/null
}
bar_black_within() {  # SECONDS WHAT
  local until_time b
  until_time=$(deadline "$1")
  while b=$(left_bar) && greater "$b" 0; do
    before "$until_time" || fail "$2: the left bar is not black ($b)"
    sleep 0.05
  done
}
title_shows_within() {  # SECONDS WHAT
  local until_time f d=""
  until_time=$(deadline "$1")
  while :; do
    f=$(picture) && [ -n "$f" ] && d=$(difference "$f" img/Start2.bmp) && [ -n "$d" ] && ! greater "$d" 0.1 && break
    before "$until_time" || fail "$2: the title does not fill the picture's place (difference $d)"
    sleep 0.2
  done
}

# --- No window manager.
start_xvfb 1920x1080
start_game
expect_cover
bar_black_within 1 "at start"
DISPLAY=$display xlogo -geometry 200x300+10+100 2>/dev/null &
xlogo_pid=$!
sleep 1
greater "$(left_bar)" 0 || fail "xlogo did not show over the bar"
kill "$xlogo_pid"
wait "$xlogo_pid" 2>/dev/null
# Its window goes with its connection; a few frames later the bar is black.
sleep 0.1
b=$(left_bar)
greater "$b" 0 && fail "0.1 s after xlogo closed the left bar is not black ($b)"
echo "the bar is black again 0.1 s after xlogo closed"

# Xvfb knows only the size it started with; the others are added.
for mode in 1280x720 800x600; do
  w=${mode%x*} h=${mode#*x}
  DISPLAY=$display xrandr --newmode "$mode" 0 "$w" "$w" "$w" "$w" "$h" "$h" "$h" "$h" || fail "no mode $mode"
  DISPLAY=$display xrandr --addmode screen "$mode" || fail "mode $mode not added"
done
for mode in 1280x720 800x600 1920x1080; do
  DISPLAY=$display xrandr --output screen --mode "$mode" || fail "the screen did not change to $mode"
  screen_is "$mode"
  expect_cover
  title_shows_within 5 "on the $mode screen"
  [ "$mode" = 800x600 ] || bar_black_within 1 "on the $mode screen"
  echo "the screen changed to $mode: the window covers it, the title fills it"
done
end_with_escape

# --- openbox.
DISPLAY=$display openbox >"$work/wm.log" 2>&1 &
wm_pid=$!
until_time=$(deadline 10)
until DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  before "$until_time" || fail "openbox did not start"
  sleep 0.1
done
start_game
expect_cover
bar_black_within 1 "under openbox"
for attempt in 1 2; do
  DISPLAY=$display xdotool windowminimize "$window"
  sleep 1
  running || fail "the game ended while minimised"
  restored=$(date +%s%N)
  DISPLAY=$display xdotool windowactivate "$window" 2>/dev/null
  sleep 1.5
  # From the first present after the restore: one at a time.
  read -r first longest shortest count < <(awk -v a="$restored" '$1 >= a {
      if (p) { d = ($1 - p) / 1e6; if (d > mx) mx = d; if (mn == "" || d < mn) mn = d } else f = ($1 - a) / 1e6
      p = $1; n++ } END { printf "%.1f %.1f %.1f %d\n", f, mx, mn, n }' "$work/times")
  [ "${count:-0}" -ge 30 ] || fail "restore $attempt: only ${count:-0} presents in the 1.5 s after it"
  greater "$longest" 50 && fail "restore $attempt: a gap of $longest ms between presents"
  greater 4 "$shortest" && fail "restore $attempt: two presents $shortest ms apart"
  stall=$(awk -v a="$restored" '$1 >= a - 1e9 { printf "%.0f ms ", $2 / 1e6 }' "$work/pump")
  [ -z "$stall" ] || fail "restore $attempt: SDL's event pump held the game for $stall"
  echo "restore $attempt: first present after $first ms, then gaps $shortest to $longest ms"
done
end_with_escape
# Killed, openbox leaves its property on the root window naming a window
# that is gone: not a running window manager.
kill -KILL "$wm_pid"
wait "$wm_pid" 2>/dev/null
wm_pid=""
DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
  echo "(openbox took its property with it)"
start_game
expect_cover
bar_black_within 1 "after openbox ended"
echo "openbox gone: the game started after covers the screen"

# Another program destroys the game's window: the game ends with one line
# that says so, and status 1.
DISPLAY=$display xdotool windowclose "$window"
until_time=$(deadline 10)
while running; do
  before "$until_time" || fail "the game did not end when its window was destroyed"
  sleep 0.1
done
wait "$game_pid"
code=$?
game_pid=""
[ "$code" -eq 1 ] || fail "the game ended with $code when its window was destroyed"
grep -q "X Error" "$work/game.log" && fail "Xlib's error dump on stderr"
grep -q "ERROR: .*Sanitizer" "$work/game.log" && fail "a sanitizer report"
# (A sanitizer build adds its summary of suppressed leaks.)
[ "$(grep -v -e '^-*$' -e '^Suppressions used' -e '^ *count  *bytes' -e '^ *[0-9][0-9]*  *[0-9][0-9]* ' "$work/game.log" |
  grep -c .)" -eq 1 ] && grep -q "^window: closed by another program$" "$work/game.log" ||
  fail "not the one line about the window"
echo "its window destroyed by another program, the game ends with status 1 and one line"
