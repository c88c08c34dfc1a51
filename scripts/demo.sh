#!/usr/bin/env bash
# The main job on the built-in simulated indicator: read it, compose, seal and
# save its report into reports/ of the checkout, then validate that report.
# With a display, the GUI demo starts afterwards as well.
set -euo pipefail

build_dir="${1:-build/default}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cli="$root/$build_dir/cli/frostmark-cli"
demo="$root/$build_dir/app/gui/frostmark-demo"
out_dir="$root/reports"

mkdir -p "$out_dir"
cd "$out_dir"
echo "Reading the built-in simulated indicator ..."
# reports/ is the demo's own folder: a second run replaces its earlier report.
report="$("$cli" report --simulate builtin --force)"
echo "Report saved: $out_dir/$report"
"$cli" validate "$report"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$demo" ]; then
  echo "Starting the GUI demo ($demo) ..."
  "$demo"
else
  echo "On a machine with a display, $demo shows the same job in the GUI."
fi
