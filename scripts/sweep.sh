#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Corrupt-media sweep: damaged variants of small media files (truncations, byte flips, zeroed
# headers and blocks, swapped blocks, empty and random files, odd paths) through quillmar-cli's
# info, engine, convert and play under the ASan+UBSan build, each run with a timeout. Counts
# variants, runs, crashes (signals, sanitizer reports), hangs (timeouts) and failures without a
# clear one-line message; exits non-zero unless there are none of the three.
#
#   scripts/sweep.sh                        # builds build-asan/ (QUILLMAR_ASAN) and sweeps
#   SWEEP_CLI=path/to/quillmar-cli scripts/sweep.sh   # sweeps with a sanitizer build at hand
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
timeout_s=${SWEEP_TIMEOUT:-60}
work=${SWEEP_DIR:-build-asan/sweep}
cli=${SWEEP_CLI:-}
if [ -z "$cli" ]; then
  bash scripts/setup.sh
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMAR_ASAN=ON -DQUILLMAR_TESTS=OFF \
    -DQUILLMAR_BENCH=OFF "${launcher[@]}" >/dev/null
  cmake --build build-asan --target quillmar-cli
  cli=$root/build-asan/cli/quillmar-cli
fi
rm -rf "$work"
mkdir -p "$work/in" "$work/base" "$work/runs"
work=$(cd "$work" && pwd)

# Sources: one second of each container and codec kind the fixtures use.
video="-f lavfi -i testsrc2=size=160x120:rate=25:duration=1"
audio="-f lavfi -i sine=duration=1"
make() { ffmpeg -nostdin -v error -y "$@"; }
b=$work/base
make $video $audio -c:v mpeg4 -c:a libmp3lame "$b/av.avi"
make $video $audio -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "$b/av.mp4"
make $video $audio -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -movflags +faststart "$b/fast.mp4"
make $video $audio -c:v mpeg4 -c:a libvorbis "$b/av.mkv"
make $video $audio -c:v libvpx -deadline realtime -cpu-used 8 -c:a libopus "$b/av.webm"
make $video $audio -c:v mpeg2video -c:a mp2 -f mpegts "$b/av.ts"
make $video $audio -c:v mpeg1video -c:a mp2 -f mpeg "$b/av.mpg"
make $video $audio -c:v flv1 -c:a libmp3lame -ar 44100 "$b/av.flv"
make $video $audio -c:v libtheora -c:a libvorbis "$b/av.ogg"
make $video $audio -c:v mpeg4 -c:a aac "$b/av.mov"
make $video $audio -c:v h263 -s 176x144 -c:a libopencore_amrnb -ar 8000 -ac 1 "$b/av.3gp"
make $audio -c:a pcm_s16le "$b/a.wav"
make $audio -c:a libmp3lame "$b/a.mp3"
make $audio -c:a flac "$b/a.flac"
make $audio -c:a aac "$b/a.m4a"
make $audio -c:a libvorbis "$b/a.oga"

# Variants: 6 truncations, 8 sets of byte flips, a zeroed header, 2 zeroed blocks and 2 swapped
# block pairs per source; empty and random files under every name; odd paths.
python3 - "$b" "$work/in" <<'PY'
import os, random, sys
base, out = sys.argv[1], sys.argv[2]
def put(name, data):
    with open(os.path.join(out, name), 'wb') as f: f.write(data)
exts = set()
for name in sorted(os.listdir(base)):
    data = open(os.path.join(base, name), 'rb').read()
    stem, ext = os.path.splitext(name); exts.add(ext)
    n = len(data)
    for p in (1, 10, 33, 50, 90, 99):
        put(f'{stem}-cut{p}{ext}', data[:n * p // 100])
    for seed in range(8):
        rnd = random.Random(seed * 1000 + n)
        d = bytearray(data)
        for _ in range(4 << seed % 4):
            i = rnd.randrange(n); d[i] ^= 1 << rnd.randrange(8)
        put(f'{stem}-flip{seed}{ext}', bytes(d))
    put(f'{stem}-zerohead{ext}', bytes(min(n, 1024)) + data[1024:])
    for k, at in enumerate((n // 3, 2 * n // 3)):
        put(f'{stem}-zeroblock{k}{ext}', data[:at] + bytes(min(4096, n - at)) + data[at + 4096:])
    for k, (a, c) in enumerate(((n // 4, n // 2), (n // 8, 3 * n // 4))):
        blk = 2048
        d = bytearray(data); d[a:a+blk], d[c:c+blk] = data[c:c+blk], data[a:a+blk]
        put(f'{stem}-swap{k}{ext}', bytes(d))
rnd = random.Random(19)
for ext in sorted(exts):
    put(f'empty{ext}', b'')
    put(f'random{ext}', bytes(rnd.randrange(256) for _ in range(65536)))
# Odd paths: blanks, quotes, a leading dash, non-ASCII, a line break, a very long name.
good = open(os.path.join(base, 'av.mp4'), 'rb').read()
for name in ('with blank.mp4', "quote'd \"x\".mp4", '-dash.mp4', 'ünïcødé 名前.mp4', 'line\nbreak.mp4',
             'x' * 240 + '.mp4', 'noext', '.hidden.mp4'):
    put(name, good)
os.mkdir(os.path.join(out, 'folder.mp4'))
os.symlink('missing-target.mp4', os.path.join(out, 'dangling.mp4'))
os.symlink('loop.mp4', os.path.join(out, 'loop.mp4'))
PY

# One run: command, variant; prints "<kind> <command> <variant>" where kind is ok, failed,
# unclear, crash or hang.
run_one() {
  local cmd=$1 input=$2 n=$3
  local dir="$work/runs/$n"
  mkdir -p "$dir"
  local args
  case $cmd in
    info) args=(info "$input") ;;
    engine) args=(engine -i "$input" -t 2 "$dir/out.mkv") ;;
    convert) args=(convert --settings "$dir/s.ini" --output-dir "$dir/out" --format 0 "$input") ;;
    play) args=(play --mute --for 1 "$input") ;;
  esac
  local rc=0
  SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen timeout -k 5 "$timeout_s" "$cli" "${args[@]}" \
    >"$dir/log" 2>&1 </dev/null || rc=$?
  local kind=ok
  if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then kind=hang
  elif [ $rc -ge 128 ] || grep -qE 'ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer' "$dir/log"; then kind=crash
  elif [ $rc -ne 0 ]; then
    # A clear failure: its last line names the problem in one line of plain text.
    local last
    last=$(grep -v '^\s*$' "$dir/log" | tail -1)
    if [ -n "$last" ] && [ ${#last} -lt 400 ] && ! grep -qE 'terminate called|Aborted|what\(\)' "$dir/log"; then
      kind=failed
    else
      kind=unclear
    fi
  fi
  printf '%s %s %q\n' "$kind" "$cmd" "$input"
  [ "$kind" = ok ] || [ "$kind" = failed ] && rm -rf "$dir"
  return 0
}
export -f run_one
export work cli timeout_s

inputs=()
while IFS= read -r -d '' f; do inputs+=("$f"); done < <(find "$work/in" -mindepth 1 -maxdepth 1 -print0 | sort -z)
inputs+=("$work/in/missing.mp4")
echo "sweep: ${#inputs[@]} variants x 4 commands with $cli"
n=0
for f in "${inputs[@]}"; do
  for c in info engine convert play; do
    n=$((n + 1))
    printf '%s\0%s\0%s\0' "$c" "$f" "$n"
  done
done | xargs -0 -n 3 -P "${SWEEP_JOBS:-2}" bash -c 'run_one "$0" "$1" "$2"' >"$work/results.txt"

count() { grep -c "^$1 " "$work/results.txt" || true; }
echo "variants=${#inputs[@]} runs=$(wc -l <"$work/results.txt") ok=$(count ok) clean_failures=$(count failed)" \
  "crashes=$(count crash) hangs=$(count hang) unclear_failures=$(count unclear)"
grep -E '^(crash|hang|unclear) ' "$work/results.txt" | head -20 || true
[ "$(count crash)" -eq 0 ] && [ "$(count hang)" -eq 0 ] && [ "$(count unclear)" -eq 0 ]
