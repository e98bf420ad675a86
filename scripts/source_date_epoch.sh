# Sourced by the release's scripts: SOURCE_DATE_EPOCH, the time every file of the release
# holds (as Debian's reproducible builds have it), where it is not set already: the commit's
# time, or outside a git checkout the day of this version (INTRO_RELEASE_DATE in
# packaging/CMakeLists.txt), midnight UTC.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    if ! SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || [ -z "$SOURCE_DATE_EPOCH" ]; then
        release_date=$(sed -n 's/^set(INTRO_RELEASE_DATE \([0-9-]*\))$/\1/p' packaging/CMakeLists.txt)
        SOURCE_DATE_EPOCH=$(date -u -d "$release_date" +%s)
        echo "$(basename "$0"): not a git checkout: the release's times are $release_date's" >&2
    fi
fi
export SOURCE_DATE_EPOCH
