#!/usr/bin/env bash
# Makes the Windows release, build-release/intro-VERSION-windows-x64.zip: intro.exe, intro.scr
# and intro-capture.exe (built with mingw-w64, static, stripped), INTRO.COM and a short text.
# Installs what it needs first. Prints the archive's name and size.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build window dos windows
version=$(sed -n 's/^project(intro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=build-release
linux=$out/linux windows=$out/windows stage=$out/stage
zip_name=intro-$version-windows-x64.zip

# The Linux build makes INTRO.COM and the icons (with intro-capture and make-icon).
cmake -S . -B "$linux" -DCMAKE_BUILD_TYPE=Release -DINTRO_TESTS=OFF -DINTRO_BENCHMARKS=OFF \
    >/dev/null
cmake --build "$linux" -j "$(nproc)" --target INTRO_COM icons
scripts/build-windows.sh "$linux" "$windows" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_EXE_LINKER_FLAGS=-s
bash tests/windows/exe_files.sh "$windows/intro.exe" "$windows/intro-capture.exe" \
    "$windows/intro.scr" "$version"

rm -rf "$stage"
mkdir -p "$stage"
cp "$windows/intro.exe" "$windows/intro.scr" "$windows/intro-capture.exe" "$linux/dos/INTRO.COM" \
    "$stage/"
# With CR LF, as Windows' own programs show text best.
sed "s/@VERSION@/$version/; s/\$/\r/" packaging/windows/README.txt.in > "$stage/README.txt"
rm -f "$out/$zip_name" "$out/$zip_name.partial"
(cd "$stage" && zip -q -X -9 "../$zip_name.partial" intro.exe intro.scr intro-capture.exe \
    INTRO.COM README.txt)
mv "$out/$zip_name.partial" "$out/$zip_name"
echo "$out/$zip_name: $(stat -c %s "$out/$zip_name") bytes"
