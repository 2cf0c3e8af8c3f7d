#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Today's formats at 1080p30: how fast each encoder runs through `quillmar-cli convert` (as × real
# time: seconds of picture per second of wall time; the goal is at least 0.5 on two cores; beside it
# the same from the CPU time spread over the cores, which other work on the machine disturbs less), and how
# much smaller HEVC and AV1 files are than the H.264 Full HD format's at a similar quality: each is
# converted at the bit rates of its list, and the lowest rate whose PSNR (the ffmpeg tool's psnr
# filter, against the source) reaches the H.264 file's is compared by size.
#
# The second part times the encoders' neighbouring speed settings with the ffmpeg tool on the same
# source, to show the choice: the slowest (best) setting that still keeps 0.5 × real time.
#
# usage: bench/today_codecs_bench.sh [path/to/quillmar-cli] [seconds of source]
#        SKIP_PRESETS=1 bench/today_codecs_bench.sh ...   without the second part
set -euo pipefail
cd "$(dirname "$0")/.."
cli=${1:-build/cli/quillmar-cli}
seconds=${2:-6}
[ -x "$cli" ] || { echo "no quillmar-cli at $cli (build it first)" >&2; exit 2; }
shipped=$(dirname "$cli")/../share/quillmar/quillmar.ini
[ -f "$shipped" ] || shipped=data/quillmar.ini
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "making a ${seconds} s 1080p30 source in $work ..." >&2
# Moving test pictures with a little grain, so that the encoders have detail to keep.
ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$seconds,noise=alls=6:allf=t" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" -ac 2 \
    -c:v libx264 -preset veryfast -crf 12 -pix_fmt yuv420p -c:a aac "$work/src.mp4"

now() { date +%s.%N; }

cores=$(nproc)
# convert CODE KBITS: converts the source with the format at that video bit rate; sets $out, $wall
# and $cpu (user + system seconds).
convert() {
  local code=$1 kbits=$2 dir="$work/$1-$2"
  mkdir -p "$dir/out"
  # The format's section with the bench's size, rate and picture rate in place of the stored ones.
  awk -v section="[formatInfo$code]" -v kbits="$kbits" '
    /^\[/ { inside = ($0 == section) }
    inside && /^(paraVideoSize|paraVideoBitRate|paraFrameRate)=/ { next }
    { print }
    inside && $0 == section { print "paraVideoSize=1920x1080"; print "paraVideoBitRate=" kbits; print "paraFrameRate=as source" }
  ' "$shipped" >"$dir/settings.ini"
  local t0 t1 user sys
  t0=$(now)
  /usr/bin/time -f "%U %S" -o "$dir/time" "$cli" convert --format "$code" --settings "$dir/settings.ini" \
      --output-dir "$dir/out" "$work/src.mp4" >"$dir/log" 2>&1 || { cat "$dir/log" >&2; exit 1; }
  t1=$(now)
  out=$(ls "$dir/out"/*)
  wall=$(echo "$t1 - $t0" | bc -l)
  read -r user sys < <(tail -1 "$dir/time")
  cpu=$(echo "$user + $sys" | bc -l)
}

psnr() {
  ffmpeg -nostdin -hide_banner -i "$1" -i "$work/src.mp4" -lavfi "[0:v][1:v]psnr" -f null - 2>&1 |
      sed -n 's/.*PSNR.* average:\([0-9.inf]*\).*/\1/p' | tail -1
}

size() { stat -c %s "$1"; }

printf "%-34s %10s %8s %10s %10s %8s\n" "format" "kbit/s" "x rt" "x rt cpu" "PSNR dB" "MB"
row() {
  printf "%-34s %10s %8.2f %10.2f %10s %8.2f\n" "$1" "$2" "$(echo "$seconds / $wall" | bc -l)" \
      "$(echo "$seconds * $cores / $cpu" | bc -l)" "$3" "$(echo "$4 / 1048576" | bc -l)"
}

convert 2505 8000
h264_out=$out h264_psnr=$(psnr "$out") h264_size=$(size "$out")
row "H.264 Full HD (2505)" 8000 "$h264_psnr" "$h264_size"

declare -A ratio
for spec in "2500 H.265/HEVC (2500) 1500 2000 3000 4000 6000 8000" "2502 AV1 (2502) 1200 1500 2000 3000 4000 6000 8000"; do
  read -r code name id rates <<<"$spec"
  found=""
  for kbits in $rates; do
    convert "$code" "$kbits"
    p=$(psnr "$out")
    row "$name $id" "$kbits" "$p" "$(size "$out")"
    if [ -z "$found" ] && [ "$(echo "$p >= $h264_psnr" | bc -l)" = 1 ]; then
      found=1
      ratio[$code]=$(echo "$(size "$out") / $h264_size" | bc -l)
      break
    fi
  done
  [ -n "$found" ] || ratio[$code]="none of its rates reached the H.264 PSNR"
done
convert 2504 4000
row "VP9 (2504)" 4000 "$(psnr "$out")" "$(size "$out")"

echo
for code in 2500 2502; do
  r=${ratio[$code]}
  if [[ $r =~ ^[0-9.]+$ ]]; then
    printf "size at the H.264 format's PSNR, format %s: %.2f of H.264's\n" "$code" "$r"
  else
    echo "format $code: $r"
  fi
done

[ -n "${SKIP_PRESETS:-}" ] && exit 0
echo
echo "encoder speed settings with the ffmpeg tool (1080p30; x real time by the wall clock, by the CPU time):"
for enc in "libx264 -preset veryfast" "libx264 -preset faster" "libx264 -preset fast" \
           "libx265 -preset superfast -x265-params log-level=error" "libx265 -preset veryfast -x265-params log-level=error" \
           "libsvtav1 -preset 8" "libsvtav1 -preset 9" "libsvtav1 -preset 10" "libsvtav1 -preset 12" \
           "libvpx-vp9 -deadline realtime -cpu-used 5 -row-mt 1" "libvpx-vp9 -deadline realtime -cpu-used 6 -row-mt 1" \
           "libvpx-vp9 -deadline realtime -cpu-used 7 -row-mt 1" \
           "libvpx-vp9 -deadline realtime -cpu-used 8 -row-mt 1"; do
  t0=$(now)
  # shellcheck disable=SC2086
  /usr/bin/time -f "%U %S" -o "$work/time" ffmpeg -nostdin -v error -y -i "$work/src.mp4" -an -c:v $enc -b:v 4M \
      "$work/preset.mkv" 2>/dev/null
  t1=$(now)
  read -r user sys < <(tail -1 "$work/time")
  printf "  %-58s %6.2f %6.2f\n" "$enc" "$(echo "$seconds / ($t1 - $t0)" | bc -l)" \
      "$(echo "$seconds * $cores / ($user + $sys)" | bc -l)"
done
