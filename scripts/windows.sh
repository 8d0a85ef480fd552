#!/usr/bin/env bash
# Builds Mirelda for 64-bit Windows on this Debian machine, and packs it:
#   dist/Mirelda-<version>-win64.zip     the portable folder
#   dist/Mirelda-<version>-setup.exe     the installer (NSIS)
#
# Installs what it needs with apt-get (MinGW-w64, NSIS, Wine for --test),
# builds Qt for Windows once into a cache outside the clone
# (scripts/windows-qt.sh, about an hour and a half on two busy cores) and the
# workbook libraries (scripts/windows-libs.sh, a few minutes), and reuses them
# afterwards, builds the generators the build runs for this machine
# (build-win-host/), then cross-builds Mirelda (build-win/).
#
# Usage: scripts/windows.sh [--test]
#   --test  also cross-builds the test suites that need no display and runs
#           them under Wine, and compares what Mirelda.exe check, export and
#           import write under Wine with what the Linux build writes.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

test_too=0
case "${1:-}" in
--test) test_too=1 ;;
"") ;;
*)
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
    ;;
esac

cache=${MIRELDA_WIN_CACHE:-/var/cache/mirelda-win}
qt="$cache/qt6-win64"
jobs=${MIRELDA_WIN_JOBS:-$(nproc)}
host="$root/build-win-host"
build="$root/build-win"
dist="$root/dist"
version=$(sed -n 's/^project(Mirelda VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
triple=x86_64-w64-mingw32
start=$SECONDS

say() { printf '== %s (%ds)\n' "$*" $((SECONDS - start)); }

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
need=(g++-mingw-w64-x86-64-posix nsis cmake ninja-build python3 bzip2 unicode-data qt6-base-dev
    qt6-base-dev-tools qt6-translations-l10n pkg-config libzip-dev libxlsxwriter-dev)
# wine: the wine, winepath and wineboot commands; wine64 runs the programs.
# The session end to end wants an X server, keys, and the bench's full catalogue.
[ "$test_too" -eq 1 ] && need+=(wine wine64 xvfb xauth xdotool libbenchmark-dev)
missing=()
for p in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
    say "Installing ${missing[*]}"
    "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ ! -f "$cache/qt6-win64.done" ]; then
    say "Building Qt for Windows into $qt (once; about an hour and a half)"
    "$root/scripts/windows-qt.sh"
fi

say "Workbook libraries for Windows"
"$root/scripts/windows-libs.sh"
libs="$cache/mingw-libs"

say "Generators for this machine"
cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRELDA_TESTS=OFF \
    -DMIRELDA_BENCH=$([ "$test_too" -eq 1 ] && echo ON || echo OFF) >/dev/null
targets=(mirelda_host_tools)
[ "$test_too" -eq 1 ] && targets+=(mirelda)
nice cmake --build "$host" -j "$jobs" --target "${targets[@]}"

say "Mirelda for Windows"
# pkg-config finds the Windows libraries alone, never the host's.
PKG_CONFIG_LIBDIR="$libs/lib/pkgconfig" PKG_CONFIG_PATH="" \
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRELDA_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" -DCMAKE_PREFIX_PATH="$libs" \
    -DMIRELDA_HOST_TOOLS="$host/host-tools" -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
    -DMIRELDA_TESTS=$([ "$test_too" -eq 1 ] && echo ON || echo OFF) >/dev/null
nice cmake --build "$build" -j "$jobs" --target mirelda mirelda_console

# The DLLs a program or library names, found among Qt's and MinGW's.
dll_dirs=("$qt/bin" "/usr/lib/gcc/$triple/$($triple-gcc-posix -dumpversion)" "/usr/$triple/lib")
dlls_of() {
    "$triple-objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p' | while read -r name; do
        for d in "${dll_dirs[@]}"; do
            [ -f "$d/$name" ] && echo "$d/$name" && break
        done
    done
}

say "The portable folder"
name="Mirelda-$version-win64"
folder="$dist/$name"
rm -rf "$folder"
mkdir -p "$folder/platforms" "$folder/styles" "$folder/imageformats" "$folder/licences" \
    "$folder/translations"
cp "$build/Mirelda.exe" "$build/mirelda-cli.exe" "$folder/"
cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"
# The larger pictures are JPEGs read when a window is drawn above 100 %.
cp "$qt/plugins/imageformats/qjpeg.dll" "$folder/imageformats/"
# Qt's own words in Chinese (message boxes, file and print dialogs); Debian's,
# of the same Qt. The program looks for them beside itself.
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$folder/translations/"
if [ -d "$qt/plugins/printsupport" ]; then
    mkdir -p "$folder/printsupport"
    cp "$qt/plugins/printsupport/"*.dll "$folder/printsupport/"
fi
# Every DLL named by what is in the folder, and by those in turn.
while :; do
    added=0
    while read -r dll; do
        [ -f "$folder/$(basename "$dll")" ] && continue
        cp "$dll" "$folder/"
        added=1
    done < <(find "$folder" -name '*.exe' -o -name '*.dll' | while read -r f; do dlls_of "$f"; done | sort -u)
    [ "$added" -eq 0 ] && break
done
# No symbols a user could use: a third of the size.
find "$folder" \( -name '*.exe' -o -name '*.dll' \) -exec "$triple-strip" --strip-unneeded {} +
qt_src=$(ls -d "$cache"/src/qt6-base-*/ | head -n 1)
cp "$qt_src/LICENSES/LGPL-3.0-only.txt" "$qt_src/LICENSES/GPL-3.0-only.txt" \
    "$qt_src/LICENSES/GPL-2.0-only.txt" "$folder/licences/"
cp "$libs/licences/"*.txt "$folder/licences/"
cat >"$folder/licences/README.txt" <<EOF
Mirelda uses Qt $(basename "$qt_src" | sed 's/qt6-base-//; s/+dfsg//') (https://www.qt.io), linked
dynamically under the GNU Lesser General Public License v3 (LGPL-3.0-only.txt
here; it builds on GPL-3.0-only.txt). Qt's source is Debian's package
qt6-base; replace the Qt6*.dll files with your own build to use another Qt.
Workbooks are read with libzip and zlib and written with libxlsxwriter (with
the minizip, MD5 and tmpfileplus code it brings, under the licences its
License.txt lists), built into the programs from Debian's packages zlib,
libzip and libxlsxwriter: their *-LICENSE.txt and *-copyright.txt are here.
Qt's Chinese texts (translations\qtbase_zh_CN.qm) come from Debian's package
qt6-translations-l10n, under Qt's licences (qt6-translations-l10n.txt).
The MinGW-w64 run-time libraries (libstdc++-6.dll, libgcc_s_seh-1.dll:
GPL 3 with the GCC Runtime Library Exception; libwinpthread-1.dll: MIT and
BSD licences) come from Debian's packages of GCC and MinGW-w64, whose
copyright files follow.
EOF
for pkg in gcc-mingw-w64-base mingw-w64-common qt6-translations-l10n; do
    [ -f "/usr/share/doc/$pkg/copyright" ] && cp "/usr/share/doc/$pkg/copyright" "$folder/licences/$pkg.txt"
done
# Notepad reads UTF-8 with a byte-order mark in every Windows version.
{
    printf '\xEF\xBB\xBF'
    sed 's/$/\r/' packaging/windows/使用说明.txt
} >"$folder/使用说明.txt"

rm -f "$dist/$name.zip"
# Python's zip marks the names as UTF-8, which Explorer reads.
python3 - "$dist" "$name" <<'EOF'
import os, sys, zipfile
dist, name = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(os.path.join(dist, name + ".zip"), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for base, dirs, files in os.walk(os.path.join(dist, name)):
        dirs.sort()
        for f in sorted(files):
            path = os.path.join(base, f)
            z.write(path, os.path.relpath(path, dist))
EOF

say "The installer"
# The uninstaller deletes these by name, and nothing else.
(cd "$folder" && find . -type f | LC_ALL=C sort | sed 's|^\./||; s|/|\\|g' |
    sed 's|.*|    Delete "$INSTDIR\\&"|') >"$folder.nsh"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSOURCE="$folder" \
    -DOUTFILE="$dist/Mirelda-$version-setup.exe" packaging/windows/mirelda.nsi

ls -l "$dist/$name.zip" "$dist/Mirelda-$version-setup.exe"
say "Done"

[ "$test_too" -eq 1 ] || exit 0

# Wine keeps its own Windows in the cache, made once.
export WINEPREFIX=${WINEPREFIX:-$cache/wine}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The tests find Qt's and MinGW's DLLs on the path, as Windows does.
export WINEPATH="$(winepath -w "$qt/bin");$(winepath -w "${dll_dirs[1]}");$(winepath -w "${dll_dirs[2]}")"
export QT_PLUGIN_PATH="$(winepath -w "$qt/plugins")"
wineboot -i >/dev/null 2>&1 || true

say "Test suites under Wine"
# Every suite that needs no display: the store, views and commands, the
# command line run as a program, and the fuzz corpora replayed. Cases that
# need what Windows cannot make (pipes, devices, links, mounts) or Qt there
# has not (ICU) say so and are skipped.
mapfile -t suites < <(cd tests/core && ls tst_*.cpp | sed 's/\.cpp$//')
mapfile -t cli < <(cd tests/cli && ls tst_*.cpp | sed 's/\.cpp$//')
suites+=("${cli[@]}" replay_catalogue replay_csv)
# The log-off the sessions below are ended by is built with them.
nice cmake --build "$build" -j "$jobs" --target "${suites[@]}" send_session_end
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "$jobs" -L '^(core|fuzz)$'

say "The commands under Wine against Linux"
"$root/scripts/windows-compare.sh" "$host/app/mirelda" "$build/mirelda-cli.exe"

say "A user's session under Wine against Linux"
# A full catalogue of GBK titles, as the bench makes it.
nice cmake --build "$host" -j "$jobs" --target bench_app
full=$(mktemp -d)
"$host/bench/bench_app" --write-catalogue "$full" >/dev/null
"$root/scripts/windows-end-to-end.sh" "$host/app/mirelda" "$build/Mirelda.exe" "$full/Anime.ini" \
    "$build/send_session_end.exe"
rm -rf "$full"
say "Tests done"
