#!/bin/sh
# README's synopsis block is the programs' own, as `frostmark-manpage --synopsis`
# prints it from the options tables:
#
#   scripts/readme-synopsis.sh MANPAGE_TOOL README.md           fails when stale
#   scripts/readme-synopsis.sh MANPAGE_TOOL README.md --update  writes it anew
#
# The block is the code block between "<!-- synopsis: begin -->" and
# "<!-- synopsis: end -->".
set -eu
tool=$1
readme=$2
mode=${3:-check}

fresh=$(mktemp)
trap 'rm -f "$fresh" "$fresh.readme"' EXIT
"$tool" --synopsis >"$fresh"

# README with the block replaced by the fresh synopsis.
awk -v fresh="$fresh" '
  /^<!-- synopsis: begin -->$/ {
    print; print "```"; while ((getline line < fresh) > 0) print line; print "```"
    skipping = 1; found = 1; next
  }
  /^<!-- synopsis: end -->$/ { skipping = 0 }
  !skipping { print }
  END { if (!found) exit 3 }
' "$readme" >"$fresh.readme" || {
  echo "readme-synopsis: no \"<!-- synopsis: begin -->\" block in $readme" >&2
  exit 1
}

if [ "$mode" = --update ]; then
  cat "$fresh.readme" >"$readme"
elif ! diff -u "$readme" "$fresh.readme"; then
  echo "readme-synopsis: README's synopsis is stale; run 'make readme'" >&2
  exit 1
fi
