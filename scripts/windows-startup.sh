#!/usr/bin/env bash
# Start-up of Mirelda.exe under Wine and Xvfb against the floor: an empty Qt
# window built by the same compiler with the same flags against the same Qt,
# started the same way. Each is timed from its launch until its window is on
# the X server; the two take turns, and the medians and their ratio are
# printed.
#
# Usage: scripts/windows-startup.sh MIRELDA_EXE CATALOGUE [ROUNDS]
#   (after scripts/windows.sh; needs xvfb and xdotool)
set -euo pipefail
exe=$(realpath "$1")
catalogue=$(realpath "$2")
rounds=${3:-7}
cache=${MIRELDA_WIN_CACHE:-/var/cache/mirelda-win}
qt="$cache/qt6-win64"
triple=x86_64-w64-mingw32
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

cat >"$work/floor.cpp" <<'EOF'
#include <QApplication>
#include <QWidget>
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.resize(500, 300);
    window.show();
    return app.exec();
}
EOF
"$triple-g++-posix" -std=gnu++20 -O3 -DNDEBUG -DUNICODE -D_UNICODE -DQT_NO_DEBUG \
    -DQT_CORE_LIB -DQT_GUI_LIB -DQT_WIDGETS_LIB -mwindows -isystem "$qt/mkspecs/win32-g++" -isystem "$qt/include" -isystem "$qt/include/QtCore" -isystem "$qt/include/QtGui" -isystem "$qt/include/QtWidgets" \
    "$work/floor.cpp" -o "$work/floor.exe" -L"$qt/lib" -lQt6Widgets -lQt6Gui -lQt6Core

export WINEPREFIX=${WINEPREFIX:-$cache/wine} WINEDEBUG=-all
export WINEPATH="$(winepath -w "$qt/bin");$(winepath -w "/usr/lib/gcc/$triple/$($triple-gcc-posix -dumpversion)");$(winepath -w "/usr/$triple/lib")"
export QT_PLUGIN_PATH="$(winepath -w "$qt/plugins")"

# One launch: milliseconds until a visible window of that title is mapped.
once() { # title, folder, program
    local title=$1 dir=$2 program=$3
    local t0 t1
    t0=$(date +%s%N)
    (cd "$dir" && exec wine "$program" >/dev/null 2>&1) &
    local pid=$!
    # Asked every 20 ms (--sync asks only every half second), for a minute.
    until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do
        if [ $(($(date +%s%N) - t0)) -gt 60000000000 ]; then
            echo "no window \"$title\" within a minute" >&2
            t0=-1
            break
        fi
        sleep 0.02
    done
    t1=$(date +%s%N)
    # The next launch starts a server of its own once this one is gone.
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ "$t0" = -1 ]; then
        echo hung
    else
        echo $(((t1 - t0) / 1000000))
    fi
}

# On the X server, once: the rounds themselves.
rounds_on_x() {
    # A server the winepath calls above left running has a desktop with no
    # display, and every window would fail there: a new one, kept for the
    # rounds.
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    wineserver -p 2>/dev/null || true
    local floor=() main=()
    # A first round of each, not counted: Wine's own files into the cache.
    once floor "$work" "$work/floor.exe" >/dev/null
    for r in $(seq "$rounds"); do
        floor+=("$(once floor "$work" "$work/floor.exe")")
        rm -rf "$work/run" && mkdir -p "$work/run" && cp "$catalogue" "$work/run/Anime.ini"
        main+=("$(once 'Mirelda [0-9.]*' "$work/run" "$exe")")
    done
    # A launch that hung is told, and left out of the median.
    median() {
        local times
        times=$(printf '%s\n' "$@" | grep -v hung | sort -n)
        sed -n "$((($(wc -l <<<"$times") + 1) / 2))p" <<<"$times"
    }
    local f m
    f=$(median "${floor[@]}")
    m=$(median "${main[@]}")
    echo "floor (empty Qt window): ${floor[*]} ms, median $f"
    echo "Mirelda.exe, $(basename "$catalogue"): ${main[*]} ms, median $m"
    echo "ratio: $(awk -v a="$m" -v b="$f" 'BEGIN { printf "%.2f", a / b }')"
}
{
    declare -f once rounds_on_x
    declare -p work exe catalogue rounds
    echo rounds_on_x
} >"$work/rounds.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/rounds.sh"
