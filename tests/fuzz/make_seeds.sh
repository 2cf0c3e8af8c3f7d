#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the fuzz targets' seed corpora into DIR/<target>/: small media of every kind our
# fixtures use, sections of the shipped INI files, and a few option lines.
set -euo pipefail
dir=${1:?usage: make_seeds.sh DIR}
src="$(cd "$(dirname "$0")/../.." && pwd)"
mkdir -p "$dir"/{fuzz_probe,fuzz_demux_decode,fuzz_player,fuzz_settings_store,fuzz_format_file,fuzz_engine_options}

media="$dir/fuzz_probe"
video="-f lavfi -i testsrc2=size=64x48:rate=10:duration=0.3"
audio="-f lavfi -i sine=sample_rate=8000:duration=0.3"
make() { ffmpeg -nostdin -v error -y "$@"; }
make $video $audio -c:v mpeg4 -c:a libmp3lame "$media/av.avi"
make $video $audio -c:v libx264 -preset ultrafast -c:a aac "$media/av.mp4"
make $video $audio -c:v mpeg4 -c:a libvorbis "$media/av.mkv"
make $video $audio -c:v mpeg2video -c:a mp2 -f mpegts "$media/av.ts"
make $video $audio -c:v mpeg1video -r 25 -c:a mp2 -f mpeg "$media/av.mpg"
make $video $audio -c:v flv1 -c:a libmp3lame -ar 11025 "$media/av.flv"
make $video -c:v libtheora "$media/v.ogv"
make $audio -c:a pcm_s16le "$media/a.wav"
make $audio -c:a libmp3lame "$media/a.mp3"
make $audio -c:a flac "$media/a.flac"
make $audio -c:a libopus -ar 48000 "$media/a.opus"
cp "$media"/* "$dir/fuzz_demux_decode/"
cp "$media"/* "$dir/fuzz_player/"

cp "$src/data/quillmar.ini" "$dir/fuzz_settings_store/shipped.ini"
printf '\xEF\xBB\xBF[settings]\r\nFormatCode=0x10\r\n; note\r\n[Settings]\r\nkey = "quoted value" \r\n' \
  > "$dir/fuzz_settings_store/bom_crlf.ini"
printf '[a]\nx=1\n[b\ny=2\n[a]\nx=3\n' > "$dir/fuzz_settings_store/odd.ini"
# One section per seed: the whole format file makes every run slow.
for code in 0 1 700 2100 2400; do
  awk -v h="[formatInfo$code]" '$0==h{on=1;print;next} /^\[/{on=0} on' "$src/data/quillmarformat.ini" \
    > "$dir/fuzz_format_file/format$code.ini"
done
opts="$dir/fuzz_engine_options"
printf 'vcodec\0mpeg4\0acodec\0aac\0b\0200k\0' > "$opts/codecs"
printf 's\0160x120\0r\015\0aspect\04:3\0' > "$opts/picture"
printf 'ss\00.1\0vol\0512\0ar\022050\0ac\01\0' > "$opts/sound"
printf 'map\00.0\0map\00.1\0vn\0\0' > "$opts/maps"
printf 'vf\0scale=32:32\0padtop\04\0croptop\02\0' > "$opts/filters"
# Found by a long run: a scaler too wide to set up (a leak inside the library, suppressed).
printf 'vf\0scale=3132*3232:32\0' > "$opts/huge_scale"
