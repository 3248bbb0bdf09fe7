#!/usr/bin/env bash
# Proves the README's two commands on a new user's machine: makes a brand-new
# minimal Debian root with debootstrap (of the release asked for, from the
# archives this machine's apt uses), puts a clean `git archive HEAD` of the
# project in it and nothing else of this machine's, and runs there, exactly as
# the README writes them:
#   run      the run command, its last step given --virtual-screen (there is no
#            display in the root); it must exit 0, leave its screenshots and
#            have installed no Wine, no mingw-w64, no Wayland compositor and no
#            desktop (GNOME, KDE, Xfce, i3)
#   test     the test command
#   package  the two .debs of that build, intro and intro-record: what each
#            would bring onto the bare root, with and without its recommends
#            (apt-get's simulation, before anything is installed), then both
#            installed with apt-get into a second fresh root of the same
#            release and run there from PATH: the intro through its dialog on
#            a private Xvfb, the recorder into a short MP4 read back by
#            FFmpeg's ffprobe
#
# Each step says how long it took and how many packages (and megabytes) the
# root holds beyond the bare base after it.
#
#   tools/check-fresh-debian.sh [--release NAME] [--only run|test|package] [--keep]
#   tools/check-fresh-debian.sh --help
#
#   --release NAME  the Debian release by code name (default trixie, Debian 13,
#                   the current stable; bookworm is Debian 12)
#   --only STEP     runs just that one step (package needs the test step's
#                   build, so it runs after a kept root's, or after the test step)
#   --keep          leaves the roots in place afterwards, for a look inside
#
# Needs root (debootstrap, chroot, mounts); installs debootstrap if missing.
# Exits 3 where the machine cannot make a root (no root, no namespaces).
# The mounts live in a private mount namespace of their own, so they are gone
# however this ends: success, failure, timeout, Ctrl+C, even SIGKILL.
#
# Environment:
#   INTRO_FRESH_DIR      work folder (default build/fresh-debian/RELEASE in the project)
#   INTRO_FRESH_CACHE    where the bare debootstrap base is kept between runs
#                        (default ~/.cache/intro-fresh-debian; "none" keeps none)
#   INTRO_FRESH_TIMEOUT  limit for each command, in seconds (default 4800)
#   INTRO_FUZZ_SECONDS   passed on to the test command
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
readme="$top/README.md"
# shellcheck source=tools/command-line.sh
. "$top/tools/command-line.sh"

say() { echo "check-fresh-debian: $*" >&2; }
die() {
  say "$*"
  exit 1
}

only=""
keep=0
release=trixie
while [ $# -gt 0 ]; do
  case "$1" in
  --help)
    print_usage
    exit 0
    ;;
  --release)
    [ $# -ge 2 ] || refuse_argument "--release takes a Debian code name"
    release="$2"
    shift 2
    ;;
  --only)
    [ $# -ge 2 ] || refuse_argument "--only takes run, test or package"
    only="$2"
    shift 2
    ;;
  --keep)
    keep=1
    shift
    ;;
  *) refuse_argument "unknown argument '$1'" ;;
  esac
done
case "$only" in "" | run | test | package) ;; *) refuse_argument "--only takes run, test or package" ;; esac
[[ "$release" =~ ^[a-z]+$ ]] || refuse_argument "--release takes a Debian code name such as trixie or bookworm"

# Exit code 3 says this machine cannot make a root at all (as opposed to a
# command failing in one), so that a caller can tell the two apart.
cannot_host() {
  say "$*"
  exit 3
}
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || cannot_host "needs root (debootstrap, chroot, mounts), and sudo cannot give it without a password"
  exec sudo -n --preserve-env=INTRO_FRESH_DIR,INTRO_FRESH_CACHE,INTRO_FRESH_TIMEOUT,INTRO_FUZZ_SECONDS "$0" --release "$release" ${only:+--only "$only"} $([ "$keep" -eq 1 ] && echo --keep)
fi
unshare --mount --propagation private --pid --fork true 2>/dev/null ||
  cannot_host "this machine does not allow private mount and PID namespaces (unshare failed)"

# The README's commands, read from the README itself: the first line of the
# fenced block after each marker.
readme_command() {
  awk -v marker="<!-- fresh-debian: $1 -->" '
    $0 == marker { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    found && inside { print; exit }' "$readme"
}
run_command=$(readme_command run)
test_command=$(readme_command test)
[ -n "$run_command" ] || die "README.md has no run command after <!-- fresh-debian: run -->"
[ -n "$test_command" ] || die "README.md has no test command after <!-- fresh-debian: test -->"
case "$run_command" in
*tools/run-intro.sh) run_command="$run_command --virtual-screen" ;;
*) die "the README's run command does not end in tools/run-intro.sh: $run_command" ;;
esac

# The archives, from this machine's own apt configuration: the same ones serve
# every release, so only the suite names change (bookworm-security becomes
# trixie-security when this machine runs 12 and the root is to be 13).
# shellcheck disable=SC1091
. /etc/os-release
host_release="${VERSION_CODENAME:?/etc/os-release names no release}"
arch=$(dpkg --print-architecture)
archives=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' |
  awk -v from="$host_release" -v to="$release" '
    $2 == from { $2 = to }
    index($2, from "-") == 1 { $2 = to substr($2, length(from) + 1) }
    $2 == to || index($2, to "-") == 1' | sort -u)
mirror=$(awk -v r="$release" '$2 == r { print $1; exit }' <<<"$archives")
[ -n "$mirror" ] || die "this machine's apt sources name no archive for $host_release, to take $release from"

export DEBIAN_FRONTEND=noninteractive
if ! command -v debootstrap >/dev/null; then
  say "installing debootstrap"
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends debootstrap >/dev/null 2>&1 ||
    { apt-get -o DPkg::Lock::Timeout=600 update -q >/dev/null 2>&1 && apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends debootstrap >/dev/null 2>&1; } ||
    die "could not install debootstrap"
fi

probe=$(mktemp)
if ! /usr/lib/apt/apt-helper download-file "${mirror%/}/dists/$release/Release" "$probe" >/dev/null 2>&1; then
  rm -f "$probe"
  die "the archive ${mirror%/} cannot be reached (its $release Release file did not download)"
fi
rm -f "$probe"

work="${INTRO_FRESH_DIR:-$top/build/fresh-debian/$release}"
root="$work/root"
package_root="$work/package-root"
logs="$work/logs"
limit="${INTRO_FRESH_TIMEOUT:-4800}"
cache_dir="${INTRO_FRESH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/intro-fresh-debian}"
base="$cache_dir/$release-$arch-minbase.tar.gz"

runner=""
# A root is removed unless --keep; nothing is ever mounted in this namespace,
# the check only guards the removal.
remove_root() {
  [ -d "$1" ] || return 0
  if findmnt -rn -o TARGET | grep -q "^$1"; then
    say "mounts are left under $1; not removing it"
    return 1
  fi
  rm -rf --one-file-system "$1"
}
# The Wine tests' starts and stops, kept beside the logs so that a Wine case
# that waited in vain can be read after its root is gone.
keep_wine_timelines() {
  local timeline
  [ -n "${project:-}" ] || return 0
  for timeline in "$root$project"/build/*/wine-prefix.timeline; do
    [ -f "$timeline" ] || continue
    cp "$timeline" "$logs/wine-timeline-$(basename "$(dirname "$timeline")").log" || true
  done
}
cleanup() {
  local code=$?
  trap - EXIT INT TERM
  if [ -n "$runner" ] && kill -0 "$runner" 2>/dev/null; then
    kill -TERM "$runner" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
  fi
  keep_wine_timelines
  if [ "$keep" -eq 0 ]; then
    remove_root "$root" || true
    remove_root "$package_root" || true
  fi
  [ "$cache_dir" = none ] && rm -f "$base"
  exit "$code"
}
trap cleanup EXIT
trap 'say "interrupted"; exit 130' INT
trap 'say "terminated"; exit 143' TERM

for dir in "$root" "$package_root"; do
  remove_root "$dir" || die "$dir still has mounts from an earlier run"
done
mkdir -p "$root" "$logs"
# Without a cache the bare base still serves both roots of this run.
[ "$cache_dir" = none ] && base="$work/base.tar.gz"

started=$SECONDS
if [ -f "$base" ] && [ "$cache_dir" != none ]; then
  say "unpacking the cached bare $release base ($base)"
  tar -xzf "$base" -C "$root"
else
  say "making a bare $release root with debootstrap from ${mirror%/}"
  if ! debootstrap --variant=minbase --include=git,ca-certificates,sudo --arch="$arch" \
    "$release" "$root" "$mirror" >"$logs/debootstrap.log" 2>&1; then
    say "debootstrap failed; the end of its output ($logs/debootstrap.log):"
    tail -n 30 "$logs/debootstrap.log" >&2
    exit 1
  fi
  mkdir -p "$(dirname "$base")"
  tar -czf "$base.part" -C "$root" . && mv "$base.part" "$base"
fi
say "base ready in $((SECONDS - started)) s"

# The packages a root holds, one "name kilobytes" a line, read from its dpkg
# database from outside.
installed_packages() {
  dpkg-query --admindir="$1/var/lib/dpkg" -W -f '${db:Status-Abbrev} ${Package} ${Installed-Size}\n' |
    awk '$1 == "ii" { print $2, ($3 == "" ? 0 : $3) }' | LC_ALL=C sort -k1,1
}
base_packages=$(installed_packages "$root")
# What a step left installed beyond the bare base: "N packages (M MB)".
installed_since_base() {
  LC_ALL=C join -v 1 <(installed_packages "$1") <(printf '%s\n' "$base_packages") |
    awk '{ count++; kb += $2 } END { printf "%d packages (%d MB)", count, kb / 1024 + 0.5 }'
}

# The archives this machine's apt uses, as a new install would list them.
sources=$(awk '{ printf "deb %s %s", $1, $2; for (i = 3; i <= NF; i++) printf " %s", $i; print "" }' \
  <<<"$(awk '{ k = $1 " " $2; c[k] = c[k] " " $3 } END { for (k in c) print k c[k] }' <<<"$archives" | sort)")
# The few files a new install has of its own that a bare root lacks.
settle_root() {
  printf '%s\n' "$sources" >"$1/etc/apt/sources.list"
  cp /etc/resolv.conf "$1/etc/resolv.conf"
  [ -f "$1/etc/hosts" ] || printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost\n' >"$1/etc/hosts"
}
settle_root "$root"

project=/root/intro
mkdir -p "$root$project"
git -C "$top" archive HEAD | tar -x -C "$root$project"

# The end of a log, with ctest's dot padding squeezed out so that it reads.
show_tail() {
  tail -n "$2" "$1" | sed -E 's/ ?\.{8,} ?/ ... /' | cut -c1-240 >&2
}

# Runs one command in a root, in a mount and PID namespace of its own:
# killing the namespace's first process ends every process the command left and
# takes every mount with it.
#   in_root ROOT NAME COMMAND   (COMMAND runs in the project's folder)
in_root() {
  local where="$1" name="$2" command="$3"
  local log="$logs/$name.log"
  say "$name: $command"
  local begun=$SECONDS status=0
  timeout --kill-after=30 "$limit" \
    unshare --mount --propagation private --pid --fork --kill-child \
    bash -euo pipefail -c '
      root="$1" project="$2" command="$3"
      mount -t proc proc "$root/proc"
      mount --rbind /sys "$root/sys"
      mount --make-rslave "$root/sys"
      mount --rbind /dev "$root/dev"
      mount --make-rslave "$root/dev"
      mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
      mount -t tmpfs -o mode=755 run "$root/run"
      mkdir -p "$root/run/lock" "$root/run/dbus"
      chmod 1777 "$root/tmp"
      exec chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root TERM=dumb \
        LANG=C.UTF-8 PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        ${INTRO_FUZZ_SECONDS:+INTRO_FUZZ_SECONDS=$INTRO_FUZZ_SECONDS} \
        /bin/bash -c "cd \"$project\" && $command"
    ' in-root "$where" "$project" "$command" </dev/null >"$log" 2>&1 &
  runner=$!
  wait "$runner" || status=$?
  runner=""
  local took=$((SECONDS - begun))
  if [ "$status" -ne 0 ]; then
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
      say "FAILED: the $name command ran past ${limit} s and was stopped: $command"
    else
      say "FAILED: the $name command exited with $status after $took s: $command"
    fi
    say "the end of its output ($log):"
    show_tail "$log" 60
    exit 1
  fi
  say "$name: passed in $took s"
}

if [ -z "$only" ] || [ "$only" = run ]; then
  in_root "$root" run "$run_command"
  # Running needs no Windows tool chain and no compositor; only the tests do.
  test_only=$(installed_packages "$root" | awk '{ print $1 }' |
    grep -E '^(wine|libwine|fonts-wine|mingw-w64|(gcc|g\+\+|binutils)-mingw-w64|weston|libweston|sway|xwayland|gnome-shell|mutter|gnome-session|kwin|plasma|xfwm4|xfce4|i3|emscripten|chromium)' || true)
  if [ -n "$test_only" ]; then
    say "FAILED: the run command installed what only the tests need: $(tr "\n" " " <<<"$test_only")"
    exit 1
  fi
  say "run: $(installed_since_base "$root") installed on the bare base, none of them Wine, mingw-w64, a compositor or a desktop"
  shots="$root$project/build/linux/screenshots"
  count=$(find "$shots" -name '*.png' -size +0 2>/dev/null | wc -l)
  if [ "$count" -eq 0 ]; then
    say "FAILED: the run command left no screenshots in ${shots#"$root"}"
    show_tail "$logs/run.log" 20
    exit 1
  fi
  mkdir -p "$work/screenshots"
  cp "$shots"/*.png "$work/screenshots/"
  say "run: $count screenshots, copied to $work/screenshots/"
fi
if [ -z "$only" ] || [ "$only" = test ]; then
  in_root "$root" test "$test_command"
  say "test: $(installed_since_base "$root") installed on the bare base after both commands"
  for timeline in "$root$project"/build/*/wine-prefix.timeline; do
    [ -f "$timeline" ] || continue
    say "test: Wine started $(grep -c ' run on ' "$timeline") times; $(grep -c 'session of an earlier start is still there' "$timeline") found an earlier session still there and ended it"
  done
fi
[ -z "$only" ] || [ "$only" = package ] || exit 0

# The packages of that build, with the facts its scripts read, into a second
# bare root of the release: apt-get brings what the .debs say they depend on
# and nothing else, then their manual pages must show, the installed launcher
# runs the intro and the recorder writes a video that FFmpeg reads back. Xvfb,
# xdotool, man-db and ffmpeg are what drives and reads them, not what they need.
in_root "$root" package "rm -rf build/packages && cpack -G DEB --config build/linux/CPackConfig.cmake -B build/packages >/dev/null && build/linux/tools/intro_facts/intro_facts >build/packages/facts"
mkdir -p "$package_root"
tar -xzf "$base" -C "$package_root"
settle_root "$package_root"
mkdir -p "$package_root$project"
git -C "$top" archive HEAD tools/run-intro.sh tools/command-line.sh tools/private-xvfb.sh tools/temporary-directory.sh resources/resource_ids.h | tar -x -C "$package_root$project"
cp "$root$project"/build/packages/*.deb "$root$project/build/packages/facts" "$package_root/tmp/"
cp "$root$project"/build/packages/*.deb "$work/"
intro_deb=$(basename "$(ls "$package_root"/tmp/intro_*.deb)")
record_deb=$(basename "$(ls "$package_root"/tmp/intro-record_*.deb)")
# What each package alone brings onto the bare root, as `apt-get install
# ./PACKAGE.deb` would, with recommends (apt's default) and without: the
# packages of apt's simulation, the package among them, and their installed
# size, read from the archive's lists (the .deb's own from the .deb).
cat >"$package_root/tmp/sizes.sh" <<'SIZES'
set -euo pipefail
apt-get update -q >/dev/null
for deb in "$@"; do
  own=$(dpkg-deb -f "$deb" Package)
  own_kb=$(dpkg-deb -f "$deb" Installed-Size)
  for recommends in --install-recommends --no-install-recommends; do
    mapfile -t brought < <(apt-get install -s -q "$recommends" "$deb" | awk '$1 == "Inst" { print $2 }')
    others=()
    for name in "${brought[@]}"; do [ "$name" = "$own" ] || others+=("$name"); done
    kb=$(apt-cache show --no-all-versions "${others[@]}" | awk -v own="$own_kb" '
      $1 == "Installed-Size:" { kb += $2 } END { print kb + own }')
    echo "$(basename "$deb") $recommends ${#brought[@]} $kb"
  done
done
SIZES
in_root "$package_root" sizes "bash /tmp/sizes.sh /tmp/$intro_deb /tmp/$record_deb >/tmp/sizes"
while read -r deb recommends count kb; do
  with=with
  [ "$recommends" = --install-recommends ] || with=without
  # In apt-get's own megabytes (10^6 bytes of 1024-byte kB), the figure it asks about.
  say "package: $deb brings $count packages ($(((kb * 1024 + 500000) / 1000000)) MB) onto the bare $release root, $with recommends"
done <"$package_root/tmp/sizes"
in_root "$package_root" installed "apt-get install -y -q --no-install-recommends /tmp/$intro_deb /tmp/$record_deb xvfb xdotool man-db ffmpeg && man intro >/dev/null && man intro-record >/dev/null && tools/run-intro.sh --virtual-screen --installed /tmp/facts && cd /tmp && intro-record --seconds 0.5 --pictures /usr/share/intro /tmp/installed.mp4 && test \"\$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=codec_name,nb_read_frames -of csv=p=0 /tmp/installed.mp4)\" = h264,30"
say "package: $intro_deb, depending on $(dpkg-deb -f "$work/$intro_deb" Depends)"
say "package: $record_deb, depending on $(dpkg-deb -f "$work/$record_deb" Depends)"
say "all passed in $((SECONDS - started)) s on a fresh $release root"
