# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the package tests: a throwaway Debian root in which the real package is
# installed, upgraded, removed and purged by the real dpkg running the real maintainer
# scripts (dpkg --root runs them chrooted into the root).
#
# The root lives on a tmpfs in a private mount namespace, so it vanishes when the test ends.
# Its /usr is an overlay over this machine's /usr: the maintainer scripts find sh, coreutils
# and adduser there, and what dpkg writes into /usr lands in the overlay's upper folder
# only. /etc is the root's own: a handful of account files and a decoy /etc/shadow.
#
# Needs root (chroot, mounts); a test exits 77 (skipped) without it.

set -euo pipefail

SKIP=77
ROOT=
UPPER=
LOG=
failures=0

skip() {
    echo "SKIP: $*"
    exit "$SKIP"
}

# Re-runs the calling script in a private mount namespace, once.
enter_namespace() {
    [ "$(id -u)" = 0 ] || skip "installing a package into a throwaway root needs root"
    if [ -z "${DESK_PACKAGE_TEST_NS:-}" ]; then
        unshare -m true 2>/dev/null || skip "unshare -m is not permitted here"
        DESK_PACKAGE_TEST_NS=1 exec unshare -m --propagation private "$0" "$@"
    fi
    BASE=$(mktemp -d /tmp/adminloket-package-test.XXXXXX)
    mount -t tmpfs tmpfs "$BASE"
    trap 'umount -R "$BASE" 2>/dev/null; rmdir "$BASE" 2>/dev/null || true' EXIT
    LOG=$BASE/log
    : >"$LOG"
}

# new_root NAME: a fresh root in $ROOT, its overlay's upper folder in $UPPER.
new_root() {
    ROOT=$BASE/$1
    UPPER=$BASE/$1.upper
    mkdir -p "$ROOT/usr" "$UPPER" "$BASE/$1.work"
    mount -t overlay overlay -o "lowerdir=/usr,upperdir=$UPPER,workdir=$BASE/$1.work" \
        "$ROOT/usr" 2>/dev/null || skip "overlay mounts are not available"
    for l in bin sbin lib lib64; do
        [ -e "/$l" ] && ln -s "usr/$l" "$ROOT/$l"
    done
    mkdir -p "$ROOT/etc" "$ROOT/tmp" "$ROOT/dev" "$ROOT/opt" "$ROOT/var/lib/dpkg/info" \
        "$ROOT/var/lib/dpkg/updates" "$ROOT/var/lib/dpkg/triggers" "$ROOT/var/log" \
        "$ROOT/run" "$ROOT/root"
    chmod 1777 "$ROOT/tmp"
    : >"$ROOT/var/lib/dpkg/status"
    : >"$ROOT/var/lib/dpkg/available"
    mknod -m 666 "$ROOT/dev/null" c 1 3
    cat >"$ROOT/etc/passwd" <<'PASSWD'
root:x:0:0:root:/root:/bin/sh
nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin
loket1:x:1001:1001:operator:/nonexistent:/usr/sbin/nologin
PASSWD
    cat >"$ROOT/etc/group" <<'GROUP'
root:x:0:
shadow:x:42:
users:x:100:loket1
nogroup:x:65534:
loket1:x:1001:
GROUP
    sed 's/:.*/:*::/' "$ROOT/etc/group" >"$ROOT/etc/gshadow"
    chmod 0640 "$ROOT/etc/gshadow"
    chgrp 42 "$ROOT/etc/gshadow"
    # The decoy: what a planted link would hand to the operators.
    printf 'root:$y$decoy-hash-of-the-throwaway-root:20000:0:99999:7:::\n' >"$ROOT/etc/shadow"
    chgrp 42 "$ROOT/etc/shadow"
    chmod 0640 "$ROOT/etc/shadow"
    cp /etc/login.defs "$ROOT/etc/" 2>/dev/null || true
    printf 'passwd: files\ngroup: files\nshadow: files\ngshadow: files\n' >"$ROOT/etc/nsswitch.conf"
}

# dpkg in the throwaway root. The dependencies are this machine's packages, which the
# root's own package database does not list.
dpkg_root() {
    echo "+ dpkg $*" >>"$LOG"
    timeout 300 dpkg --root="$ROOT" --force-depends --force-unsafe-io "$@" >>"$LOG" 2>&1
}

# in_root [--as UID:GID[,GID...]] COMMAND...: runs a command chrooted into the root.
in_root() {
    local spec=()
    if [ "$1" = --as ]; then
        local ids=$2
        shift 2
        spec=(--userspec="${ids%%,*}")
        [ "$ids" != "${ids#*,}" ] && spec+=(--groups="${ids#*,}")
    fi
    echo "+ chroot $*" >>"$LOG"
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin chroot "${spec[@]}" "$ROOT" "$@"
}

# group_id NAME: the group's number in the root's /etc/group.
group_id() {
    awk -F: -v g="$1" '$1 == g { print $3 }' "$ROOT/etc/group"
}

# What a maintainer script could change by mistake: everything in the root but the package
# database, /usr (whose changes are in the overlay's upper folder, listed instead) and the
# folders named as arguments, each entry with its type, owner, group, mode, link target
# and, for a regular file, its checksum.
snapshot() {
    local prune=(-path ./var/lib/dpkg -o -path ./var/log -o -path ./usr)
    for d in "$@"; do
        prune+=(-o -path ".$d")
    done
    (cd "$ROOT" && find . \( "${prune[@]}" \) -prune -o -printf '%p %y %U %G %m %l\n' | sort)
    (cd "$UPPER" && find . -printf 'usr/%p %y %U %G %m %l\n' | sort)
    (cd "$ROOT" && find . \( "${prune[@]}" \) -prune -o -type f -print0 | sort -z |
        xargs -0 -r md5sum)
}

# stat_of PATH: type, owner, group and mode of a path in the root, not following a link.
stat_of() {
    stat -c '%F %u %g %a' "$ROOT$1"
}

check() {
    local what=$1
    shift
    if "$@" >>"$LOG" 2>&1; then
        echo "PASS: $what"
    else
        echo "FAIL: $what"
        failures=$((failures + 1))
    fi
}

# expect_eq WHAT ACTUAL EXPECTED
expect_eq() {
    if [ "$2" = "$3" ]; then
        echo "PASS: $1"
    else
        echo "FAIL: $1 (expected <, got >)"
        diff <(echo "$3") <(echo "$2") | grep '^[<>]' | head -n 20
        failures=$((failures + 1))
    fi
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "--- dpkg and chroot output ---"
        tail -n 200 "$LOG"
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
}
