#!/usr/bin/env bash
# Builds the libFuzzer targets with the fuzz preset (clang, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a bounded time from its own
# corpus. Exits non-zero on any finding (crash, sanitizer report, broken
# promise, timeout, out-of-memory); the input that caused it is left in that
# target's artifacts directory, and the end of its log is printed.
#
#   fuzz/run-fuzzers.sh [--target NAME]... [--parallel N] [SECONDS]
#                              fuzzes the named targets (default: all) for
#                              SECONDS each (default 60), N at a time (default 1)
#   fuzz/run-fuzzers.sh --list   names the targets
#   fuzz/run-fuzzers.sh --help   prints this
#
# Targets: bmp (the BMP decoder and icon images, seeded with the BMP test
# suite), crtc_layout (the display-mode guard's argument),
# record_options (the recorder's command line), and what the X server replies
# through pixel_format_score, mode_matching and event_translation.
#
# Environment: FUZZ_BUILD (the build folder, default the fuzz preset's
# build/fuzz), FUZZ_OUT (a folder per target with its corpus, artifacts and
# log, default build/fuzz-runs), BMPSUITE_DIR (default tests/data/bmpsuite).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/command-line.sh
. "$repo/tools/command-line.sh"
all_targets=(bmp crtc_layout record_options pixel_format_score mode_matching
  event_translation)

targets=()
parallel=1
seconds=60
seconds_given=false
while [ $# -gt 0 ]; do
  case "$1" in
  --help)
    print_usage
    exit 0
    ;;
  --list)
    printf '%s\n' "${all_targets[@]}"
    exit 0
    ;;
  --target)
    [[ " ${all_targets[*]} " == *" ${2-} "* ]] ||
      refuse_argument "--target takes one of ${all_targets[*]}, not '${2-}'"
    targets+=("$2")
    shift 2
    ;;
  --parallel)
    require_whole_number --parallel "${2-}"
    parallel=$2
    shift 2
    ;;
  *[!0-9]* | 0 | "") refuse_argument "SECONDS is a whole number above 0, not '$1'" ;;
  *)
    ! $seconds_given || refuse_argument "one SECONDS only, not also '$1'"
    seconds=$1
    seconds_given=true
    shift
    ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

# Folders given relative to where the script was started from.
build=$(realpath -m "${FUZZ_BUILD:-$repo/build/fuzz}")
out=$(realpath -m "${FUZZ_OUT:-$repo/build/fuzz-runs}")
suite=$(realpath -m "${BMPSUITE_DIR:-$repo/tests/data/bmpsuite}")

cd "$repo"
cmake --preset fuzz -B "$build" >/dev/null
build_targets=()
for target in "${targets[@]}"; do
  build_targets+=("${target}_fuzzer")
done
cmake --build "$build" --target "${build_targets[@]}"

# fuzz TARGET: one bounded run, its output in the target's log; leaves the
# fuzzer's exit code in the target's folder.
fuzz() {
  local target=$1 dir=$out/$1
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
    -artifact_prefix="$dir/artifacts/" -print_final_stats=1)
  local corpora=("$dir/corpus")
  [ ! -d "$repo/fuzz/seeds/$target" ] || corpora+=("$repo/fuzz/seeds/$target")
  case "$target" in
  bmp)
    options+=(-dict="$build/fuzz/bmp.dict")
    if [ -d "$suite" ]; then
      for part in g q b; do
        [ ! -d "$suite/$part" ] || corpora+=("$suite/$part")
      done
    else
      echo "run-fuzzers: no suite at $suite; bmp starts from its corpus" >&2
    fi
    ;;
  record_options) options+=(-dict="$repo/fuzz/record_options.dict") ;;
  esac
  # libFuzzer stops itself; the bound holds for an input that never returns.
  local code=0
  timeout --kill-after=10 $((seconds + 60)) "$build/fuzz/${target}_fuzzer" "${options[@]}" \
    "${corpora[@]}" >"$dir/log" 2>&1 || code=$?
  echo "$code" >"$dir/exit-code"
}

for target in "${targets[@]}"; do
  mkdir -p "$out/$target/corpus" "$out/$target/artifacts"
  rm -f "$out/$target/exit-code"
done
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "run-fuzzers: $target for $seconds s"
  fuzz "$target" &
  running=$((running + 1))
done
wait

# One line per target: its executions and the coverage libFuzzer reported last.
findings=0
for target in "${targets[@]}"; do
  dir=$out/$target
  code=$(cat "$dir/exit-code" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
  edges=$(grep -o 'cov: [0-9]*' "$dir/log" | tail -n 1 | cut -d' ' -f2)
  if [ "$code" -eq 0 ]; then
    echo "run-fuzzers: $target: ${runs:-?} executions, cov: ${edges:-?} edges, nothing found"
  else
    findings=$((findings + 1))
    echo "run-fuzzers: $target FOUND something (exit $code), log $dir/log:" >&2
    tail -n 40 "$dir/log" >&2
    ls "$dir/artifacts" >&2
  fi
done
[ "$findings" -eq 0 ]
