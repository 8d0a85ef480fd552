#!/bin/sh
# Renders every window of the program in both skins into docs/screenshots,
# from the real windows, a fixed clock and the sample catalogue beside the
# tool. Run from anywhere; builds what it needs in build-shots/, or in the
# build folder given as the first argument.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-shots"}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRELDA_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target mirelda_screenshots -j2
mkdir -p "$root/docs/screenshots"
for skin in day night; do
    QT_QPA_PLATFORM=offscreen LANG=zh_CN.UTF-8 TZ=UTC \
        "$build/tools/screenshots/mirelda_screenshots" \
        "$root/tools/screenshots/sample_anime.ini" "$root/docs/screenshots" "$skin"
done
