#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-conversion benchmark: the same conversions through `quillmar-cli engine` and through the
# ffmpeg tool with the same options, on generated sources. Prints per case the median wall time
# of each, their ratio (goals: 1080p to 320x240 MPEG-4 at most 0.75, to 480x272 x264 at most 0.85, the
# others at most 1.05), the ratio of the output sizes and the peak memory
# (resident set, MB) of each with its ratio (goal: at most 1.0), their CPU seconds, the floor
# that the engine's CPU time puts under the time ratio on this machine's cores, and the use of the
# cores by each (CPU seconds / cores / its own wall time; 1.0 keeps every core busy from start to
# end). QUILLMAR_ONE_THREAD=1 in the environment runs the engine without its encode stage thread.
# The sources last 20 s (SOURCE_SECONDS changes it): on shorter ones the start-up (loading the
# libraries, probing) weighs more than the conversion's own use of the cores.
#
# usage: bench/conversion_bench.sh [path/to/quillmar-cli] [runs]
#        ONLY_EFFECTS=1 bench/conversion_bench.sh ...   only the effects section
set -euo pipefail
cd "$(dirname "$0")/.."
cli=${1:-build/cli/quillmar-cli}
runs=${2:-5}
[ -x "$cli" ] || { echo "no quillmar-cli at $cli (build it first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds=${SOURCE_SECONDS:-20}
echo "making ${seconds} s sources in $work ..." >&2
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=$seconds \
    -f lavfi -i sine=frequency=440:sample_rate=48000:duration=$seconds -ac 2 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$work/src1080.mp4"
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25:duration=$seconds \
    -f lavfi -i sine=frequency=440:sample_rate=44100:duration=$seconds -ac 2 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$work/src720.mp4"

# name | source | output extension | options (the same words for both programs)
cases=(
  "1080p_to_320x240_mpeg4_aac|src1080.mp4|mp4|-s 320x240 -vcodec mpeg4 -b 600k -acodec aac -ab 128k"
  "1080p_to_480x272_x264_aac|src1080.mp4|mp4|-s 480x272 -vcodec libx264 -b 500k -acodec aac -ab 128k"
  "720p_to_1280x720_x264|src720.mp4|mkv|-s 1280x720 -vcodec libx264 -b 2000k -acodec aac -ab 128k"
  "video_to_mp3|src720.mp4|mp3|-vn -acodec libmp3lame -ab 128k"
)

# The ffmpeg tool spells some options differently.
tool_options() {
  sed -e 's/-vcodec /-c:v /; s/-acodec /-c:a /; s/-b \([0-9]*k\)/-b:v \1/; s/-ab /-b:a /' <<<"$1"
}

now() { date +%s.%N; }
# Runs a command and appends its wall time in seconds to the array named by $1, its peak resident
# memory in MB to the array named $1_rss and its CPU time (user + system, seconds) to $1_cpu.
timed() {
  local -n times=$1
  local -n peaks=${1}_rss
  local -n cpus=${1}_cpu
  shift
  local t0 t1 rss user sys
  t0=$(now)
  /usr/bin/time -f "%M %U %S" -o "$work/rss" "$@" || return
  t1=$(now)
  read -r rss user sys < <(tail -1 "$work/rss")
  times+=("$(echo "$t1 - $t0" | bc -l)")
  peaks+=("$(echo "$rss / 1024" | bc -l)")
  cpus+=("$(echo "$user + $sys" | bc -l)")
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

# floor_x: the time ratio the engine would reach if its CPU time were spread over every core from
# start to end (its CPU seconds / cores / the tool's wall time): no scheduling of the same work
# gets below it on this machine.
cores=$(nproc)
printf "%-28s %10s %10s %8s %8s %9s %9s %8s %8s %8s %8s %8s %8s\n" case quillmar_s ffmpeg_s time_x size_x q_rss_mb f_rss_mb \
  rss_x q_cpu_s f_cpu_s floor_x q_use f_use
[ "${ONLY_EFFECTS:-0}" = 1 ] && cases=()
for c in "${cases[@]}"; do
  IFS='|' read -r name src ext opts <<<"$c"
  ours=() theirs=() ours_rss=() theirs_rss=() ours_cpu=() theirs_cpu=()
  for ((i = 0; i < runs; i++)); do
    # Alternate the order so that neither program profits from a warmer cache.
    for who in ours theirs; do
      out="$work/$name.$who.$ext"
      rm -f "$out"
      if [ $who = ours ]; then
        # shellcheck disable=SC2086
        timed ours "$cli" engine -i "$work/$src" $opts "$out" >/dev/null 2>&1 || { echo "quillmar failed on $name" >&2; exit 1; }
      else
        # shellcheck disable=SC2086
        timed theirs ffmpeg -nostdin -v error -y -i "$work/$src" $(tool_options "$opts") "$out" || { echo "ffmpeg failed on $name" >&2; exit 1; }
      fi
    done
  done
  mo=$(printf "%s\n" "${ours[@]}" | median)
  mt=$(printf "%s\n" "${theirs[@]}" | median)
  so=$(stat -c %s "$work/$name.ours.$ext")
  st=$(stat -c %s "$work/$name.theirs.$ext")
  ro=$(printf "%s\n" "${ours_rss[@]}" | median)
  rt=$(printf "%s\n" "${theirs_rss[@]}" | median)
  co=$(printf "%s\n" "${ours_cpu[@]}" | median)
  ct=$(printf "%s\n" "${theirs_cpu[@]}" | median)
  printf "%-28s %10.3f %10.3f %8.3f %8.3f %9.1f %9.1f %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f\n" "$name" "$mo" "$mt" \
    "$(echo "$mo / $mt" | bc -l)" "$(echo "$so / $st" | bc -l)" "$ro" "$rt" "$(echo "$ro / $rt" | bc -l)" \
    "$co" "$ct" "$(echo "$co / $cores / $mt" | bc -l)" "$(echo "$co / $cores / $mo" | bc -l)" \
    "$(echo "$ct / $cores / $mt" | bc -l)"
done

# The cost of picture effects and a watermark: the same `quillmar-cli convert` with a device format,
# once plain and once with colour, exposure, a text and an image watermark (goal: at most 1.2).
ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=160x90 -frames:v 1 -pix_fmt bgr24 "$work/logo.bmp"
effects="--brightness 300 --contrast 20 --saturation 180 --exposure 40 --text Quillmar \
--font DejaVu\ Sans,24,0xFFFFFF,bold --text-pos 40,40 --image $work/logo.bmp --image-pos 200,120 --alpha 120"
# name | source | format code
effect_cases=(
  "720p_ipod_mpeg4_320x240|src720.mp4|0"
  "720p_appletv_x264_720p|src720.mp4|205"
  "1080p_hd_avi_mpeg4_720p|src1080.mp4|2100"
)
printf "\nconversions with effects and watermark vs without (wall, and CPU = user + sys)\n%-28s %10s %10s %8s %10s %10s %8s\n" \
  case effects_s plain_s time_x effects_cpu plain_cpu cpu_x
# Runs a command under /usr/bin/time and appends its wall and CPU seconds to the arrays named by $1, $2.
wall_and_cpu() {
  local -n walls=$1 cpus=$2
  shift 2
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" || return
  read -r wall user sys <"$work/time"
  walls+=("$wall")
  cpus+=("$(echo "$user + $sys" | bc -l)")
}
for c in "${effect_cases[@]}"; do
  IFS='|' read -r name src code <<<"$c"
  plain=() decorated=() plain_cpu=() decorated_cpu=()
  for ((i = 0; i < runs; i++)); do
    for who in plain decorated; do
      dir="$work/$name.$who"
      rm -rf "$dir"
      extra=""
      [ $who = decorated ] && extra=$effects
      wall_and_cpu $who ${who}_cpu bash -c "\"$cli\" convert --settings \"$work/settings.ini\" --format $code --output-dir \"$dir\" $extra \"$work/$src\"" \
        >/dev/null 2>&1 || { echo "quillmar convert failed on $name ($who)" >&2; exit 1; }
    done
  done
  mp=$(printf "%s\n" "${plain[@]}" | median)
  md=$(printf "%s\n" "${decorated[@]}" | median)
  cp=$(printf "%s\n" "${plain_cpu[@]}" | median)
  cd=$(printf "%s\n" "${decorated_cpu[@]}" | median)
  printf "%-28s %10.3f %10.3f %8.3f %10.3f %10.3f %8.3f\n" "$name" "$md" "$mp" "$(echo "$md / $mp" | bc -l)" \
    "$cd" "$cp" "$(echo "$cd / $cp" | bc -l)"
done
