#!/usr/bin/env bash
# Makes the packages of both builds with CPack, lists what they hold and checks
# it: the Windows zip; the Linux packages intro and (where the build has the
# recorder) intro-record, each a tarball and a .deb holding its own files
# alone; that intro depends on no FFmpeg library and intro-record, binary and
# package, on no X11 one; that Debian's own checkers (lintian,
# desktop-file-validate, appstreamcli, man) find nothing to warn about in the
# .debs; that the icons are the sizes their folders name; and that the Linux
# launcher starts the program among the user's own pictures or the samples.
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

echo "== Linux tarballs and .debs"
timeout 300 cpack --config "$linux_build/CPackConfig.cmake" -B "$work/linux" >"$work/linux.log" 2>&1 ||
  { cat "$work/linux.log" >&2; fail "cpack of the Linux build"; }
# What a desktop and Debian look for, under the prefix, package by package.
app_id=org.velloria.intro
icon_sizes=(32 48 128 256)
intro_files=(bin/intro lib/intro/intro "share/applications/$app_id.desktop"
  "share/metainfo/$app_id.metainfo.xml" share/man/man1/intro.1.gz
  share/doc/intro/copyright share/doc/intro/changelog.gz)
for size in "${icon_sizes[@]}"; do intro_files+=("share/icons/hicolor/${size}x$size/apps/$app_id.png"); done
for p in $pictures; do intro_files+=("share/intro/$p"); done
record_files=(bin/intro-record share/man/man1/intro-record.1.gz
  share/doc/intro-record/copyright share/doc/intro-record/changelog.gz)
packages=(intro)
[ -x "$linux_build/intro-record" ] && packages+=(intro-record)
[ "$(find "$work/linux" -maxdepth 1 -name '*.deb' | wc -l)" -eq "${#packages[@]}" ] ||
  fail "cpack made other .debs than ${packages[*]}: $(cd "$work/linux" && echo ./*.deb)"
# Both tarballs unpack into one folder, as both .debs into /usr.
folder=""
# files_of PACKAGE: the files the package holds, one a line, sorted.
files_of() {
  case "$1" in
  intro) printf '%s\n' "${intro_files[@]}" ;;
  intro-record) printf '%s\n' "${record_files[@]}" ;;
  esac | sort
}
for package in "${packages[@]}"; do
  tarball=$(ls "$work/linux/$package"-[0-9]*.tar.gz)
  tar_listing=$(timeout 60 tar -tzf "$tarball")
  echo "-- $(basename "$tarball")"
  echo "$tar_listing"
  top=${tar_listing%%/*}
  [ -z "$folder" ] || [ "$top" = "$folder" ] || fail "$(basename "$tarball") unpacks into $top, not $folder"
  folder=$top
  [ "$(grep -v '/$' <<<"$tar_listing" | sed "s|^$top/||" | sort)" = "$(files_of "$package")" ] ||
    fail "$(basename "$tarball") holds other files than the $package package's"
  deb=$(ls "$work/linux/${package}"_*.deb)
  deb_listing=$(timeout 60 dpkg-deb -c "$deb" | awk '{print $6}')
  echo "-- $(basename "$deb")"
  echo "$deb_listing"
  [ "$(grep -v '/$' <<<"$deb_listing" | sed 's|^\./usr/||' | sort)" = "$(files_of "$package")" ] ||
    fail "$(basename "$deb") holds other files than the $package package's"
  timeout 60 dpkg-deb -f "$deb" Package Version Architecture Section Depends Maintainer
done
intro_depends=$(dpkg-deb -f "$work"/linux/intro_*.deb Depends)
! grep -qE '(^|[ ,|])lib(av|sw|postproc)[a-z]*[0-9]' <<<"$intro_depends" ||
  fail "intro depends on FFmpeg's libraries: $intro_depends"
if [ -x "$linux_build/intro-record" ]; then
  x11_libraries='lib(x11|xext|xft|xrandr|xss|glx|dbus-1)-?[0-9]'
  record_depends=$(dpkg-deb -f "$work"/linux/intro-record_*.deb Depends)
  ! grep -qE "(^|[ ,|])$x11_libraries" <<<"$record_depends" ||
    fail "intro-record's package depends on a window-system library: $record_depends"
  mkdir "$work/record-deb"
  timeout 60 dpkg-deb -x "$work"/linux/intro-record_*.deb "$work/record-deb"
  needed=$(LC_ALL=C readelf -d "$work/record-deb/usr/bin/intro-record" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  echo "intro-record needs: $(tr '\n' ' ' <<<"$needed")"
  ! grep -qE '^lib(X11|Xext|Xft|Xrandr|Xss|GLX|GL|dbus-1)\.so' <<<"$needed" ||
    fail "intro-record links a window-system library: $(tr '\n' ' ' <<<"$needed")"
fi

echo "== Debian's checks of the .debs"
mkdir "$work/deb"
for package in "${packages[@]}"; do
  timeout 60 dpkg-deb -x "$work/linux/${package}"_*.deb "$work/deb"
done
usr="$work/deb/usr"
for tool in lintian desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup-debian.sh installs it)"
done
# Informational tags are fine; anything above fails the check. Its own
# temporary files go with the work folder (it leaves one in /tmp otherwise).
mkdir "$work/lintian-tmp"
for package in "${packages[@]}"; do
  TMPDIR="$work/lintian-tmp" timeout 300 lintian --fail-on error,warning --tag-display-limit 0 \
    "$work/linux/${package}"_*.deb 2>/dev/null ||
    fail "lintian reports errors or warnings about the $package .deb (above)"
done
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
timeout 60 tar -xzf "$work/linux/intro"-[0-9]*.tar.gz -C "$work/unpacked"
root="$work/unpacked/$folder"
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
