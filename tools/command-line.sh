# shellcheck shell=bash
# Sourced by the project's scripts, so that each answers --help and refuses an
# argument it does not take in the same way, before doing any work.
# A script's usage is its opening comment block, the one place it is written.

# Prints the calling script's opening comment, without the comment marks.
print_usage() {
  sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"
}

# Refuses an argument with one line on stderr and exit code 2.
refuse_argument() {
  echo "$(basename "$0"): $1 (see $(basename "$0") --help)" >&2
  exit 2
}

# Refuses OPTION unless VALUE is a whole number above 0.
require_whole_number() {
  if ! [[ "${2-}" =~ ^[0-9]+$ ]] || [ "$2" -eq 0 ]; then
    refuse_argument "$1 takes a whole number above 0"
  fi
}

# Refuses --build unless its value is a folder that exists.
require_build_folder() {
  if [ -z "${1-}" ] || [ ! -d "$1" ]; then
    refuse_argument "--build takes a build folder"
  fi
}
