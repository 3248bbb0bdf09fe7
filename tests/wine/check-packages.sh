#!/usr/bin/env bash
# Makes the packages of both builds with CPack, lists what they hold and checks
# it: the Windows zip, the Linux tarball and .deb; that Debian's own checkers
# (lintian, desktop-file-validate, appstreamcli, man) find nothing to warn
# about in the .deb; that its icons are the sizes their folders name; and that
# the Linux launcher starts the program among the user's own pictures or the
# samples.
#   check-packages.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
linux_build="${1:?usage: check-packages.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR}"
windows_build="${2:?usage: check-packages.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR}"
# shellcheck source=tools/temporary-directory.sh
. "$(dirname "$0")/../../tools/temporary-directory.sh"
make_temporary_directory packages
work=$made_temporary_directory
# What the packaging tools and checkers write for themselves goes there too.
mkdir "$work/tmp"
export TMPDIR="$work/tmp"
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
expected=("$top/intro.exe" "$top/README.txt" "$top/LICENSE.txt")
for p in $pictures; do expected+=("$top/$p"); done
expect "$zip_listing" "${expected[@]}"
[ "$(grep -vc '/$' <<<"$zip_listing")" -eq "${#expected[@]}" ] || fail "the zip holds more than the program, pictures, readme and licence"
timeout 60 unzip -q "$zip" -d "$work/unzipped"
cmp -s "$work/unzipped/$top/intro.exe" "$windows_build/intro.exe" || fail "the zip's intro.exe is not the built one"

echo "== Linux tarball"
timeout 300 cpack --config "$linux_build/CPackConfig.cmake" -B "$work/linux" >"$work/linux.log" 2>&1 ||
  { cat "$work/linux.log" >&2; fail "cpack of the Linux build"; }
tarball=$(ls "$work"/linux/*.tar.gz)
top=$(basename "$tarball" .tar.gz)
tar_listing=$(timeout 60 tar -tzf "$tarball")
echo "$tar_listing"
# What a desktop and Debian look for, under the prefix.
app_id=org.velloria.intro
installed=(bin/intro bin/intro-record lib/intro/intro "share/applications/$app_id.desktop"
  "share/metainfo/$app_id.metainfo.xml" share/man/man1/intro.1.gz share/man/man1/intro-record.1.gz
  share/doc/intro/copyright share/doc/intro/changelog.gz)
icon_sizes=(32 48 128 256)
for size in "${icon_sizes[@]}"; do installed+=("share/icons/hicolor/${size}x$size/apps/$app_id.png"); done
for p in $pictures; do installed+=("share/intro/$p"); done
expected=()
for path in "${installed[@]}"; do expected+=("$top/$path"); done
expect "$tar_listing" "${expected[@]}"

echo "== Linux .deb"
deb=$(ls "$work"/linux/*.deb)
deb_listing=$(timeout 60 dpkg-deb -c "$deb" | awk '{print $6}')
echo "$deb_listing"
expected=()
for path in "${installed[@]}"; do expected+=("./usr/$path"); done
expect "$deb_listing" "${expected[@]}"
timeout 60 dpkg-deb -f "$deb" Package Version Architecture Depends Maintainer

echo "== Debian's checks of the .deb"
mkdir "$work/deb"
timeout 60 dpkg-deb -x "$deb" "$work/deb"
usr="$work/deb/usr"
for tool in lintian desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup-debian.sh installs it)"
done
# Informational tags are fine; anything above fails the check. Its own
# temporary files go with the work folder (it leaves one in /tmp otherwise).
mkdir "$work/lintian-tmp"
TMPDIR="$work/lintian-tmp" timeout 300 lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>/dev/null ||
  fail "lintian reports errors or warnings about the .deb (above)"
timeout 60 desktop-file-validate "$usr/share/applications/$app_id.desktop" ||
  fail "desktop-file-validate reports problems in the menu entry"
timeout 60 appstreamcli validate --no-net "$usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli reports problems in the AppStream data"
for page in "$usr"/share/man/man*/*; do
  shown=$(MANWIDTH=80 timeout 60 man --warnings -l "$page" 2>"$work/man-warnings")
  [ -n "$shown" ] || fail "man shows nothing of $page"
  [ ! -s "$work/man-warnings" ] || { cat "$work/man-warnings" >&2; fail "man warns about ${page#"$usr"/}"; }
done
# Each option a program in bin names in its --help is in its manual page, so
# the two cannot drift apart. (The launcher is a script; the program it starts
# reads no options.)
for program in "$usr"/bin/*; do
  [ "$(head -c 4 "$program" | tr -d '\0')" = $'\x7fELF' ] || continue
  name=$(basename "$program")
  help=$(timeout 30 "$program" --help) || fail "$name --help failed"
  page=$(LC_ALL=C.UTF-8 MANWIDTH=200 timeout 60 man -l "$usr/share/man/man1/$name.1.gz" 2>/dev/null)
  for option in $(grep -oE '^ +--[a-z-]+' <<<"$help"); do
    grep -qF -- "$option" <<<"$page" || fail "$name(1) does not describe $option, which its --help names"
  done
done
# Each installed icon has the size its folder names, and the menu entry names it.
for size in "${icon_sizes[@]}"; do
  icon="$usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"
  read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$icon")
  width=$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))
  height=$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))
  [ "$width $height" = "$size $size" ] || fail "the ${size}x$size icon is $width x $height"
done
grep -qx "Icon=$app_id" "$usr/share/applications/$app_id.desktop" || fail "the menu entry does not name the icon $app_id"
# The windows carry the program's file name as their class, and the desktop
# finds the menu entry (its name, its icon) for them by it.
grep -qx "StartupWMClass=$(basename "$usr/lib/intro/intro")" "$usr/share/applications/$app_id.desktop" ||
  fail "the menu entry's StartupWMClass is not the program's name, which its windows carry"

echo "== launcher and menu entry"
mkdir "$work/unpacked"
timeout 60 tar -xzf "$tarball" -C "$work/unpacked"
root="$work/unpacked/$top"
samples=$(cd "$root/share/intro" && pwd -P)
exec_line=$(sed -n 's/^Exec=//p' "$root/share/applications/$app_id.desktop")
# A stand-in for the program reports where it was started and with what;
# reached through a symbolic link, as from a PATH folder elsewhere.
printf '#!/bin/sh\nprintf "%%s|%%s\\n" "$(pwd -P)" "$*"\n' >"$root/lib/intro/intro"
ln -s "$root/bin/intro" "$work/intro-link"
# case NAME FILES ARGUMENTS EXPECTED: the launcher run with ARGUMENTS in a new
# folder holding FILES (space-separated) starts the stand-in in EXPECTED
# ("own" for that folder, "samples" for the samples') with no arguments.
case_number=0
launcher_case() {
  local name="$1" files="$2" arguments="$3" expected="$4"
  case_number=$((case_number + 1))
  local folder="$work/folder-$case_number"
  mkdir "$folder"
  for file in $files; do : >"$folder/$file"; done
  folder=$(cd "$folder" && pwd -P)
  local want="$samples|"
  [ "$expected" = own ] && want="$folder|"
  # shellcheck disable=SC2086 # the arguments are words
  local got
  got=$(cd "$folder" && timeout 30 "$work/intro-link" $arguments)
  [ "$got" = "$want" ] || fail "launcher, $name: started as '$got', not '$want'"
}
launcher_case "a folder without pictures" "" "" samples
launcher_case "a folder with other files" "notes.txt Other.bmp" "" samples
for p in $pictures; do
  launcher_case "a folder with only $p" "$p" "" own
done
launcher_case "a folder with all five pictures" "$pictures" "" own
launcher_case "--samples in a folder with the pictures" "$pictures" --samples samples
# The menu entry's command line, run by the launcher found on PATH.
[ "${exec_line%% *}" = intro ] || fail "the menu entry does not start the launcher: Exec=$exec_line"
launcher_case "the menu entry in a folder with the pictures" "$pictures" "${exec_line#intro}" samples
exit $status
