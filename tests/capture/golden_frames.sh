#!/usr/bin/env bash
# The frames of one fixed run held against their digest, stored with the tests: ten seconds of
# show, Esc at frame 600, the fade, 664 frames in all (every DAC and screen byte). The other
# tests hold the show against intro-capture from the same build, so a change in the intro's
# own logic would move both sides together; this digest does not move with them.
#
# Where the show is meant to change, make the digest again from a build that shows it as it
# should be (and say why in the commit):
#   build/intro-capture --frames 700 --esc-at 600 --dump - 2>/dev/null | sha256sum \
#       > tests/intro/data/frames-700-esc-600.sha256
#
# Usage: golden_frames.sh INTRO_CAPTURE DIGEST_FILE
set -euo pipefail
capture=$1 digest_file=$2
if ! digest=$("$capture" --frames 700 --esc-at 600 --dump - 2>/dev/null | sha256sum); then
    echo "intro-capture --frames 700 --esc-at 600 --dump - failed" >&2
    exit 1
fi
if [ "$digest" != "$(cat "$digest_file")" ]; then
    echo "the frames of intro-capture --frames 700 --esc-at 600 have changed:" >&2
    echo "  now    $digest" >&2
    echo "  stored $(cat "$digest_file") ($digest_file)" >&2
    exit 1
fi
