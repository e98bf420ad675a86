#!/usr/bin/env bash
# Makes the release into build-release/: the Debian package (intro_VERSION_ARCH.deb), the
# Windows zip (intro-VERSION-windows-x64.zip, by scripts/make-windows-release.sh), INTRO.COM
# and the boot disk intro.img, with SHA256SUMS of the four, which it prints. Installs what it needs first.
# One commit gives the same bytes wherever, whenever and by whomever it is built: every time
# in them is the commit's (SOURCE_DATE_EPOCH, where not set already), and no folder of the
# build's is inside. To check a release: build it twice (two clones, anywhere) and compare
# their SHA256SUMS (docs/install.md, "Checking a release").
# INTRO_JOBS: how many jobs the builds run at once (default: one for each core).
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022  # what it makes readable for all, whoever builds it
scripts/setup.sh build window dos windows package
out=build-release linux=build-release/linux
jobs=${INTRO_JOBS:-$(nproc)}
. scripts/source_date_epoch.sh

cmake -S . -B "$linux" -DCMAKE_BUILD_TYPE=Release -DINTRO_TESTS=OFF -DINTRO_BENCHMARKS=OFF \
    -DINTRO_REPRODUCIBLE=ON \
    >/dev/null
cmake --build "$linux" -j "$jobs"
rm -f "$linux"/intro_*.deb
(cd "$linux" && cpack -G DEB >/dev/null)
INTRO_JOBS=$jobs scripts/make-windows-release.sh >/dev/null
rm -f "$out"/intro_*.deb
cp "$linux"/intro_*.deb "$linux/dos/INTRO.COM" "$linux/dos/intro.img" "$out/"
(cd "$out" && sha256sum intro_*.deb intro-*-windows-x64.zip INTRO.COM intro.img >SHA256SUMS.partial &&
    mv SHA256SUMS.partial SHA256SUMS)
echo "$out/SHA256SUMS:"
cat "$out/SHA256SUMS"
