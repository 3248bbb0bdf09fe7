#!/usr/bin/env bash
# Builds the intro's web page and serves it on this machine, for a browser
# here: the Linux build's sample pictures (the linux-run preset, build/linux,
# configured if it is not yet), then the web preset (build/web), whose page
# folder build/web/page/ is served on 127.0.0.1 until Ctrl+C.
#
#   tools/serve-web.sh              serves on port 8080
#   tools/serve-web.sh --port PORT  serves on PORT
#   tools/serve-web.sh --help       prints this
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/command-line.sh
. "$top/tools/command-line.sh"

port=8080
while [ $# -gt 0 ]; do
  case "$1" in
  --help)
    print_usage
    exit 0
    ;;
  --port)
    require_whole_number --port "${2-}"
    [ "$2" -le 65535 ] || refuse_argument "--port takes a port number up to 65535"
    port="$2"
    shift 2
    ;;
  *) refuse_argument "unknown argument '$1'" ;;
  esac
done
command -v emcc >/dev/null ||
  { echo "serve-web: the web build needs Emscripten (emcc): tools/setup-debian.sh --web installs it" >&2; exit 1; }

cd "$top"
linux="$top/build/linux"
[ -f "$linux/CMakeCache.txt" ] || cmake --preset linux-run
cmake --build "$linux" --target sample_pictures
cmake --preset web -DINTRO_SAMPLE_PICTURES_DIR="$linux/pictures"
cmake --build --preset web

page="$top/build/web/page"
echo "serve-web: the intro is at http://127.0.0.1:$port/intro.html (Ctrl+C stops the server)"
cd "$page"
exec python3 -m http.server --bind 127.0.0.1 "$port"
