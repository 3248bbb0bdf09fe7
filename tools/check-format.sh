#!/usr/bin/env bash
# Fails when a C++ source differs from the committed clang-format style.
set -euo pipefail
cd "$(dirname "$0")/.."
# By folder rather than from git, so that an exported tree (no .git) is checked too.
find shell scene setup resources platform tests tools bench fuzz -path tests/data -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror
