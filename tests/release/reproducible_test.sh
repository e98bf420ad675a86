#!/usr/bin/env bash
# Two builds of one commit give the same bytes: the release (scripts/make-release.sh: the
# Debian package, the Windows zip, INTRO.COM, the boot disk) made from two clones of the commit in folders of
# different names and depths, one after the other, under different umasks and time zones;
# their SHA256SUMS must be equal. Where they are not, what differs is said.
# Usage: reproducible_test.sh REPOSITORY  (its commit HEAD is built; INTRO_JOBS as the script's)
# Each clone gets the repository's .deps (libpng's source, scripts/setup.sh windows), so that
# nothing is fetched again.
set -euo pipefail
# Skipped (77) outside a git checkout: there is no commit to clone.
repo=$(git -C "$1" rev-parse --show-toplevel 2>/dev/null) ||
    { echo "reproducible_test.sh: $1 is not a git checkout: skipped"; exit 77; }
work=$(mktemp -d /tmp/intro-reproducible-XXXXXX)
trap 'rm -rf "$work"' EXIT
unset SOURCE_DATE_EPOCH
first=$work/a/intro second=$work/b/somewhere/much/deeper/intro-again
build() {  # build CLONE UMASK TZ
    mkdir -p "$(dirname "$1")"
    git clone -q --no-hardlinks "$repo" "$1"
    [ -d "$repo/.deps" ] && cp -a "$repo/.deps" "$1/"
    (cd "$1" && umask "$2" && TZ=$3 scripts/make-release.sh >"$1.log" 2>&1) ||
        { echo "the release in $1 failed:" >&2; tail -20 "$1.log" >&2; exit 1; }
}
build "$first" 022 UTC
build "$second" 077 Pacific/Kiritimati
sums=build-release/SHA256SUMS
if cmp -s "$first/$sums" "$second/$sums"; then
    echo "the same bytes, twice:"
    cat "$first/$sums"
    exit 0
fi
echo "two builds of $(git -C "$repo" rev-parse --short HEAD) differ:" >&2
diff "$first/$sums" "$second/$sums" >&2 || true
# What differs inside the package: its members, then the files and their modes and times.
deb=$(cd "$first/build-release" && ls intro_*.deb)
for side in first second; do
    dir=$work/$side-deb
    mkdir -p "$dir/data"
    (cd "$dir" && ar x "${!side}/build-release/$deb" && ar tv "${!side}/build-release/$deb" >members &&
        tar --full-time -tvf data.tar.* >listing && tar -xf data.tar.* -C data)
done
diff "$work/first-deb/members" "$work/second-deb/members" >&2 || true
diff "$work/first-deb/listing" "$work/second-deb/listing" >&2 || true
diff -r "$work/first-deb/data" "$work/second-deb/data" >&2 || true
exit 1
