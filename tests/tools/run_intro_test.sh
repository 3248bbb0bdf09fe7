#!/usr/bin/env bash
# tools/run-intro.sh --virtual-screen --installed, with the real intro: it ends
# the presentation with Escape and passes on the intro's exit code. Here every
# key xdotool types is held 300 ms, as a loaded machine may hold it between
# press and release, so the intro is gone before the release: the script must
# not take that for a failure.
#   run_intro_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=${1:?usage: run_intro_test.sh SOURCE_DIR BUILD_DIR}
build=${2:?usage: run_intro_test.sh SOURCE_DIR BUILD_DIR}
real_xdotool=$(command -v xdotool) || { echo "FAIL: xdotool is not installed"; exit 1; }

# shellcheck source=tools/temporary-directory.sh
. "$source_dir/tools/temporary-directory.sh"
make_temporary_directory run-intro-test
scratch=$made_temporary_directory
mkdir "$scratch/bin"
# The installed launcher's part: the intro among the sample pictures.
printf '#!/bin/sh\ncd "%s/pictures" || exit 1\nexec "%s/intro" "$@"\n' "$build" "$build" >"$scratch/bin/intro"
cat >"$scratch/bin/xdotool" <<EOF2
#!/usr/bin/env bash
args=()
for word in "\$@"; do
  args+=("\$word")
  [ "\$word" = key ] && args+=(--delay 300)
done
exec "$real_xdotool" "\${args[@]}"
EOF2
chmod +x "$scratch/bin/intro" "$scratch/bin/xdotool"
"$build/tools/intro_facts/intro_facts" >"$scratch/facts" || { echo "FAIL: intro_facts failed"; exit 1; }

code=0
PATH="$scratch/bin:$PATH" timeout 120 "$source_dir/tools/run-intro.sh" --virtual-screen \
  --installed "$scratch/facts" >"$scratch/out" 2>"$scratch/err" || code=$?
if [ "$code" -ne 0 ] || ! grep -qx "run-intro: the intro ended with exit code 0" "$scratch/out"; then
  echo "FAIL: run-intro.sh exited with $code; its output:"
  cat "$scratch/out" "$scratch/err"
  exit 1
fi
echo "run-intro.sh ended the intro with Escape held 300 ms, and reported exit code 0"
