# Sourced by the Windows tests' scripts once cmake_dir and exe are set: the test prefix
# (the build's own unless WINEPREFIX names one), made ready and exported.
if [ -z "${WINEPREFIX:-}" ]; then WINEPREFIX="$(cd "$(dirname "$exe")/.." && pwd)/wineprefix"; fi
export WINEPREFIX
"$cmake_dir/wine-prefix" >/dev/null
