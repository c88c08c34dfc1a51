#!/bin/sh
# The packaged udev rule as udevadm applies it to a virtual indicator's hidraw
# node: the node gets mode 0660, the group plugdev and the uaccess tag. Runs under
# scripts/with-virtual-indicator (private mount namespace); skipped (77) where
# udevadm is not installed.
set -eu
rule="$1"

if ! command -v udevadm >/dev/null 2>&1 || [ ! -d /etc/udev/rules.d ]; then
  echo "udevadm is not installed (package udev): the rule is not checked here" >&2
  exit 77
fi
# Only this namespace sees the rule installed.
mount -t tmpfs frostmark-rules /etc/udev/rules.d
cp "$rule" /etc/udev/rules.d/

out="$(udevadm test --action=add /sys/class/hidraw/hidraw0 2>&1)" || {
  echo "$out"
  exit 1
}
status=0
echo "$out" | grep -q "70-frostmark.rules" || { echo "the rule was not read"; status=1; }
echo "$out" | grep -Eq '^TAGS=.*:uaccess:' || { echo "no uaccess tag"; status=1; }
echo "$out" | grep -Eq 'MODE.*0660' || { echo "no mode 0660"; status=1; }
echo "$out" | grep -Eq 'GROUP.*(plugdev|46)' || { echo "no group plugdev"; status=1; }
[ "$status" = 0 ] || echo "$out"
exit "$status"
