#!/usr/bin/env bash
# The built game on damaged copies of its files, in a private X server with
# its sound going to a file: one row of the table a case, each in a copy of
# the game folder of its own. Every case shows its error box, which Return
# closes, names the file on stderr, and ends on its own with exit status 1,
# with no sanitizer report. A signal while a box shows ends the game and its
# box at once. Then a run with no display and one with no sound device: each
# ends at once with exit status 1 and its line; and one with no font, which
# plays on without its texts and says why.
#   damaged_files.sh GAME SOURCE_DIR
set -uo pipefail

game=$(readlink -f "$1")
source_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/ballgame_damaged.XXXXXX")
failures=0
cases=0
# shellcheck source=tests/e2e/xserver.sh
. "$(dirname "$0")/xserver.sh"

# A hung game may not hear SIGTERM.
cleanup() {
  [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}

since() { awk -v a="$(now)" -v b="$1" 'BEGIN { printf "%.1f", a - b }'; }

# Box appearance allows for a slow shared machine (the sanitizer build, the
# opening's fade); the end after the box is closed does not.
box_wait=60
end_wait=10
start_wait=10
signal_wait=2

start_xvfb 640x480

x() { DISPLAY=$display "$@"; }

# The window of an error box that shows, if one does.
box_window() {
  local w
  for w in $(x xdotool search --onlyvisible '' 2>/dev/null); do
    [ "$(x xdotool getwindowname "$w" 2>/dev/null)" = "ERROR" ] && { echo "$w"; return 0; }
  done
  return 1
}

# Damages one file of a game folder the named way.
#   damage FILE HOW
damage() {
  local file=$1 how=$2 size
  size=$(stat -c %s "$file")
  case "$how" in
    missing) rm -f "$file" ;;
    empty) : >"$file" ;;
    short) truncate -s $((size / 2)) "$file" ;;
    garbage) perl -e 'srand 7; print map { chr int rand 256 } 1 .. 4096' >"$file" ;;
    directory) rm -f "$file" && mkdir "$file" ;;
    fifo) rm -f "$file" && mkfifo "$file" ;;  # opening it for reading waits for a writer
    huge)
      # The header claims far more than the file holds.
      case "$file" in
        *.bmp) patch32 "$file" V 2 0xFFFFFFF0 && patch32 "$file" V 18 0x40000000 && patch32 "$file" V 22 0x40000000 ;;
        *.mid) patch32 "$file" N 18 0xFFFFFFF0 ;;
        *.wav) patch32 "$file" V 4 0xFFFFFFF0 && patch32 "$file" V "$(($(chunk "$file" data) + 4))" 0xFFFFFFF0 ;;
      esac
      ;;
    zero_length)
      # A valid piece whose every track ends at tick 0.
      printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\4\0\377\57\0' >"$file" ;;
    one_hertz)
      # A valid header: 1 sample a second, and the byte rate to match.
      local fmt
      fmt=$(chunk "$file" "fmt ")
      patch32 "$file" V $((fmt + 12)) 1 && patch32 "$file" V $((fmt + 16)) "$(block_align "$file" "$fmt")" ;;
    *) echo "no such damage: $how" >&2; return 1 ;;
  esac
}

# Writes a 32-bit number at an offset: V little-endian, N big-endian.
patch32() {
  perl -e 'open my $f, "+<", $ARGV[0] or die; binmode $f; seek $f, $ARGV[2], 0;
           print $f pack($ARGV[1], oct $ARGV[3])' "$1" "$2" "$3" "$4"
}
# The offset of a WAV chunk's id, after the RIFF header.
chunk() { perl -e 'local $/; open my $f, "<", $ARGV[0] or die; binmode $f; print index(<$f>, $ARGV[1], 12)' "$1" "$2"; }
block_align() {
  perl -e 'open my $f, "<", $ARGV[0] or die; binmode $f; seek $f, $ARGV[1] + 20, 0; read $f, my $b, 2;
           print unpack("v", $b)' "$1" "$2"
}

fail_case() {
  echo "FAIL: $1: $2" >&2
  echo "--- game output (last lines) ---" >&2
  tail -n 20 "$3" >&2 2>/dev/null
  failures=$((failures + 1))
  # A hung game may not hear SIGTERM.
  [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  game_pid=""
  # A box left behind by a process of its own would be taken for the next
  # case's: the X server drops its client.
  local w tries=20
  while [ "$tries" -gt 0 ] && w=$(box_window); do
    x xdotool windowkill "$w" 2>/dev/null
    tries=$((tries - 1))
    sleep 0.1
  done
}

sanitizer_report() { grep -E 'Sanitizer|runtime error:' "$1"; }

# Starts the game in FOLDER and waits until its error box shows (pressing
# Space on the title when the file is the match's). Sets game_pid, log, box
# and shown; fails the case and returns 1 when no box comes.
#   run_until_box NAME FOLDER REACH [VAR=VALUE...]
run_until_box() {
  local name=$1 folder=$2 reach=$3
  shift 3
  cases=$((cases + 1))
  log="$work/case$cases.log"
  box=""
  local started
  started=$(now)
  (cd "$folder" && exec env DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk \
     SDL_DISKAUDIOFILE="$folder/sound.raw" "$@" "$game") >"$log" 2>&1 &
  game_pid=$!
  local until_time next_space=0
  until_time=$(deadline "$box_wait")
  while :; do
    box=$(box_window) && break
    kill -0 "$game_pid" 2>/dev/null || { fail_case "$name" "the game ended with no box" "$log"; return 1; }
    before "$until_time" || { fail_case "$name" "no box within $box_wait s" "$log"; return 1; }
    if [ "$reach" = match ] && ! before "$next_space"; then
      # Held a while so a frame sees it down.
      x xdotool keydown space
      sleep 0.25
      x xdotool keyup space
      next_space=$(deadline 1)
    fi
    sleep 0.2
  done
  shown=$(since "$started")
}

# Waits up to SECONDS for the game to end; sets code to its exit status.
#   wait_for_end SECONDS
wait_for_end() {
  local until_time
  until_time=$(deadline "$1")
  while kill -0 "$game_pid" 2>/dev/null; do
    before "$until_time" || return 1
    sleep 0.1
  done
  wait "$game_pid"
  code=$?
  game_pid=""
}

# Runs the game until its error box shows, closes the box with Return, and
# checks how the run ends.
#   box_case NAME FOLDER REACH TEXT [VAR=VALUE...]
# TEXT is what stderr must hold (the file's name, the failure).
box_case() {
  local name=$1 folder=$2 reach=$3 text=$4
  shift 4
  run_until_box "$name" "$folder" "$reach" "$@" || return
  local pressed
  x xdotool windowfocus "$box"
  x xdotool key Return
  pressed=$(now)
  wait_for_end "$end_wait" || {
    if box_window >/dev/null; then
      fail_case "$name" "another box after the first" "$log"
    else
      fail_case "$name" "still running $end_wait s after the box closed" "$log"
    fi
    return
  }
  [ "$code" -eq 1 ] || { fail_case "$name" "exit status $code" "$log"; return; }
  grep -qF -- "$text" "$log" || { fail_case "$name" "stderr does not say \"$text\"" "$log"; return; }
  grep -q '^ERROR: ' "$log" || { fail_case "$name" "no box text on stderr" "$log"; return; }
  sanitizer_report "$log" >&2 && { fail_case "$name" "sanitizer report" "$log"; return; }
  echo "ok: $name (box after $shown s, ended $(since "$pressed") s after Return)"
}

# Runs the game until its error box shows and sends it SIGNAL: the game and
# its box are gone within signal_wait, with exit status 1 where the game
# could answer (not after SIGKILL).
#   signal_case NAME FOLDER REACH SIGNAL
signal_case() {
  local name=$1 folder=$2 reach=$3 signal=$4 sent
  run_until_box "$name" "$folder" "$reach" || return
  kill "-$signal" "$game_pid"
  sent=$(now)
  wait_for_end "$signal_wait" || { fail_case "$name" "still running $signal_wait s after SIG$signal" "$log"; return; }
  # The box's own process is no child of this script: its window tells.
  local until_time
  until_time=$(deadline "$signal_wait")
  while box_window >/dev/null; do
    before "$until_time" || { fail_case "$name" "the box outlived the game" "$log"; return; }
    sleep 0.1
  done
  if [ "$signal" != KILL ]; then
    [ "$code" -eq 1 ] || { fail_case "$name" "exit status $code" "$log"; return; }
    sanitizer_report "$log" >&2 && { fail_case "$name" "sanitizer report" "$log"; return; }
  fi
  echo "ok: $name (box after $shown s, game and box gone $(since "$sent") s after SIG$signal)"
}

# A copy of the game folder: its pictures and its music and effects.
fresh_folder() {
  local folder="$work/game"
  rm -rf "$folder"
  mkdir -p "$folder" && cp -R "$source_dir/img" "$source_dir/BGM" "$folder/" && echo "$folder"
}

# file                damage       loaded on
rows=(
  "img/Start.bmp      missing      start"
  "img/Start2.bmp     empty        start"
  "img/Back.bmp       short        match"
  "img/MapChip.bmp    garbage      match"
  "img/MyChar.bmp     directory    match"
  "img/boll.bmp       huge         match"
  "img/Start.bmp      fifo         start"
  "BGM/miyabi.mid     missing      start"
  "BGM/chageki_gm.mid empty        match"
  "BGM/miyabi.mid     short        start"
  "BGM/chageki_gm.mid garbage      match"
  "BGM/miyabi.mid     directory    start"
  "BGM/chageki_gm.mid huge         match"
  "BGM/chageki_gm.mid zero_length  match"
  "BGM/miyabi.mid     fifo         start"
  "BGM/button_04.wav  missing      match"
  "BGM/button_02.wav  empty        match"
  "BGM/button_04.wav  short        match"
  "BGM/button_02.wav  garbage      match"
  "BGM/button_04.wav  directory    match"
  "BGM/button_02.wav  huge         match"
  "BGM/button_04.wav  one_hertz    match"
  "BGM/button_02.wav  fifo         match"
)

for row in "${rows[@]}"; do
  read -r file how reach <<<"$row"
  name="$file $how"
  folder=$(fresh_folder) || { echo "FAIL: $name: no copy of the game folder" >&2; failures=$((failures + 1)); continue; }
  damage "$folder/$file" "$how" || { echo "FAIL: $name: could not damage the file" >&2; failures=$((failures + 1)); continue; }
  box_case "$name" "$folder" "$reach" "$file"
done

# A request to end while a box shows ends the game at once; SIGKILL leaves
# no box behind either.
# file                damage   loaded on  signal
signal_rows=(
  "img/Start.bmp      missing  start      TERM"
  "BGM/button_04.wav  missing  match      TERM"
  "img/Start.bmp      missing  start      KILL"
)
for row in "${signal_rows[@]}"; do
  read -r file how reach signal <<<"$row"
  name="SIG$signal while the box for $file $how shows"
  folder=$(fresh_folder) && damage "$folder/$file" "$how" ||
    { echo "FAIL: $name: no damaged copy" >&2; failures=$((failures + 1)); continue; }
  signal_case "$name" "$folder" "$reach" "$signal"
done

# No sound device: ALSA asked for a device that exists nowhere fails as a
# machine without sound does, and it does so on a machine with sound too.
folder=$(fresh_folder)
box_case "no sound device" "$folder" start "sound: no sound device: " SDL_AUDIODRIVER=alsa AUDIODEV=ballgame_no_such_device

# No display: nothing names a video driver, and no display is there to open
# (an empty runtime folder, so no Wayland either).
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
log="$work/no_display.log"
started=$(now)
(cd "$folder" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work/runtime" \
   SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$folder/sound.raw" "$game") >"$log" 2>&1 &
game_pid=$!
until_time=$(deadline "$start_wait")
while kill -0 "$game_pid" 2>/dev/null && before "$until_time"; do sleep 0.1; done
if kill -0 "$game_pid" 2>/dev/null; then
  fail_case "no display" "still running after $start_wait s" "$log"
else
  wait "$game_pid"
  code=$?
  game_pid=""
  if [ "$code" -ne 1 ]; then
    fail_case "no display" "exit status $code" "$log"
  elif ! grep -q '^video: no display' "$log"; then
    fail_case "no display" "stderr does not say there is no display" "$log"
  elif sanitizer_report "$log" >&2; then
    fail_case "no display" "sanitizer report" "$log"
  else
    echo "ok: no display (ended after $(since "$started") s)"
  fi
fi

# No font: fontconfig given a set-up that knows none. The game plays on
# without its texts, says so once, and Esc ends it with 0.
printf '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig></fontconfig>\n' \
  >"$work/no_fonts.conf"
log="$work/no_font.log"
folder=$(fresh_folder)
(cd "$folder" && exec env DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk \
   SDL_DISKAUDIOFILE="$folder/sound.raw" FONTCONFIG_FILE="$work/no_fonts.conf" "$game") >"$log" 2>&1 &
game_pid=$!
no_font_line='D3DXCreateFontIndirect: no font found for "ＭＳ Ｐ明朝"'
until_time=$(deadline "$box_wait")
while kill -0 "$game_pid" 2>/dev/null && before "$until_time" && ! grep -qF -- "$no_font_line" "$log"; do
  sleep 0.2
done
# A while on, to see it plays on.
sleep 1
if ! kill -0 "$game_pid" 2>/dev/null; then
  fail_case "no font" "the game ended by itself" "$log"
else
  x xdotool key Escape
  if ! wait_for_end "$end_wait"; then
    fail_case "no font" "still running $end_wait s after Esc" "$log"
  elif [ "$code" -ne 0 ]; then
    fail_case "no font" "exit status $code" "$log"
  elif [ "$(grep -cF -- "$no_font_line" "$log")" -ne 1 ]; then
    fail_case "no font" "stderr does not say once that no font was found" "$log"
  elif sanitizer_report "$log" >&2; then
    fail_case "no font" "sanitizer report" "$log"
  else
    echo "ok: no font (the game played on; Esc ended it with 0)"
  fi
fi

[ "$failures" -eq 0 ] || { echo "FAIL: $failures case(s)" >&2; exit 1; }
echo "all cases end with their box and exit status 1"
