# shellcheck shell=bash disable=SC2154 # the variables are the sourcing test's
# Sourced by the wine tests that need a signed report: a report to be signed
# comes from an indicator (a simulated one's never is signed), here the
# built-in scenario's, plugged in as virtual devices. Needs win_build, root,
# wine_run, cli_exe and scratch set by the test.
#
# On a busy machine wine's pipes can miss the indicator's answer limit
# ("Communicate error!", status 2): the device tests judge that; here the
# report is asked for once more, and only the last answer is shown.
win_measured() {
  local status
  for _ in 1 2; do
    FROSTMARK_WINDOWS_BUILD_DIR="$win_build" "$root/scripts/wine-with-virtual-indicator" builtin -- \
      "$wine_run" "$cli_exe" "$@" >"$scratch/measured.out" 2>"$scratch/measured.err"
    status=$?
    [ "$status" = 2 ] || break
  done
  cat "$scratch/measured.out"
  cat "$scratch/measured.err" >&2
  return "$status"
}
