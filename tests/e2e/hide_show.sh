#!/usr/bin/env bash
# On a 1920x1080 screen with no window manager: the game's window covers the
# screen and the court shows whole; hidden in the match, the game keeps
# running (and its pace), and shown again the court comes back, not a white
# screen.
#   hide_show.sh GAME SOURCE_DIR
set -uo pipefail

game=$1 source_dir=$2 work=$(mktemp -d)
# shellcheck source=tests/e2e/xserver.sh
. "$(dirname "$0")/xserver.sh"
start_xvfb 1920x1080
cd "$source_dir" || fail "no source folder $source_dir"
# The lost frames are counted by their debug line.
DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy BALLGAME_DEBUG=1 "$game" >"$work/game.log" 2>&1 &
game_pid=$!
echo "game started on $display"

wait_for_title
start_match
echo "match shows on the whole screen (court $nearest)"
window=$(DISPLAY=$display xdotool search --pid "$game_pid" 2>/dev/null | head -1)
[ -n "$window" ] || fail "no window of the game"
geometry=$(DISPLAY=$display xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$geometry" = 1920x1080 ] || fail "the window is $geometry, not the screen's size"
# The bars beside the picture are black.
f=$(screenshot) || fail "no screenshot"
bars=$(convert "$f" -crop 240x1080+0+0 +repage -format '%[fx:maxima]' info:)
greater "$bars" 0 && fail "the bar left of the picture is not black ($bars)"

DISPLAY=$display xdotool windowunmap "$window"
sleep 1
running || fail "the game ended while hidden"
lines=$(grep -c 'フリップ' "$work/game.log")
# About 60 lost frames a second, not thousands.
[ "$lines" -ge 30 ] && [ "$lines" -le 120 ] || fail "$lines lost frames in about a second hidden"
echo "hidden for a second: $lines lost frames"
# Shown again, the game takes the focus back itself (no window manager
# gives it), so Esc below reaches it.
DISPLAY=$display xdotool windowmap "$window"
until_time=$(deadline 20)
while :; do
  running || fail "the game ended when shown again"
  before "$until_time" || fail "the court did not come back (distance $d)"
  f=$(picture) && [ -n "$f" ] && d=$(from_court "$f") && [ -n "$d" ] && ! greater "$d" 0.25 && break
  sleep 0.25
done
echo "court shows again after hide and show (distance $d)"

end_with_escape
