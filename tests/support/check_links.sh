#!/usr/bin/env bash
# Writes the accounting package's shortcuts under Wine (make_links.exe) into a scratch
# folder, then reads them with an independent reader of the .lnk format (lnkinfo) and
# checks target, working folder and description, and the internet shortcut's single key.
# Usage: check_links.sh <wine-run> <make_links.exe> <scratch folder>
set -euo pipefail
wine_run=$1 make_links=$2 scratch=$3
command -v lnkinfo >/dev/null || { echo "lnkinfo is missing (Debian package liblnk-utils)"; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch/desktop" "$scratch/menu" "$scratch/QUOR/RURAR/Programa"
: >"$scratch/QUOR/RURAR/Programa/RURAR.EXE"
windows() { echo "Z:${1//\//\\}"; }  # Wine's Z: drive is the Unix root

"$wine_run" "$make_links" RURAR "$(windows "$scratch/desktop")\\" "$(windows "$scratch/menu")\\" \
  "$(windows "$scratch/QUOR/RURAR")"

folder="$(windows "$scratch/QUOR/RURAR")\\Programa\\"
description="Los Programas Quor están especialmente diseñados para no causar ningún daño a la capa de ozono"
failures=0
expect_field() {  # file, field name, expected value
  local value
  value=$(lnkinfo "$1" | sed -n "s/^[[:space:]]*$2[[:space:]]*: //p" | head -n 1)
  if [ "$value" != "$3" ]; then
    echo "FAIL $1: $2 is '$value', expected '$3'"
    failures=$((failures + 1))
  fi
}
for link in "$scratch/desktop/RurarQuor.lnk" "$scratch/menu/Quor Soluciones Técnicas/RurarQuor.lnk"; do
  if [ ! -f "$link" ]; then echo "FAIL missing $link"; failures=$((failures + 1)); continue; fi
  expect_field "$link" "Local path" "${folder}RURAR.EXE"
  expect_field "$link" "Working directory" "$folder"
  expect_field "$link" "Description" "$description"
done

url="$scratch/menu/Quor Soluciones Técnicas/WebQuor.URL"
expected=$'[InternetShortcut]\nURL=http://www.quor.es/'
actual=$(tr -d '\r' <"$url" | sed '/^[[:space:]]*$/d')
if [ "$actual" != "$expected" ]; then
  echo "FAIL $url holds:"; cat "$url"; failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "lnkinfo read both links as written; the internet shortcut holds one key"
exit "$failures"
