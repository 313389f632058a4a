# Shared by the end-to-end scripts (and bench/present.sh): a private X server
# with no window manager, the game in it, screenshots and their comparison.
# Source it after setting `work` to a fresh temporary folder; it cleans up on
# exit. Needs Xvfb, xdotool and ImageMagick.

xvfb_pid=""
game_pid=""
display=""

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

# screen_is WIDTHxHEIGHT: where on a screen of that size the game's 640x480
# picture shows (its shape kept, centred).
screen_is() {
  local w=${1%x*} h=${1#*x}
  if [ $((w * 480)) -gt $((h * 640)) ]; then shown_h=$h; shown_w=$((h * 640 / 480)); else
    shown_w=$w; shown_h=$((w * 480 / 640)); fi
  shown_at="+$(((w - shown_w) / 2))+$(((h - shown_h) / 2))"
  screen_size=$1
}

# start_xvfb WIDTHxHEIGHT: a screen of that size, black root; sets display
# and the picture's place (screen_is).
start_xvfb() {
  screen_is "$1"
  rm -f "$work/display"
  # -noreset: else the server resets when its last client leaves, and a
  # game started just then finds no display.
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -br -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  local until_time
  until_time=$(deadline 30)
  while [ ! -s "$work/display" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
    before "$until_time" || fail "Xvfb gave no display number"
    sleep 0.1
  done
  display=":$(tr -d '[:space:]' <"$work/display")"
}

stop_xvfb() {
  [ -n "$xvfb_pid" ] || return 0
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}

# Takes a screenshot into a new file and prints the file's name.
screenshot() {
  local file
  file=$(mktemp "$work/shot.XXXXXX") || return 1
  import -display "$display" -window root "png:$file" 2>/dev/null || return 1
  echo "$file"
}
# A screenshot of just the game's picture, at 640x480 so it compares with
# the game's own pictures.
picture() {
  local file
  file=$(screenshot) || return 1
  [ "$screen_size" = 640x480 ] && { echo "$file"; return 0; }
  convert "$file" -crop "${shown_w}x${shown_h}${shown_at}" +repage -resize '640x480!' "png:$file.640" || return 1
  echo "$file.640"
}
brightness() { identify -format '%[fx:mean]' "$1"; }
# Root-mean-square difference of two pictures, 0 (same) to 1.
# (compare's status says whether they differ; the figure is what counts.)
difference() { { compare -metric RMSE "$1" "$2" null: 2>&1 || true; } | sed -n 's/.*(\(.*\)).*/\1/p'; }
running() { kill -0 "$game_pid" 2>/dev/null; }

# The title: its picture, with the texts over the bottom part.
wait_for_title() {
  local until_time d f
  until_time=$(deadline 120)
  while :; do
    running || fail "the game ended before the title"
    before "$until_time" || fail "the title never showed"
    f=$(picture) && [ -n "$f" ] && d=$(difference "$f" img/Start2.bmp) && [ -n "$d" ] && ! greater "$d" 0.1 && break
    sleep 0.25
  done
  echo "title shows (difference $d)"
}

# How far a picture is from the court: the nearer of its two backgrounds.
from_court() {
  local back back2
  back=$(difference "$1" img/Back.bmp)
  back2=$(difference "$1" img/Back2.bmp)
  awk -v a="$back" -v b="$back2" 'BEGIN { print (a < b) ? a : b }'
}

# Space starts the match: the court replaces the title. The key is held a
# while so a frame sees it down; pressed again only if the match never came.
# Sets court to the first picture of the match, nearest to its distance from
# the court and title to its distance from the title.
start_match() {
  local attempt until_time f
  court=""
  for attempt in 1 2 3; do
    DISPLAY=$display xdotool keydown space
    sleep 0.25
    DISPLAY=$display xdotool keyup space
    until_time=$(deadline 20)
    while before "$until_time"; do
      running || fail "the game ended on Space"
      f=$(picture) && [ -n "$f" ] || continue
      title=$(difference "$f" img/Start2.bmp)
      nearest=$(from_court "$f")
      if greater "$title" 0.2 && greater "$title" "$nearest" && ! greater "$nearest" 0.25; then
        court=$f
        break 2
      fi
      sleep 0.25
    done
    echo "no match after Space (attempt $attempt)"
  done
  [ -n "$court" ] || fail "Space did not start the match"
}

# Esc ends the program, with its shut-down, and exit code 0.
end_with_escape() {
  local pressed until_time code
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
}
