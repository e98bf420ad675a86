#!/usr/bin/env bash
# Makes a video of the intro: twenty seconds of show, then Esc and the fade, as an H.264 MP4 of
# 1600x1200 square pixels at the VGA's 70.086 frames a second (docs/capture.md).
# Usage: scripts/video.sh [FILE]   FILE defaults to intro.mp4 in the current folder.
# Installs what is missing first (scripts/setup.sh build window picture).
set -euo pipefail
case "${1:-}" in
    -h|--help) sed -n '2,5s/^# \{0,1\}//p' "$0"; exit 0 ;;
esac
[ $# -le 1 ] || { echo "video.sh: one file at most (scripts/video.sh [FILE])" >&2; exit 2; }
video="$(realpath -m -- "${1:-intro.mp4}")"
cd "$(dirname "$0")/.."
scripts/setup.sh picture
scripts/build.sh

# Never a half-made video under its name: made beside it, then moved into place.
partial="$(mktemp "$video.partial-XXXXXX.mp4")"
trap 'rm -f "$partial"' EXIT
build/intro-capture --frames 1500 --esc-at 1400 --scale 5x6 --y4m - |
  ffmpeg -nostdin -loglevel error -y -i - -c:v libx264 -pix_fmt yuv420p \
    -colorspace smpte170m -color_primaries smpte170m -color_trc smpte170m "$partial"
mv "$partial" "$video"
frames="$(ffprobe -v error -select_streams v:0 -show_entries stream=nb_frames -of csv=p=0 "$video")"
echo "video.sh: $video: $(stat -c %s "$video") bytes, $frames frames at 70.086 a second"
