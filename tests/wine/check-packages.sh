#!/usr/bin/env bash
# Makes the packages of both builds with CPack, lists what they hold and checks
# it: the Windows zip, the Linux tarball and .deb, and that the Linux launcher
# starts the program in the pictures' folder.
#   check-packages.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
linux_build="${1:?usage: check-packages.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR}"
windows_build="${2:?usage: check-packages.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR}"
work=$(mktemp -d /tmp/intro-packages-XXXXXX)
trap 'rm -rf "$work"' EXIT
# The picture names, from the program's own list.
eval "$("$linux_build/tools/intro_facts/intro_facts")"
pictures="$slide_files"
status=0

fail() { echo "FAIL: $*" >&2; status=1; }
# expect LISTING PATH...: each path is an entry of the listing.
expect() {
  local listing="$1"
  shift
  for path in "$@"; do
    grep -qxF -- "$path" <<<"$listing" || fail "$path missing"
  done
}

echo "== Windows zip"
timeout 300 cpack --config "$windows_build/CPackConfig.cmake" -B "$work/windows" >"$work/windows.log" 2>&1 ||
  { cat "$work/windows.log" >&2; fail "cpack of the Windows build"; }
zip=$(ls "$work"/windows/*.zip)
zip_listing=$(timeout 60 unzip -Z1 "$zip")
echo "$zip_listing"
top=$(basename "$zip" .zip)
expected=("$top/intro.exe" "$top/README.txt")
for p in $pictures; do expected+=("$top/$p"); done
expect "$zip_listing" "${expected[@]}"
[ "$(grep -vc '/$' <<<"$zip_listing")" -eq "${#expected[@]}" ] || fail "the zip holds more than the program, pictures and readme"
timeout 60 unzip -q "$zip" -d "$work/unzipped"
cmp -s "$work/unzipped/$top/intro.exe" "$windows_build/intro.exe" || fail "the zip's intro.exe is not the built one"

echo "== Linux tarball"
timeout 300 cpack --config "$linux_build/CPackConfig.cmake" -B "$work/linux" >"$work/linux.log" 2>&1 ||
  { cat "$work/linux.log" >&2; fail "cpack of the Linux build"; }
tarball=$(ls "$work"/linux/*.tar.gz)
top=$(basename "$tarball" .tar.gz)
tar_listing=$(timeout 60 tar -tzf "$tarball")
echo "$tar_listing"
expected=("$top/bin/intro" "$top/lib/intro/intro" "$top/share/applications/intro.desktop")
for p in $pictures; do expected+=("$top/share/intro/$p"); done
expect "$tar_listing" "${expected[@]}"

echo "== Linux .deb"
deb=$(ls "$work"/linux/*.deb)
deb_listing=$(timeout 60 dpkg-deb -c "$deb" | awk '{print $6}')
echo "$deb_listing"
expected=("./usr/bin/intro" "./usr/lib/intro/intro" "./usr/share/applications/intro.desktop")
for p in $pictures; do expected+=("./usr/share/intro/$p"); done
expect "$deb_listing" "${expected[@]}"
timeout 60 dpkg-deb -f "$deb" Package Version Architecture Depends

echo "== launcher and menu entry"
mkdir "$work/unpacked"
timeout 60 tar -xzf "$tarball" -C "$work/unpacked"
root="$work/unpacked/$top"
grep -qx 'Exec=intro' "$root/share/applications/intro.desktop" || fail "the menu entry does not start the launcher"
# A stand-in for the program reports where it was started; reached through a
# symbolic link, as from a PATH folder elsewhere.
printf '#!/bin/sh\npwd\n' >"$root/lib/intro/intro"
ln -s "$root/bin/intro" "$work/intro-link"
started_in=$(timeout 30 "$work/intro-link")
[ "$started_in" = "$(cd "$root/share/intro" && pwd -P)" ] ||
  fail "the launcher started the program in $started_in"
exit $status
