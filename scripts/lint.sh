#!/usr/bin/env bash
# The static checks, each with a clean baseline: any finding fails.
#   ShellCheck's warnings and errors over every shell script of the tree;
#   cppcheck (warning, performance, portability) over the product's sources as
#   BUILD_DIR compiles them (its compile_commands.json): not the tests,
#   benchmarks or fuzz targets. A finding that is wrong is suppressed where it
#   stands, with the reason (`# shellcheck disable=SCnnnn # why`,
#   `// cppcheck-suppress id` under a comment saying why).
#
#   scripts/lint.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:?usage: scripts/lint.sh BUILD_DIR}"
[ -f "$build/compile_commands.json" ] || { echo "lint: $build/compile_commands.json missing: configure first" >&2; exit 2; }

status=0
mapfile -t scripts < <(git ls-files | while IFS= read -r f; do
  [ "$f" != debian/rules ] && [ -f "$f" ] && head -n1 "$f" | grep -qE '^#!.*\b(ba)?sh\b' && echo "$f"
done)
if shellcheck -S warning -f gcc "${scripts[@]}"; then
  echo "lint: shellcheck: ${#scripts[@]} scripts, no finding"
else
  status=1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 - "$build/compile_commands.json" "$PWD" >"$work/product.json" <<'PY'
import json, os, sys
root = sys.argv[2] + os.sep
entries = [e for e in json.load(open(sys.argv[1]))
           if e["file"].startswith(root)
           and not e["file"][len(root):].startswith(("tests/", "bench/", "fuzz/", "build/"))]
json.dump(entries, sys.stdout)
PY
if cppcheck --project="$work/product.json" -j "$(nproc)" --enable=warning,performance,portability \
  --inline-suppr --quiet --error-exitcode=1 --template='{file}:{line}: {severity} ({id}): {message}'; then
  echo "lint: cppcheck: $(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$work/product.json") sources, no finding"
else
  status=1
fi
exit "$status"
