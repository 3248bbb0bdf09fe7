#!/usr/bin/env bash
# Every script a user is told to run answers --help with its usage (exit 0) and
# refuses an argument it does not take with one line on stderr (exit 2), and
# in both cases does nothing else: the commands that would do the work are
# stubs here that note any call, and none may be called.
#   script_arguments_test.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: script_arguments_test.sh SOURCE_DIR}

scripts=(
  tools/setup-debian.sh
  tools/run-intro.sh
  tools/test-all.sh
  tools/check-format.sh
  tools/check-fresh-debian.sh
  tools/make-preview.sh
  tools/serve-web.sh
  bench/run-benchmarks.sh
  bench/run-recorder-bench.sh
  fuzz/run-fuzzers.sh
)
# What any of them would start to work with.
workers=(apt-get sudo dpkg-query debootstrap unshare chroot cmake ctest ninja clang clang-format
  Xvfb xdotool git tar emcc python3)

# shellcheck source=tools/temporary-directory.sh
. "$source_dir/tools/temporary-directory.sh"
make_temporary_directory script-arguments
scratch=$made_temporary_directory
mkdir "$scratch/stubs"
for worker in "${workers[@]}"; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\nexit 1\n' "$worker" "$scratch" >"$scratch/stubs/$worker"
  chmod +x "$scratch/stubs/$worker"
done

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run SCRIPT ARGUMENT...: runs it from an empty folder with the stubs first on
# PATH; leaves code, out, err and calls.
run() {
  local script=$1
  shift
  rm -f "$scratch/calls" "$scratch/out" "$scratch/err"
  mkdir -p "$scratch/cwd"
  (cd "$scratch/cwd" && PATH="$scratch/stubs:$PATH" timeout 20 bash "$source_dir/$script" "$@" \
    >"$scratch/out" 2>"$scratch/err" </dev/null)
  code=$?
  out=$(cat "$scratch/out")
  err=$(cat "$scratch/err")
  calls=$(cat "$scratch/calls" 2>/dev/null || true)
}

for script in "${scripts[@]}"; do
  run "$script" --help
  [ "$code" -eq 0 ] || fail "$script --help exited $code: $err"
  grep -qF "$script" <<<"$out" || fail "$script --help prints no usage naming $script: $out"
  # The usage is the opening comment as words: no #! line, no comment marks.
  ! grep -qE '^[#!]' <<<"$out" || fail "$script --help shows its #! line or comment marks: $(grep -m 1 -E '^[#!]' <<<"$out")"
  [ -z "$err" ] || fail "$script --help wrote to stderr: $err"
  [ -z "$calls" ] || fail "$script --help started work: $(head -n 1 <<<"$calls")"

  run "$script" --no-such-option
  [ "$code" -eq 2 ] || fail "$script --no-such-option exited $code, not 2"
  [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "$script --no-such-option wrote not one line on stderr: $err"
  grep -qF -- "--no-such-option" <<<"$err" || fail "$script does not name the refused argument: $err"
  [ -z "$out" ] || fail "$script --no-such-option wrote to stdout: $out"
  [ -z "$calls" ] || fail "$script --no-such-option started work: $(head -n 1 <<<"$calls")"
  [ -z "$(ls -A "$scratch/cwd")" ] || fail "$script left files in its working folder"
done

[ "$failures" -eq 0 ] && echo "all ${#scripts[@]} scripts answer --help and refuse an unknown argument"
[ "$failures" -eq 0 ]
