#!/bin/sh
# The developer guide's generated blocks are the programs' own texts, as
# frostmark-manpage prints them from the options tables and the help texts:
# the synopsis (`--synopsis`) and frostmark-cli's exit statuses
# (`--exit-status`).
#
#   scripts/readme-blocks.sh MANPAGE_TOOL docs/developer-guide.md           fails when stale
#   scripts/readme-blocks.sh MANPAGE_TOOL docs/developer-guide.md --update  writes them anew
#
# A block is the code block between "<!-- NAME: begin -->" and
# "<!-- NAME: end -->", NAME being the tool's option without "--".
set -eu
tool=$1
readme=$2
mode=${3:-check}

fresh=$(mktemp)
trap 'rm -f "$fresh" "$fresh.readme" "$fresh.next"' EXIT
cp "$readme" "$fresh.readme"

for block in synopsis exit-status; do
  "$tool" --$block >"$fresh"
  # The guide with the block replaced by the fresh text.
  awk -v fresh="$fresh" -v block="$block" '
    $0 == "<!-- " block ": begin -->" {
      print; print "```"; while ((getline line < fresh) > 0) print line; print "```"
      skipping = 1; found = 1; next
    }
    $0 == "<!-- " block ": end -->" { skipping = 0 }
    !skipping { print }
    END { if (!found) exit 3 }
  ' "$fresh.readme" >"$fresh.next" || {
    echo "readme-blocks: no \"<!-- $block: begin -->\" block in $readme" >&2
    exit 1
  }
  mv "$fresh.next" "$fresh.readme"
done

if [ "$mode" = --update ]; then
  cat "$fresh.readme" >"$readme"
elif ! diff -u "$readme" "$fresh.readme"; then
  echo "readme-blocks: the generated blocks of $readme are stale; run 'make readme'" >&2
  exit 1
fi
