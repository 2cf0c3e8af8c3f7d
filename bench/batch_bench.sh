#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-batch benchmark: `quillmar-cli convert` with --jobs auto against --jobs 1, --jobs 2 and the
# ffmpeg tool converting the same files one after another, on two batches made at run time:
#   mixed: two 20 s 1080p, two 20 s 720p and four 60 s sound-only files into H.264 MP4 (format 205,
#          1280x720 at 4000 kb/s with the format's x264 settings, AAC 160 kb/s);
#   mp3:   eight 60 s WAV files into MP3 (format 2400, 128 kb/s).
# Every round runs the four ways in turn (rotated from round to round, so none always goes first),
# then the medians over the rounds: wall seconds, CPU seconds (user + sys of every process), the
# use of the cores (CPU s / cores / wall; 1.0 keeps every core busy from start to end) and the peak
# memory of the whole batch (the largest resident set of the batch's processes, MB), and the paired
# ratios of auto's wall to the others' (median of the per-round ratios). Also the peak memory of
# the largest single job of each batch (its 1080p file, resp. one WAV, alone with --jobs 1).
# On a virtual machine the host may take the cores away for a while (the "steal" time of
# /proc/stat): that time was no core's to use, so the use counts against the core time the batch
# had (cores x wall - steal); the stolen seconds are printed beside it, and raw_use is the use
# against cores x wall.
# Goals: auto's use >= 0.97, its wall <= 0.85 x --jobs 1's and <= --jobs 2's, its peak memory
# <= 2 x the largest single job's.
#
# The mp3 batch takes a few seconds a run, where the host's drift from run to run is as large as
# the differences sought: it runs four times the rounds. A number of rounds divisible by four lets
# every way go first equally often.
#
# usage: bench/batch_bench.sh [path/to/quillmar-cli] [rounds]
#        ONLY=mixed|mp3 bench/batch_bench.sh ...   one batch only
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$(realpath "${1:-build/cli/quillmar-cli}")
rounds=${2:-3}
[ -x "$cli" ] || { echo "no quillmar-cli at $cli (build it first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)

echo "making the sources in $work ..." >&2
mkdir -p "$work/mixed" "$work/mp3"
make_video() {  # size seconds name
  ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=$1:rate=25:duration=$2" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$2" -ac 2 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$work/mixed/$3"
}
make_video 1920x1080 20 a1080.mp4
make_video 1920x1080 20 b1080.mp4
make_video 1280x720 20 c720.mp4
make_video 1280x720 20 d720.mp4
for n in 1 2 3 4; do
  ffmpeg -nostdin -v error -y -f lavfi -i "sine=frequency=$((300 + n * 110)):sample_rate=44100:duration=60" \
    -ac 2 -c:a aac -b:a 192k "$work/mixed/sound$n.m4a"
done
for n in 1 2 3 4 5 6 7 8; do
  ffmpeg -nostdin -v error -y -f lavfi -i "sine=frequency=$((200 + n * 90)):sample_rate=44100:duration=60" \
    -ac 2 -c:a pcm_s16le "$work/mp3/wav$n.wav"
done

# The ffmpeg tool's words for what the formats do.
tool_options() {  # batch file
  case $1 in
    mixed)
      if ffprobe -v error -select_streams v -show_entries stream=codec_type -of csv=p=0 "$2" | grep -q video; then
        # The format's own x264 settings (its device preset: UMH search, trellis 2, no 8x8 transform),
        # so that both do the same work.
        echo "-s 1280x720 -r 29.97 -c:v libx264 -b:v 4000k -maxrate 5000k -bufsize 10000k" \
          "-x264-params me=umh:trellis=2:8x8dct=0:partitions=i4x4,p8x8,b8x8:open-gop=1:qpmin=10:qpmax=51:ipratio=1.41" \
          "-c:a aac -b:a 160k -ar 48000 -ac 2"
      else
        echo "-c:a aac -b:a 160k -ar 48000 -ac 2"
      fi ;;
    mp3) echo "-vn -c:a libmp3lame -b:a 128k -ar 44100" ;;
  esac
}
format_of() { case $1 in mixed) echo 205 ;; mp3) echo 2400 ;; esac; }
ext_of() { case $1 in mixed) echo mp4 ;; mp3) echo mp3 ;; esac; }

# The ffmpeg tool one file after another, as a batch converter would run it.
tool_batch() {  # batch outdir
  local f opts
  mkdir -p "$2"
  for f in "$work/$1"/*; do
    opts=$(tool_options "$1" "$f")
    # shellcheck disable=SC2086
    ffmpeg -nostdin -v error -y -i "$f" $opts "$2/$(basename "${f%.*}").$(ext_of "$1")" || return
  done
}

# Steal seconds since boot, all cores (the eighth figure of /proc/stat's cpu line).
steal_seconds() { awk -v hz="$(getconf CLK_TCK)" '/^cpu /{print $9 / hz; exit}' /proc/stat; }

# Runs one way of converting a batch under /usr/bin/time; appends wall, CPU, peak MB and stolen
# seconds to the arrays <way>_wall, <way>_cpu, <way>_rss and <way>_steal. /usr/bin/time counts
# every process the batch waited for, and its peak is the largest of them.
run_way() {  # batch way
  local batch=$1 way=$2 out="$work/out.$1.$2"
  local -n walls=${way}_wall cpus=${way}_cpu peaks=${way}_rss steals=${way}_steal
  rm -rf "$out" "$work/settings.ini"
  local cmd=()
  case $way in
    tool) ;;
    auto) cmd=("$cli" convert --settings "$work/settings.ini" --format "$(format_of "$batch")" --output-dir "$out" --jobs auto "$work/$batch"/*) ;;
    jobs1) cmd=("$cli" convert --settings "$work/settings.ini" --format "$(format_of "$batch")" --output-dir "$out" --jobs 1 "$work/$batch"/*) ;;
    jobs2) cmd=("$cli" convert --settings "$work/settings.ini" --format "$(format_of "$batch")" --output-dir "$out" --jobs 2 "$work/$batch"/*) ;;
  esac
  local t0 t1 s0 s1
  s0=$(steal_seconds)
  t0=$(date +%s.%N)
  if [ "$way" = tool ]; then
    /usr/bin/time -f "%M %U %S" -o "$work/time" \
      bash -c "work=$work; $(declare -f tool_batch tool_options ext_of); tool_batch $batch $out" >/dev/null 2>&1 ||
      { echo "the ffmpeg tool failed on $batch" >&2; exit 1; }
  else
    /usr/bin/time -f "%M %U %S" -o "$work/time" "${cmd[@]}" >/dev/null 2>&1 || { echo "quillmar-cli failed on $batch ($way)" >&2; exit 1; }
  fi
  t1=$(date +%s.%N)
  s1=$(steal_seconds)
  local rss user sys
  read -r rss user sys < <(tail -1 "$work/time")
  walls+=("$(echo "$t1 - $t0" | bc -l)")
  cpus+=("$(echo "$user + $sys" | bc -l)")
  peaks+=("$(echo "$rss / 1024" | bc -l)")
  steals+=("$(echo "$s1 - $s0" | bc -l)")
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
ratios() {  # array-a array-b: the per-round ratios a/b
  local -n a=$1 b=$2
  local i
  for ((i = 0; i < ${#a[@]}; i++)); do echo "${a[$i]} / ${b[$i]}" | bc -l; done
}

# The largest single job's peak: the batch's biggest file alone.
single_peak() {  # file format
  local out="$work/single"
  rm -rf "$out" "$work/settings.ini"
  /usr/bin/time -f "%M" -o "$work/time" "$cli" convert --settings "$work/settings.ini" --format "$2" --output-dir "$out" --jobs 1 "$1" >/dev/null 2>&1
  echo "$(tail -1 "$work/time") / 1024" | bc -l
}

batches=(mixed mp3)
[ -n "${ONLY:-}" ] && batches=("$ONLY")
ways=(auto jobs1 jobs2 tool)
for batch in "${batches[@]}"; do
  for w in "${ways[@]}"; do eval "${w}_wall=() ${w}_cpu=() ${w}_rss=() ${w}_steal=()"; done
  batch_rounds=$rounds
  [ "$batch" = mp3 ] && batch_rounds=$((rounds * 4))
  for ((r = 0; r < batch_rounds; r++)); do
    for ((k = 0; k < ${#ways[@]}; k++)); do
      run_way "$batch" "${ways[$(((k + r) % ${#ways[@]}))]}"
    done
  done
  case $batch in
    mixed) single=$(single_peak "$work/mixed/a1080.mp4" 205) ;;
    mp3) single=$(single_peak "$work/mp3/wav1.wav" 2400) ;;
  esac
  printf "\n%s batch, %d rounds, %d cores; largest single job's peak %.1f MB\n" "$batch" "$batch_rounds" "$cores" "$single"
  printf "%-6s %8s %8s %8s %6s %8s %8s %7s %12s\n" way wall_s cpu_s steal_s use raw_use peak_mb peak_x auto_wall_x
  for w in "${ways[@]}"; do
    eval "walls=(\"\${${w}_wall[@]}\") cpus=(\"\${${w}_cpu[@]}\") peaks=(\"\${${w}_rss[@]}\") steals=(\"\${${w}_steal[@]}\")"
    mw=$(printf "%s\n" "${walls[@]}" | median)
    mc=$(printf "%s\n" "${cpus[@]}" | median)
    mp=$(printf "%s\n" "${peaks[@]}" | median)
    ms=$(printf "%s\n" "${steals[@]}" | median)
    uses=() raws=()
    for ((i = 0; i < ${#walls[@]}; i++)); do
      uses+=("$(echo "${cpus[$i]} / ($cores * ${walls[$i]} - ${steals[$i]})" | bc -l)")
      raws+=("$(echo "${cpus[$i]} / $cores / ${walls[$i]}" | bc -l)")
    done
    mu=$(printf "%s\n" "${uses[@]}" | median)
    mr=$(printf "%s\n" "${raws[@]}" | median)
    if [ "$w" = auto ]; then rx=1; else rx=$(ratios auto_wall "${w}_wall" | median); fi
    printf "%-6s %8.2f %8.2f %8.2f %6.3f %8.3f %8.1f %7.2f %12.3f\n" "$w" "$mw" "$mc" "$ms" "$mu" "$mr" "$mp" "$(echo "$mp / $single" | bc -l)" "$rx"
  done
done
