#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Install, operators' changes, reinstall over itself, maintainer scripts run twice, remove,
# install again, purge; then an upgrade from the /opt layout of the earlier package.
#   lifecycle.sh PACKAGE.deb
here=$(cd "$(dirname "$0")" && pwd)
. "$here/throwaway-root.sh"
enter_namespace "$@"
deb=$(realpath "$1")

desk=/usr/lib/adminloket
conf=/etc/adminloket/configuration.ini
default_sum=$(dpkg-deb --fsys-tarfile "$deb" |
    tar -xOf - ./usr/share/adminloket/config-default/configuration.ini | md5sum)
sum_of() { md5sum <"$ROOT$1"; }

# An operator changes the settings as the desk's settings dialog does: a new file written
# beside the old one and renamed over it.
operator_saves() {
    in_root --as "1001:1001,$(group_id adminloket)" sh -c "umask 007 &&
        printf '[connections]\nserver=10.20.30.40\nport=3307\nuser=loket\npassword=%s\n' '$2' \
            >$1.new && mv -f $1.new $1"
}

echo "## fresh install"
new_root fresh
check "the package installs" dpkg_root -i "$deb"
gid=$(group_id adminloket)
check "the group adminloket is made, as a system group" test -n "$gid" -a "${gid:-1000}" -lt 1000
expect_eq "/etc/adminloket: root, group adminloket, 2770" "$(stat_of /etc/adminloket)" \
    "directory 0 $gid 2770"
expect_eq "the configuration: root, group adminloket, 660" "$(stat_of $conf)" \
    "regular file 0 $gid 660"
expect_eq "/etc/adminloket-security: root only, 755" "$(stat_of /etc/adminloket-security)" \
    "directory 0 0 755"
check "the desk's security folder is that folder" \
    test "$(readlink "$ROOT$desk/security")" = /etc/adminloket-security
expect_eq "the configuration is the default copy" "$(sum_of $conf)" "$default_sum"
check "the installed configuration names no account and no password" \
    sh -c "! grep -Eq '^[[:space:]]*(user|password)[[:space:]]*=' '$ROOT$conf'"
# The desk's folder as the desk sees it, every link resolved inside the root.
for f in config/configuration.ini config-default/configuration.ini image/logo1.bmp \
    audio/notification.wav lib/libmariadb.so.3; do
    check "$desk/$f resolves to a file" in_root test -f "$desk/$f"
done
check "lib/libmariadb.so.3 is the system's library" \
    sh -c "chroot '$ROOT' readlink -f $desk/lib/libmariadb.so.3 | grep -q '^/usr/lib/[^/]*-linux-gnu/libmariadb.so.3'"
check "config/ beside the program is a link to the folder /etc/adminloket" \
    test "$(readlink "$ROOT$desk/config")" = /etc/adminloket
check "the launcher starts the installed program" \
    grep -qx 'cd /usr/lib/adminloket || exit 1' "$ROOT/usr/bin/adminloket"
check "the program holds no file capability" \
    test -z "$(getcap "$ROOT$desk/adminloket")"
check "no file of the package is setuid or setgid" \
    sh -c "! dpkg-deb -c '$deb' | cut -c1-10 | grep -q '[sS]'"
check "nothing is installed under /opt" sh -c "[ -z \"\$(ls -A '$ROOT/opt')\" ]"

echo "## the maintainer script run twice changes nothing"
before=$(snapshot)
check "postinst configure runs again" in_root /var/lib/dpkg/info/adminloket.postinst configure 1.0.0-1
check "and once more" in_root /var/lib/dpkg/info/adminloket.postinst configure 1.0.0-1
expect_eq "the root is as after the installation" "$(snapshot)" "$before"
expect_eq "the group is listed once" "$(grep -c '^adminloket:' "$ROOT/etc/group")" 1

echo "## reinstall keeps the operators' settings"
check "an operator in the group may change the settings" operator_saves $conf Rahasia-Loket-7
saved=$(sum_of $conf)
saved_stat=$(stat_of $conf)
check "an operator outside the group may not read them" \
    sh -c "! chroot --userspec=65534:65534 '$ROOT' cat $conf"
check "the package installs over itself" dpkg_root -i "$deb"
expect_eq "the operator's file is kept as it is" "$(sum_of $conf)" "$saved"
expect_eq "with its owner and mode" "$(stat_of $conf)" "$saved_stat"

echo "## remove keeps the settings, purge deletes them"
check "the package is removed" dpkg_root -r adminloket
check "the program is gone" test ! -e "$ROOT$desk" -a ! -e "$ROOT/usr/bin/adminloket"
expect_eq "the settings are kept" "$(sum_of $conf)" "$saved"
check "the package installs again" dpkg_root -i "$deb"
expect_eq "with the settings of before" "$(sum_of $conf)" "$saved"
check "the package is purged" dpkg_root -P adminloket
check "/etc/adminloket is gone" test ! -e "$ROOT/etc/adminloket"
check "nothing of the package is left in /usr" \
    sh -c "! find '$UPPER' -name '*adminloket*' | grep -q ."

echo "## upgrade from the /opt layout"
new_root old
stage=$BASE/old-stage
mkdir -p "$stage/DEBIAN" "$stage/opt/adminloket/config" "$stage/opt/adminloket/config-default" \
    "$stage/usr/bin"
cp "$here/old-layout/postinst" "$here/old-layout/postrm" "$stage/DEBIAN/"
cp "$here/old-layout/adminloket" "$stage/usr/bin/"
cp /bin/true "$stage/opt/adminloket/adminloket"
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/adminloket/config-default/configuration.ini \
    >"$stage/opt/adminloket/config-default/configuration.ini"
printf 'Package: adminloket\nVersion: 1.0.0\nArchitecture: %s\nMaintainer: x <x@example.org>\nDescription: the earlier layout\n' \
    "$(dpkg --print-architecture)" >"$stage/DEBIAN/control"
dpkg-deb --root-owner-group --build "$stage" "$BASE/old.deb" >>"$LOG"
check "the earlier package installs" dpkg_root -i "$BASE/old.deb"
old=/opt/adminloket/config/configuration.ini
check "an operator of the group users changes its settings" \
    in_root --as 1001:100 sh -c "umask 007 && printf '[connections]\nserver=10.9.8.7\npassword=Lama-Loket-3\n' >$old.new && mv -f $old.new $old"
kept=$(sum_of $old)
check "the new package installs over it" dpkg_root -i "$deb"
gid=$(group_id adminloket)
expect_eq "the operators' settings moved to /etc/adminloket" "$(sum_of $conf)" "$kept"
expect_eq "now root's, group adminloket, 660" "$(stat_of $conf)" "regular file 0 $gid 660"
check "/opt/adminloket is gone" test ! -e "$ROOT/opt/adminloket"
check "the program holds no file capability" \
    test -z "$(getcap "$ROOT$desk/adminloket")"
check "postinst run again afterwards" in_root /var/lib/dpkg/info/adminloket.postinst configure 1.0.0-1
expect_eq "keeps the moved settings" "$(sum_of $conf)" "$kept"

finish
