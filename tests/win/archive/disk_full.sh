#!/usr/bin/env bash
# Runs the disk-full test of win_archive under Wine against a drive that fills up: a 256 KB
# tmpfs mounted on a scratch folder and mapped as a free drive letter of the test prefix
# (a link in $WINEPREFIX/dosdevices). Mounting needs root: without it the test is skipped
# (exit 77) with the reason. Usage: disk_full.sh <cmake folder> <win_archive.exe> <scratch>
set -euo pipefail
cmake_dir=$1 exe=$2 scratch=$3
if [ -z "${WINEPREFIX:-}" ]; then WINEPREFIX="$(cd "$(dirname "$exe")/.." && pwd)/wineprefix"; fi
export WINEPREFIX
"$cmake_dir/wine-prefix" >/dev/null

mkdir -p "$scratch"
if mountpoint -q "$scratch"; then umount -l "$scratch"; fi
if ! mount -t tmpfs -o size=256k tmpfs "$scratch" 2>/dev/null; then
  echo "SKIP: mounting a 256 KB tmpfs needs root and mount rights"
  exit 77
fi
letter=
for l in r s t u v w x y; do
  if [ ! -e "$WINEPREFIX/dosdevices/$l:" ] && [ ! -L "$WINEPREFIX/dosdevices/$l:" ]; then letter=$l; break; fi
done
cleanup() {
  [ -n "$letter" ] && rm -f "$WINEPREFIX/dosdevices/$letter:"
  umount -l "$scratch" 2>/dev/null || true
}
trap cleanup EXIT
[ -n "$letter" ] || { echo "no free drive letter in $WINEPREFIX/dosdevices"; exit 1; }
ln -s "$scratch" "$WINEPREFIX/dosdevices/$letter:"

log="$scratch.log"
QUOR_FULL_DRIVE="${letter^^}:" "$cmake_dir/wine-run" "$exe" --gtest_filter='DiskFull.*' 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
# The test must have run against the drive, not skipped.
if grep -q '\[  SKIPPED \]' "$log" || ! grep -q '\[  PASSED  \] 1 test' "$log"; then
  echo "FAIL: the disk-full test did not run against the full drive"
  exit 1
fi
exit "$status"
