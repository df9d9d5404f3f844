#!/usr/bin/env bash
# Plants links in a destination from outside Wine (a Windows program under Wine cannot make
# them: CreateSymbolicLinkW does nothing and junctions are refused), then runs the planted
# links test of win_archive against it. Usage: planted_links.sh <cmake folder> <win_archive.exe> <scratch>
set -euo pipefail
cmake_dir=$1 exe=$2 scratch=$3
if [ -z "${WINEPREFIX:-}" ]; then WINEPREFIX="$(cd "$(dirname "$exe")/.." && pwd)/wineprefix"; fi
export WINEPREFIX
"$cmake_dir/wine-prefix" >/dev/null

rm -rf "$scratch"
mkdir -p "$scratch/victim" "$scratch/dest"
printf victima >"$scratch/victim/a.bin"
printf victima >"$scratch/victim/f.bin"
ln -s ../victim "$scratch/dest/sub"         # a folder link where a folder must go
ln -s ../victim/f.bin "$scratch/dest/f.bin"  # a file link where a file must go
ln -s victim "$scratch/enlace"               # the extraction folder itself a link

log="$scratch.log"
QUOR_LINKS_FOLDER="Z:${scratch//\//\\}" "$cmake_dir/wine-run" "$exe" --gtest_filter='PlantedLinks.RefusedOrReplacedNeverFollowed' 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if grep -q '\[  SKIPPED \]' "$log" || ! grep -q '\[  PASSED  \]' "$log"; then
  echo "FAIL: the planted links test did not run against the planted folder"
  exit 1
fi
# Seen from outside: the file link was replaced by a file (the test saw its old target
# unchanged), the folder link is still a link.
[ -L "$scratch/dest/f.bin" ] && { echo "FAIL: the file link is still there"; exit 1; }
[ -L "$scratch/dest/sub" ] || { echo "FAIL: the folder link is gone"; exit 1; }
exit "$status"
