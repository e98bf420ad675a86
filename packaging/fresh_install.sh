#!/usr/bin/env bash
# The Debian package on a fresh Debian 12: a minimal system made with debootstrap, with the
# manual and its pages as nearly every installed Debian has them (man-db, manpages: standard
# priority, intro(1) to intro(8) among them), the package installed with apt as a user would,
# both programs run from PATH, man finding the intro's pages; then the package removed again,
# every file of manpages still there. Needs root and the Debian mirror this machine uses; takes
# a minute or two. The logs stay, next to where the system was.
#   packaging/fresh_install.sh build-release/intro_1.0.0_amd64.deb
set -euo pipefail
deb=$(realpath "${1:?usage: fresh_install.sh PACKAGE.deb}")
[ "$(id -u)" -eq 0 ] || { echo "fresh_install.sh: needs root (debootstrap, chroot)" >&2; exit 1; }
"$(dirname "$0")/../scripts/setup.sh" chroot

mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
[ -n "$mirror" ] || mirror=$(awk '/^deb / {print $2; exit}' /etc/apt/sources.list)
root=$(mktemp -d /tmp/fresh-install.XXXX)
# Gone at the end, once nothing of this machine is mounted in it any more.
clean_up() {
    for m in proc dev/pts dev; do umount "$root/$m" 2>/dev/null || true; done
    grep -q " $root/" /proc/mounts || rm -rf --one-file-system "$root"
}
trap clean_up EXIT

echo "== a fresh Debian 12 in $root (debootstrap from $mirror)"
debootstrap --variant=minbase --include=man-db,manpages bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
    { echo "debootstrap failed, see $root.debootstrap.log" >&2; exit 1; }
for m in dev dev/pts proc; do mount --bind "/$m" "$root/$m"; done
cp "$deb" "$root/root/"
in_chroot() { chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/bin:/bin:/usr/sbin:/sbin \
    /bin/bash -c "$1"; }

echo "== apt install ./$(basename "$deb")"
in_chroot "export DEBIAN_FRONTEND=noninteractive; apt-get update -qq &&
    cd /root && apt install -y ./$(basename "$deb")" >"$root.apt.log" 2>&1 ||
    { tail -20 "$root.apt.log"; exit 1; }
grep -E 'newly installed' "$root.apt.log"
in_chroot "dpkg-query -W -f='\${Package} \${Version} \${Status}\n' intro"

echo "== the programs from PATH"
status=0
in_chroot 'set -x; command -v intro intro-capture; intro-capture --version; intro-capture --help | head -1
    intro-capture --frames 100 --esc-at 20 --png /tmp/frames | od -c | head -3; ls /tmp/frames | wc -l
    intro </dev/null >/dev/null; echo "intro exit code $?"' 2>&1 || status=$?

echo "== the manual pages, then apt remove intro"
in_chroot 'set -ex; man -w 6x intro; man -w intro-capture; man -w intro
    [ "$(man -w 6x intro)" = /usr/share/man/man6/intro.6x.gz ]
    [ "$(man -w intro-capture)" = /usr/share/man/man1/intro-capture.1.gz ]
    MANWIDTH=80 man 6x intro 2>&1 | head -3
    dpkg -V manpages
    apt-get remove -y intro >/dev/null
    ! dpkg-query -W -f="\${Status}\n" intro | grep -q " installed" || exit 1
    ! command -v intro || exit 1
    dpkg -V manpages
    dpkg -L manpages | while read -r f; do [ -e "$f" ] || { echo "missing: $f"; exit 1; }; done
    echo "every file of manpages is there"' 2>&1 || status=$?
echo "fresh_install.sh: done (exit $status), logs $root.*.log"
exit $status
