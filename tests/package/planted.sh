#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Group members may put anything in /etc/adminloket (and in /opt/adminloket/config of the
# earlier layout). Whatever they plant where the configuration file belongs, the real
# maintainer scripts, run by dpkg on an upgrade and run again by hand, change nothing
# outside that folder: in particular the decoy /etc/shadow keeps its owner, mode and content.
#   planted.sh PACKAGE.deb
here=$(cd "$(dirname "$0")" && pwd)
. "$here/throwaway-root.sh"
enter_namespace "$@"
deb=$(realpath "$1")

conf=/etc/adminloket/configuration.ini

# plant KIND PATH: what an operator (uid 1001, in the group) puts at PATH.
plant() {
    local path=$2
    in_root --as "1001:1001,$3" sh -c "rm -rf $path && case $1 in
        link) ln -s /etc/shadow $path ;;
        dangling) ln -s /etc/motd $path ;;
        fifo) mkfifo $path ;;
        folder) mkdir $path && ln -s /etc/shadow $path/configuration.ini ;;
        esac"
}

run_scripts() {
    check "$1: dpkg installs the package over itself" dpkg_root -i "$deb"
    check "$1: postinst run by hand ends" \
        timeout 20 chroot "$ROOT" /var/lib/dpkg/info/adminloket.postinst configure 1.0.0-1
}

for kind in link dangling fifo folder; do
    echo "## $kind planted at $conf"
    new_root "$kind"
    dpkg_root -i "$deb"
    plant "$kind" "$conf" "$(group_id adminloket)"
    shadow=$(stat_of /etc/shadow; md5sum <"$ROOT/etc/shadow")
    planted=$(cd "$ROOT/etc/adminloket" && find . -printf '%p %y %U %G %m %l\n' | sort)
    before=$(snapshot /etc/adminloket)
    run_scripts "$kind"
    expect_eq "$kind: /etc/shadow keeps owner, mode and content" \
        "$(stat_of /etc/shadow; md5sum <"$ROOT/etc/shadow")" "$shadow"
    expect_eq "$kind: nothing outside /etc/adminloket changed" "$(snapshot /etc/adminloket)" "$before"
    expect_eq "$kind: what was planted is left as it is" \
        "$(cd "$ROOT/etc/adminloket" && find . -printf '%p %y %U %G %m %l\n' | sort)" "$planted"
    check "$kind: the purge ends" dpkg_root -P adminloket
    check "$kind: the purge removed /etc/adminloket" test ! -e "$ROOT/etc/adminloket"
    expect_eq "$kind: /etc/shadow outlives the purge" \
        "$(stat_of /etc/shadow; md5sum <"$ROOT/etc/shadow")" "$shadow"
done

# The earlier layout's folder belonged to the group users; its file is read on the upgrade.
for kind in link fifo folder; do
    echo "## $kind planted at the earlier layout's configuration"
    new_root "old-$kind"
    mkdir -p "$ROOT/opt/adminloket/config"
    chgrp 100 "$ROOT/opt/adminloket/config"
    chmod 2770 "$ROOT/opt/adminloket/config"
    plant "$kind" /opt/adminloket/config/configuration.ini 100
    shadow=$(stat_of /etc/shadow; md5sum <"$ROOT/etc/shadow")
    check "$kind: the package installs" dpkg_root -i "$deb"
    expect_eq "$kind: /etc/shadow keeps owner, mode and content" \
        "$(stat_of /etc/shadow; md5sum <"$ROOT/etc/shadow")" "$shadow"
    check "$kind: the configuration is the default copy, not what the link names" \
        cmp "$ROOT$conf" "$ROOT/usr/share/adminloket/config-default/configuration.ini"
    check "$kind: the earlier folder is gone" test ! -e "$ROOT/opt/adminloket"
done

# A huge sparse file in the earlier folder: root would copy every byte of it into /etc. One
# at the reader's cap is still taken.
for size in 65537 1099511627776 65536; do
    echo "## a file of $size bytes at the earlier layout's configuration"
    new_root "old-size-$size"
    mkdir -p "$ROOT/opt/adminloket/config"
    old_file=$ROOT/opt/adminloket/config/configuration.ini
    printf '[connections]\nserver=old.example\n' >"$old_file"
    truncate -s "$size" "$old_file"
    check "$size bytes: the package installs" dpkg_root -i "$deb"
    if [ "$size" -gt 65536 ]; then
        check "$size bytes: the configuration is the default copy" \
            cmp "$ROOT$conf" "$ROOT/usr/share/adminloket/config-default/configuration.ini"
    else
        check "$size bytes: the operators' file is kept" \
            sh -c "head -c 50 '$ROOT$conf' | grep -q old.example"
    fi
    check "$size bytes: the earlier folder is gone" test ! -e "$ROOT/opt/adminloket"
done

# A second name of /etc/shadow in the earlier folder: root could read it through that name.
echo "## hard link planted at the earlier layout's configuration"
new_root old-hardlink
mkdir -p "$ROOT/opt/adminloket/config"
ln "$ROOT/etc/shadow" "$ROOT/opt/adminloket/config/configuration.ini"
check "hard link: the package installs" dpkg_root -i "$deb"
check "hard link: the configuration does not hold the shadow file's text" \
    sh -c "! grep -q decoy '$ROOT$conf'"
expect_eq "hard link: /etc/shadow keeps owner and mode" "$(stat_of /etc/shadow)" "regular file 0 42 640"

finish
