#!/usr/bin/env bash
# Makes docs/intro.png, the animated picture at the top of the README: the show's first four
# seconds, then Esc and the fade to black, every frame as intro-capture gives it, at the VGA's
# 70.086 frames a second, looping. An APNG: lossless, and as the whole show uses fewer than 256
# colours, one palette serves every frame, a byte a pixel. Decoded back, every frame must equal
# intro-capture's, or the picture is not replaced. Run it again whenever the show changes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build window picture
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target intro-capture >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
frames="$work/frames"
mkdir "$frames"
build/intro-capture --frames 500 --esc-at 280 --png "$frames" >/dev/null
count="$(find "$frames" -name 'frame-*.png' | wc -l)"

ffmpeg=(ffmpeg -nostdin -loglevel error -y)
input=(-framerate 70086/1000 -i "$frames/frame-%06d.png")
# The palette of every colour the frames use, each exactly (there are fewer than 256).
"${ffmpeg[@]}" "${input[@]}" -vf palettegen=max_colors=256:reserve_transparent=0:stats_mode=full \
    "$work/palette.png"
"${ffmpeg[@]}" "${input[@]}" -i "$work/palette.png" -lavfi paletteuse=dither=none \
    -compression_level 9 -plays 0 -f apng "$work/intro.png"

# Every frame back, against intro-capture's.
"${ffmpeg[@]}" "${input[@]}" -fps_mode passthrough -f rawvideo -pix_fmt rgb24 "$work/want.rgb"
"${ffmpeg[@]}" -i "$work/intro.png" -fps_mode passthrough -f rawvideo -pix_fmt rgb24 \
    "$work/got.rgb"
if ! cmp -s "$work/want.rgb" "$work/got.rgb"; then
    echo "make-readme-picture.sh: the picture's frames differ from intro-capture's" >&2
    exit 1
fi
if [ "$(stat -c %s "$work/want.rgb")" -ne $((count * 320 * 200 * 3)) ]; then
    echo "make-readme-picture.sh: the picture does not hold the $count frames" >&2
    exit 1
fi
mv "$work/intro.png" docs/intro.png
echo "docs/intro.png: $count frames, $(stat -c %s docs/intro.png) bytes, each frame exact"
