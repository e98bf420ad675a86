#!/usr/bin/env bash
# Makes the Windows release, build-release/intro-VERSION-windows-x64.zip: intro.exe, intro.scr
# and intro-capture.exe (built with mingw-w64, static, stripped), INTRO.COM and a short text.
# Installs what it needs first. Prints the archive's name, size and SHA-256. One commit gives
# the same bytes wherever and whenever it is built (docs/windows.md, "Checking a release"):
# every time in it is the commit's (SOURCE_DATE_EPOCH, where not set already).
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022  # what it makes readable for all, whoever builds it
scripts/setup.sh build window dos windows
version=$(sed -n 's/^project(intro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=build-release
linux=$out/linux windows=$out/windows stage=$out/stage
zip_name=intro-$version-windows-x64.zip
jobs=${INTRO_JOBS:-$(nproc)}
. scripts/source_date_epoch.sh
export TZ=UTC  # zip keeps the local time

# The Linux build makes INTRO.COM and the icons (with intro-capture and make-icon).
cmake -S . -B "$linux" -DCMAKE_BUILD_TYPE=Release -DINTRO_TESTS=OFF -DINTRO_BENCHMARKS=OFF \
    -DINTRO_REPRODUCIBLE=ON \
    >/dev/null
cmake --build "$linux" -j "$jobs" --target INTRO_COM icons
INTRO_JOBS=$jobs scripts/build-windows.sh "$linux" "$windows" -DCMAKE_BUILD_TYPE=Release \
    -DINTRO_TESTS=OFF -DINTRO_REPRODUCIBLE=ON -DCMAKE_EXE_LINKER_FLAGS=-s
bash tests/windows/exe_files.sh "$windows/intro.exe" "$windows/intro-capture.exe" \
    "$windows/intro.scr" "$version"

rm -rf "$stage"
mkdir -p "$stage"
files=(intro.exe intro.scr intro-capture.exe INTRO.COM README.txt)
cp "$windows/intro.exe" "$windows/intro.scr" "$windows/intro-capture.exe" "$linux/dos/INTRO.COM" \
    "$stage/"
# With CR LF, as Windows' own programs show text best.
sed "s/@VERSION@/$version/; s/\$/\r/" packaging/windows/README.txt.in > "$stage/README.txt"
# Each file in the zip as readable for all (whatever the umask) and of the commit's time, in
# this order, with no folders and nothing of this system's (zip -X, -D).
(cd "$stage" && chmod 644 "${files[@]}" && touch -d "@$SOURCE_DATE_EPOCH" "${files[@]}")
rm -f "$out/$zip_name" "$out/$zip_name.partial"
(cd "$stage" && zip -q -X -D -9 "../$zip_name.partial" "${files[@]}")
mv "$out/$zip_name.partial" "$out/$zip_name"
echo "$out/$zip_name: $(stat -c %s "$out/$zip_name") bytes"
echo "SHA-256 $(sha256sum "$out/$zip_name" | cut -d' ' -f1)"
