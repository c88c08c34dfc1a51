#!/bin/bash
# scripts/with-virtual-indicator as a script meets it: signals reach COMMAND
# and nothing is left; a scenario named "-...", a TMPDIR with a comma work; a
# TMPDIR that cannot hold the files is a message and status 73, never the
# "cannot run here" status 77 that makes tests skip. Skipped (77) where the
# script itself cannot run.
set -u
script="$1"
scenario="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

"$script" builtin -- true
status=$?
[ "$status" = 77 ] && exit 77
[ "$status" = 0 ] || fail "plain run: status $status"

cp "$scenario" "$scratch/-odd.json"
(cd "$scratch" && "$script" -odd.json -- true) || fail "scenario named -odd.json: status $?"

mkdir "$scratch/a,b:c"
TMPDIR="$scratch/a,b:c" "$script" builtin -- true || fail "TMPDIR with a comma: status $?"
[ -z "$(ls -A "$scratch/a,b:c")" ] || fail "TMPDIR with a comma: left $(ls -A "$scratch/a,b:c")"

long="$scratch/$(printf 'x%.0s' $(seq 120))"
mkdir "$long"
err="$(TMPDIR="$long" "$script" builtin -- true 2>&1)"
status=$?
[ "$status" = 73 ] || fail "long TMPDIR: status $status"
case "$err" in *"too long"*) ;; *) fail "long TMPDIR: message: $err" ;; esac
TMPDIR="$scratch/missing" "$script" builtin -- true 2>/dev/null
status=$?
[ "$status" = 73 ] || fail "missing TMPDIR: status $status"

# TERM, sent to the script, reaches COMMAND, which ends by it; nothing stays.
mkdir "$scratch/tmp"
probe="$scratch/probe"
TMPDIR="$scratch/tmp" "$script" builtin -- bash -c \
  "trap 'echo term >\"$probe\"; exit 42' TERM; echo started >\"$probe\"; while :; do sleep 0.1; done" &
pid=$!
for _ in $(seq 600); do
  grep -q started "$probe" 2>/dev/null && break
  sleep 0.1
done
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" = 42 ] || fail "TERM: status $status, not COMMAND's"
grep -q term "$probe" || fail "TERM did not reach COMMAND"
[ -z "$(ls -A "$scratch/tmp")" ] || fail "TERM: left $(ls -A "$scratch/tmp")"
exit "$failed"
