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
printf victima >"$scratch/victim/ro.bin"
chmod 444 "$scratch/victim/ro.bin"             # read-only, as Wine shows a mode without write bits
ln -s ../victim "$scratch/dest/sub"         # a folder link where a folder must go
ln -s ../victim/f.bin "$scratch/dest/f.bin"  # a file link where a file must go
ln -s ../victim/ro.bin "$scratch/dest/ro.bin" # one to a read-only file
ln -s victim "$scratch/enlace"               # the extraction folder itself a link

log="$scratch.log"
QUOR_LINKS_FOLDER="Z:${scratch//\//\\}" "$cmake_dir/wine-run" "$exe" --gtest_filter='PlantedLinks.RefusedOrReplacedNeverFollowed' 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if grep -q '\[  SKIPPED \]' "$log" || ! grep -q '\[  PASSED  \]' "$log"; then
  echo "FAIL: the planted links test did not run against the planted folder"
  exit 1
fi
# Seen from outside: the links are still links (the test saw their targets unchanged
# before it extracted into the followed folder link, which writes its files there).
for link in f.bin ro.bin sub; do
  [ -L "$scratch/dest/$link" ] || { echo "FAIL: the link $link is gone"; exit 1; }
done
exit "$status"
