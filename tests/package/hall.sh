#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A hall program's package (the display, the kiosk or the office program): install, the
# maintainer script run twice, a reinstall over the administrator's settings, remove, purge;
# with the security folder of the office shared with the desk left alone.
#   hall.sh PACKAGE.deb
here=$(cd "$(dirname "$0")" && pwd)
. "$here/throwaway-root.sh"
enter_namespace "$@"
deb=$(realpath "$1")
program=$(dpkg-deb -f "$deb" Package)

lib=/usr/lib/$program
conf=/etc/$program/configuration.ini
default_sum=$(dpkg-deb --fsys-tarfile "$deb" |
    tar -xOf - "./usr/share/$program/config-default/configuration.ini" | md5sum)
sum_of() { md5sum <"$ROOT$1"; }

echo "## fresh install of $program"
new_root fresh
check "the package installs" dpkg_root -i "$deb"
gid=$(group_id "$program")
check "the group $program is made, as a system group" test -n "$gid" -a "${gid:-1000}" -lt 1000
expect_eq "/etc/$program: root, group $program, 750" "$(stat_of "/etc/$program")" \
    "directory 0 $gid 750"
expect_eq "the configuration: root, group $program, 640" "$(stat_of "$conf")" \
    "regular file 0 $gid 640"
expect_eq "the configuration is the default copy" "$(sum_of "$conf")" "$default_sum"
check "the installed configuration names no account and no password" \
    sh -c "! grep -Eq '^[[:space:]]*(user|password)[[:space:]]*=' '$ROOT$conf'"
expect_eq "/etc/adminloket-security: root only, 755" "$(stat_of /etc/adminloket-security)" \
    "directory 0 0 755"
for f in config/configuration.ini config-default/configuration.ini lib/libmariadb.so.3; do
    check "$lib/$f resolves to a file" in_root test -f "$lib/$f"
done
check "security/ beside the program is the office's security folder" \
    test "$(readlink "$ROOT$lib/security")" = /etc/adminloket-security
check "the launcher starts the installed program" \
    grep -qx "cd $lib || exit 1" "$ROOT/usr/bin/$program"
check "a user outside the group may not read the settings" \
    sh -c "! chroot --userspec=65534:65534 '$ROOT' cat $conf"
check "a member of the group may read them" \
    in_root --as "1001:1001,$gid" cat "$conf"
check "but not change them" \
    sh -c "! chroot --userspec=1001:1001 --groups=$gid '$ROOT' sh -c 'echo x >>$conf'"

echo "## the maintainer script run twice changes nothing"
before=$(snapshot)
check "postinst configure runs again" in_root "/var/lib/dpkg/info/$program.postinst" configure 1.0.0-1
expect_eq "the root is as after the installation" "$(snapshot)" "$before"

echo "## the administrator's settings and security survive a reinstall and a remove"
printf '[connections]\nserver=10.1.2.3\n' >"$ROOT$conf"
printf '[connections]\ntls=require\n' >"$ROOT/etc/adminloket-security/security.ini"
saved=$(sum_of "$conf")
check "the package installs over itself" dpkg_root -i "$deb"
expect_eq "the settings are kept" "$(sum_of "$conf")" "$saved"
check "the package is removed" dpkg_root -r "$program"
expect_eq "the settings stay after a remove" "$(sum_of "$conf")" "$saved"
check "the package is purged" dpkg_root -P "$program"
check "a purge deletes /etc/$program" test ! -e "$ROOT/etc/$program"
check "but not the office's security settings" \
    test -f "$ROOT/etc/adminloket-security/security.ini"

echo "## a planted link in place of the security folder is left alone"
new_root planted
ln -s /tmp "$ROOT/etc/adminloket-security"
check "the package still installs" dpkg_root -i "$deb"
check "the link is left as it was" test "$(readlink "$ROOT/etc/adminloket-security")" = /tmp

finish
