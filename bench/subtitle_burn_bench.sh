#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What burning a subtitle into the pictures costs against a plain conversion: a 1080p film-like
# source (testsrc2 1920x1080 at 25 fps with sound, 20 s; SOURCE_SECONDS changes it) with a text
# subtitle track (a line every 2 s, shown 1.5 s) and a DVD picture subtitle track, converted to
# H.264 MP4 (format 2500 with the shipped settings).
#
#   bench/subtitle_burn_bench.sh prepare DIR [path/to/quillmar-cli]    makes the source in DIR
#   bench/subtitle_burn_bench.sh run DIR plain|text|bitmap [cli]       one conversion
#
# Time whole processes in pairs: plain against text, plain against bitmap, and compare medians.
# The DVD subtitle track comes from the test fixtures (build/fixtures/bitmapsubs.mkv, made by
# tracks_test); without it the bitmap source is not made.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:?usage: prepare DIR | run DIR plain|text|bitmap}
dir=${2:?a folder}
mkdir -p "$dir"

if [ "$mode" = prepare ]; then
  seconds=${SOURCE_SECONDS:-20}
  srt="$dir/lines.srt"
  : >"$srt"
  for ((i = 0; i < seconds / 2; i++)); do
    printf '%d\n00:00:%02d,000 --> 00:00:%02d,500\nLine number %d of the film, said at its time\n\n' \
      $((i + 1)) $((2 * i)) $((2 * i + 1)) $((i + 1)) >>"$srt"
  done
  ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=$seconds \
      -f lavfi -i sine=frequency=440:sample_rate=48000:duration=$seconds -i "$srt" -map 0 -map 1 -map 2 -ac 2 \
      -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -c:s srt "$dir/film.mkv"
  if [ -f build/fixtures/bitmapsubs.mkv ]; then
    ffmpeg -nostdin -v error -y -i "$dir/film.mkv" -i build/fixtures/bitmapsubs.mkv -map 0:v -map 0:a -map 1:s \
        -c copy "$dir/film_dvd.mkv"
  fi
  exit 0
fi

cli=${4:-build/cli/quillmar-cli}
variant=${3:?plain, text or bitmap}
source="$dir/film.mkv"
case "$variant" in
  plain) subtitles=none ;;
  text) subtitles=burn ;;
  bitmap) subtitles=burn source="$dir/film_dvd.mkv" ;;
  *) echo "plain, text or bitmap" >&2; exit 2 ;;
esac
out=$(mktemp -d "$dir/out.XXXXXX")
trap 'rm -rf "$out"' EXIT
cp data/quillmar.ini "$out/settings.ini"
"$cli" convert --format 2500 --settings "$out/settings.ini" --output-dir "$out" --subtitles "$subtitles" "$source" >/dev/null
