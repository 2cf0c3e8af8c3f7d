#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the built `quillmar` (or $QUILLMAR_PROGRAM, an installed one say) with three files under
# Xvfb, writes a screenshot of the screen into OUTDIR (default build/desktop-check), and closes it
# twice: once with File -> Exit from the keyboard, once as a window manager's close button does.
# Fails unless both exits are status 0.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
out=$(realpath -m "${1:-$build_dir/desktop-check}")
mkdir -p "$out"
media="$build_dir/desktop-check-media"
mkdir -p "$media"
[ -f "$media/a.mp4" ] || ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine -t 2 \
  -c:v libx264 -pix_fmt yuv420p -c:a aac "$media/a.mp4"
[ -f "$media/b.mkv" ] || ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 2 "$media/b.mkv"
[ -f "$media/c.wav" ] || ffmpeg -loglevel error -y -f lavfi -i sine -t 2 "$media/c.wav"
cat > "$out/session.sh" <<'SESSION'
set -u
run() {  # run HOW: start, wait for the window, close it HOW, print the exit status
  "$QUILLMAR" "$MEDIA/a.mp4" "$MEDIA/b.mkv" "$MEDIA/c.wav" &
  local pid=$! window=""
  for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^Quillmar' 2>/dev/null | tail -1) && [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "$1: no window"; kill "$pid"; return; }
  sleep 3
  [ "$1" = exit ] && import -window root "$OUT/three-files.png"
  if [ "$1" = exit ]; then
    # Open the File menu with the mouse (no window manager gives the window the focus), then
    # choose Exit by its accelerator.
    xdotool mousemove --window "$window" 20 10 click 1
    sleep 0.5
    xdotool key e
  else
    python3 "$WMCLOSE" "$window"
  fi
  local status=124
  for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; status=$?; break; fi
    sleep 0.2
  done
  [ "$status" = 124 ] && kill "$pid"
  echo "$1: exit status $status"
}
run exit
run wm-close
SESSION
QUILLMAR="${QUILLMAR_PROGRAM:-$build_dir/ui/quillmar}" MEDIA="$media" OUT="$out" WMCLOSE="$PWD/scripts/wm-close.py" \
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} xvfb-run -a -s "-screen 0 1280x900x24" bash "$out/session.sh" | tee "$out/result.txt"
! grep -vq 'exit status 0$' "$out/result.txt"
