#!/usr/bin/env bash
# Swaps a folder of the destination for a link while win_archive extracts into it (a Windows
# program under Wine cannot make links): the test writes "listo" when the time has come;
# this script then renames dest/a/b to dest/a/tenida, puts a link to fuera in its place,
# and writes "hecho". Usage: folder_swap.sh <cmake folder> <win_archive.exe> <scratch>
set -euo pipefail
cmake_dir=$1 exe=$2 scratch=$3
if [ -z "${WINEPREFIX:-}" ]; then WINEPREFIX="$(cd "$(dirname "$exe")/.." && pwd)/wineprefix"; fi
export WINEPREFIX
"$cmake_dir/wine-prefix" >/dev/null

rm -rf "$scratch"
mkdir -p "$scratch/fuera" "$scratch/dest"
log="$scratch.log"
QUOR_SWAP_FOLDER="Z:${scratch//\//\\}" "$cmake_dir/wine-run" "$exe" --gtest_filter='FolderSwap.*' >"$log" 2>&1 &
pid=$!
for _ in $(seq 1200); do
  [ -e "$scratch/listo" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -e "$scratch/listo" ]; then
  mv "$scratch/dest/a/b" "$scratch/dest/a/tenida"
  ln -s ../../fuera "$scratch/dest/a/b"
  touch "$scratch/hecho"
fi
status=0
wait "$pid" || status=$?
cat "$log"
if grep -q '\[  SKIPPED \]' "$log" || ! grep -q '\[  PASSED  \]' "$log"; then
  echo "FAIL: the folder swap test did not run against the swapped folder"
  exit 1
fi
# Seen from outside too: nothing went through the link.
if [ -n "$(find "$scratch/fuera" -mindepth 1 -print -quit)" ]; then
  echo "FAIL: files were written through the link:"
  find "$scratch/fuera" -mindepth 1
  exit 1
fi
exit "$status"
