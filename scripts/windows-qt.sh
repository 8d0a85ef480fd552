#!/usr/bin/env bash
# Cross-builds Qt 6 (qtbase: Core, Gui, Widgets, PrintSupport, Test and the
# Windows platform plugin) for 64-bit Windows with Debian's MinGW-w64, from
# Debian's own source of the Qt the host has, so its moc/rcc/uic fit it.
#
# The result goes to <cache>/qt6-win64, where the cache is
# $MIRELDA_WIN_CACHE (default /var/cache/mirelda-win), outside the clone so
# that every clone shares one build. The first run takes about an hour on two
# free cores (source and configure a few minutes, the build the rest, at
# nice 19). It can be stopped at any time: the next run skips what is done
# and carries on with the build. Once installed, a run only says where Qt is.
#
# Usage: scripts/windows-qt.sh [--background | --status]
#   --background  the same, detached, logging to <cache>/windows-qt.log
#   --status      how far the last run has got
set -euo pipefail
# Braces: bash reads all of it before running, so an edit to this file
# during an hour-long build cannot change what the running copy does.
{
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
self="$root/scripts/windows-qt.sh"
# shellcheck source=windows-source.sh
. "$root/scripts/windows-source.sh"

cache=${MIRELDA_WIN_CACHE:-/var/cache/mirelda-win}
jobs=${MIRELDA_WIN_JOBS:-$(nproc)}
prefix="$cache/qt6-win64"
build="$cache/build-qt6-win64"
log="$cache/windows-qt.log"
done_stamp="$cache/qt6-win64.done"

# Low CPU and I/O priority: the machine has other work that comes first.
low=(nice -n 19)
command -v ionice >/dev/null && low+=(ionice -c 2 -n 7)
took() { # seconds since $1, as 3m07s
    local s=$((SECONDS - $1))
    printf '%dm%02ds' $((s / 60)) $((s % 60))
}

installed() {
    [ -f "$done_stamp" ] && [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]
}

case "${1:-}" in
--status)
    if installed; then
        echo "Qt for Windows is installed in $prefix ($(cat "$done_stamp"))"
        exit 0
    fi
    if [ -e "$cache/.lock" ] && ! flock -n "$cache/.lock" true; then
        echo "A build is running."
    else
        echo "No build is running and Qt for Windows is not installed yet."
    fi
    if [ -f "$log" ]; then
        step=$(grep -ao '^\[[0-9]*/[0-9]*\]' "$log" | tail -n 1 || true)
        echo "Log: $log${step:+ (last build step $step)}"
        tail -n 3 "$log"
    fi
    exit 0
    ;;
--background)
    mkdir -p "$cache"
    echo "=== $(date '+%F %T') ===" >>"$log"
    setsid nohup "$self" >>"$log" 2>&1 </dev/null &
    echo "Started (pid $!); log: $log"
    echo "Progress: $self --status"
    exit 0
    ;;
"") ;;
*)
    sed -n '2,/^set -euo/p' "$self" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
    ;;
esac

if installed; then
    echo "Qt for Windows is already installed in $prefix ($(cat "$done_stamp"))"
    exit 0
fi

# A run started with setsid (--background) is a scheduling group of its own,
# where nice alone would still take half the machine: lower the group too.
# Only then: the group of a run from a terminal is the terminal's, and stays
# lowered after the run.
if [ "$(ps -o sid= -p $$ | tr -d ' ')" = "$$" ] && [ -w /proc/self/autogroup ]; then
    echo 19 >/proc/self/autogroup 2>/dev/null || true
fi

if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then
    echo "Cannot write $cache; set MIRELDA_WIN_CACHE to a folder you can write." >&2
    exit 1
fi
exec 9>"$cache/.lock"
if ! flock -n 9; then
    echo "Another run is building Qt in $cache; see $self --status" >&2
    exit 1
fi

start_all=$SECONDS

# --- packages --------------------------------------------------------------
t=$SECONDS
# perl: Qt 6.4's syncqt is a Perl script.
"$root/scripts/setup.sh" g++-mingw-w64-x86-64-posix ninja-build dpkg-dev xz-utils perl \
    qt6-base-dev-tools
echo "packages: $(took $t)"

# --- source ----------------------------------------------------------------
# The exact version of the host's Qt: the host tools must match the target.
version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
src=$(source_tree qt6-base "$version" "$cache/src")
t=$SECONDS
fetch_source qt6-base "$version" "$cache/src" "$cache/src/.done"
echo "source: $(took $t)"

# --- configure -------------------------------------------------------------
# The installed Qt's own toolchain file refers back to the one it was built
# with, so that one lives in the cache, not in a clone that may go away.
toolchain="$cache/mingw-w64-x86_64.cmake"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
configure=(
    "$src/configure" -prefix "$prefix"
    -xplatform win32-g++ -qt-host-path /usr
    -release -no-icu -no-opengl -no-dbus
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre
    # Debian's source leaves out wintab.h, which the platform plugin's
    # tablet support includes.
    -no-feature-tabletevent
    # Its bundled SQLite is not in Debian's source either; nothing here uses Sql.
    -no-feature-sql
    -nomake tests -nomake examples
    --
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake"
)
# A change of flags or toolchain configures again; a stopped build does not.
wanted="$(printf '%s\n' "${configure[@]}")
$(sha256sum <"$root/cmake/mingw-w64-x86_64.cmake")"

if [ -f "$build/.configured" ] && [ "$(cat "$build/.configured")" = "$wanted" ]; then
    echo "configure: already done in $build"
else
    t=$SECONDS
    mkdir -p "$build"
    rm -f "$build/.configured" "$build/CMakeCache.txt"
    cp "$root/cmake/mingw-w64-x86_64.cmake" "$toolchain"
    (cd "$build" && "${low[@]}" "${configure[@]}")
    printf '%s\n' "$wanted" >"$build/.configured"
    echo "configure: $(took $t)"
fi

# --- build and install -----------------------------------------------------
t=$SECONDS
"${low[@]}" cmake --build "$build" --parallel "$jobs"
echo "build: $(took $t)"

t=$SECONDS
rm -f "$done_stamp"
"${low[@]}" cmake --install "$build"
echo "qt6-base $version for Windows x86_64 (MinGW-w64), built $(date '+%F')" >"$done_stamp"
echo "install: $(took $t)"

echo "Done in $(took "$start_all"): Qt for Windows is in $prefix ($(du -sh "$prefix" | cut -f1))"
echo "Use it with: cmake -DCMAKE_TOOLCHAIN_FILE=$prefix/lib/cmake/Qt6/qt.toolchain.cmake ..."
exit
}
