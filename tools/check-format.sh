#!/usr/bin/env bash
# Fails when a C++ source differs from the committed clang-format style
# (.clang-format); `clang-format -i FILE` puts a file right.
#
#   tools/check-format.sh          checks every C++ source
#   tools/check-format.sh --help   prints this
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/command-line.sh
. tools/command-line.sh
if [ $# -gt 0 ]; then
  [ "$1" = --help ] || refuse_argument "unknown argument '$1'"
  print_usage
  exit 0
fi
# By folder rather than from git, so that an exported tree (no .git) is checked too.
find shell scene setup resources platform recorder tests tools bench fuzz -path tests/data -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror
