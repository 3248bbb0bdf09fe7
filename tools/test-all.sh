#!/usr/bin/env bash
# Sets up a Debian machine, builds everything and runs every test: the Linux
# build (which also cross-builds the Windows one and runs it under Wine), the
# same under AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded
# fuzzing run of every parser of outside input (the BMP decoder among them).
#
#   tools/test-all.sh          all of it (about 15 minutes on two cores once
#                              the packages are in)
#   tools/test-all.sh --help   prints this
#
# Environment: INTRO_FUZZ_SECONDS, how long each fuzzer runs (default 60; the
# six run two at a time, three minutes in all).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/command-line.sh
. tools/command-line.sh
if [ $# -gt 0 ]; then
  [ "$1" = --help ] || refuse_argument "unknown argument '$1'"
  print_usage
  exit 0
fi
tools/setup-debian.sh
tools/check-format.sh

cmake --preset linux
cmake --build --preset linux
ctest --preset linux

cmake --preset linux-asan
cmake --build --preset linux-asan
# The Wine scenarios run the Windows build, which the sanitizers do not reach;
# the desktops run the same program as the plain build's scenarios, and would
# only repeat them slower.
ctest --preset linux-asan --label-exclude 'wine|desktop'

# Two at a time, as CI has two cores.
fuzz/run-fuzzers.sh --parallel 2 "${INTRO_FUZZ_SECONDS:-60}"
