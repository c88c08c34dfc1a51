#!/usr/bin/env bash
# No Windows program carries a folder of the machine that built it: on Windows
# a leading "/" is the root of the current drive, where any user may create
# folders, so a compiled-in "/usr/…" or "/tmp/…" is a place others can fill.
# Every string of each program, in ASCII and in UTF-16, is searched for the
# Unix system folders and for this build's own source and build folders.
#
#   build-paths-test.sh SOURCE_DIR BUILD_DIR PROGRAM.exe...
set -uo pipefail

source_dir="$(realpath "$1")"
build_dir="$(realpath "$2")"
shift 2

# The build's folders with their separator: a short one ("/src") is then no
# word of a text.
needles=(/usr/ /tmp/ /etc/ /home/ /work "$source_dir/" "$build_dir/")
failures=0
for program in "$@"; do
  if [ ! -f "$program" ]; then
    echo "FAIL: $program is not built" >&2
    failures=$((failures + 1))
    continue
  fi
  strings_of_program="$( (strings -a -n 4 "$program" && strings -a -n 4 -e l "$program") | sort -u)"
  for needle in "${needles[@]}"; do
    found="$(grep -F -- "$needle" <<<"$strings_of_program" | head -n 3)"
    if [ -n "$found" ]; then
      echo "FAIL: $(basename "$program") contains \"$needle\":" >&2
      sed 's/^/  | /' <<<"$found" >&2
      failures=$((failures + 1))
    fi
  done
done
if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "no build-machine folder in: $(for p in "$@"; do basename "$p"; done | tr '\n' ' ')"
