#!/usr/bin/env bash
# Builds the BMP decoder fuzzer with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for a bounded time, seeded with the
# BMP test suite. Exits non-zero on any finding (crash, sanitizer report,
# timeout, out-of-memory); the input that caused it is left in the artifacts
# directory.
#
#   fuzz/run-bmp-fuzzer.sh [seconds]     (default 60)
#
# Environment: FUZZ_OUT (default build/fuzz-bmp), BMPSUITE_DIR (default
# tests/data/bmpsuite), FUZZ_CXX (default clang++).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out=${FUZZ_OUT:-$repo/build/fuzz-bmp}
suite=${BMPSUITE_DIR:-$repo/tests/data/bmpsuite}
cxx=${FUZZ_CXX:-clang++}

mkdir -p "$out/corpus" "$out/artifacts"

sources=(
  "$repo/fuzz/bmp_fuzzer.cpp"
  "$repo/platform/bitmap/bmp_decoder.cpp"
  "$repo/platform/bitmap/bmp_format.cpp"
  "$repo/platform/bitmap/bmp_channel.cpp"
  "$repo/platform/bitmap/bmp_rows.cpp"
  "$repo/platform/bitmap/bmp_rle.cpp"
  "$repo/platform/bitmap/bitmap_object.cpp"
  "$repo/platform/bitmap/dib_bits.cpp"
)
"$cxx" -std=c++17 -g -O1 -Wall -Wextra \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer \
  -I"$repo/platform" -I"$repo/platform/include" \
  "${sources[@]}" -o "$out/bmp_fuzzer"

if [ -d "$suite" ]; then
  for dir in g q b; do
    [ -d "$suite/$dir" ] && cp -n "$suite/$dir"/*.bmp "$out/corpus/" 2>/dev/null || true
  done
else
  echo "run-bmp-fuzzer: no suite at $suite; starting from the existing corpus" >&2
fi

exec "$out/bmp_fuzzer" "$out/corpus" \
  -dict="$repo/fuzz/bmp.dict" \
  -max_total_time="$seconds" \
  -timeout=10 \
  -rss_limit_mb=2048 \
  -artifact_prefix="$out/artifacts/" \
  -print_final_stats=1
