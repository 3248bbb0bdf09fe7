#!/usr/bin/env bash
# Builds the BMP decoder fuzzer with the fuzz preset (clang, libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer, over the bitmap library) and
# runs it for a bounded time, seeded with the BMP test suite. Exits non-zero on
# any finding (crash, sanitizer report, timeout, out-of-memory); the input that
# caused it is left in the artifacts directory.
#
#   fuzz/run-bmp-fuzzer.sh [SECONDS]   fuzzes for that long (default 60)
#   fuzz/run-bmp-fuzzer.sh --help      prints this
#
# Environment: FUZZ_OUT (corpus and artifacts, default build/fuzz-bmp),
# BMPSUITE_DIR (default tests/data/bmpsuite).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/command-line.sh
. "$repo/tools/command-line.sh"
seconds=60
case "${1-}" in
"") ;;
--help)
  print_usage
  exit 0
  ;;
*[!0-9]* | 0) refuse_argument "SECONDS is a whole number above 0, not '$1'" ;;
*) seconds=$1 ;;
esac
[ $# -le 1 ] || refuse_argument "one argument at most, not $#"
out=${FUZZ_OUT:-$repo/build/fuzz-bmp}
suite=${BMPSUITE_DIR:-$repo/tests/data/bmpsuite}

mkdir -p "$out/corpus" "$out/artifacts"

cd "$repo"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
fuzzer=$repo/build/fuzz/fuzz/bmp_fuzzer

if [ -d "$suite" ]; then
  for dir in g q b; do
    [ -d "$suite/$dir" ] && cp -n "$suite/$dir"/*.bmp "$out/corpus/" 2>/dev/null || true
  done
else
  echo "run-bmp-fuzzer: no suite at $suite; starting from the existing corpus" >&2
fi

exec "$fuzzer" "$out/corpus" \
  -dict="$repo/build/fuzz/fuzz/bmp.dict" \
  -max_total_time="$seconds" \
  -timeout=10 \
  -rss_limit_mb=2048 \
  -artifact_prefix="$out/artifacts/" \
  -print_final_stats=1
