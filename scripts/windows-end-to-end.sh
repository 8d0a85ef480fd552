#!/usr/bin/env bash
# One user's session on each build, with a full catalogue of GBK titles in a
# folder with a Chinese name and a space: the program opens, all records are
# shown (F5), the second one is deleted (Down, Delete, "是"), the program is
# ended with a save (Esc, "是"). Anime.ini and Backup.txt afterwards must be
# byte for byte the same on both sides, their date lines aside. Each side
# runs on an X server of its own (xvfb-run), the keys sent by xdotool.
# scripts/windows.sh --test calls it.
#
# Usage: scripts/windows-end-to-end.sh LINUX_MIRELDA WINDOWS_MIRELDA_EXE CATALOGUE
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
catalogue=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The session: waits for the main window, sends the keys, waits for the end.
cat >"$work/session.sh" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
cd "$1"
shift
"$@" >/dev/null 2>&1 &
pid=$!
# The main window, once the splash has loaded the catalogue; Wine is slow to start.
for _ in $(seq 1 120); do
    w=$(xdotool search --onlyvisible --name '^Mirelda 2' 2>/dev/null | head -n 1 || true)
    [ -n "$w" ] && break
    sleep 1
done
[ -n "$w" ] || { echo "no main window" >&2; kill "$pid"; exit 1; }
sleep 2
key() {
    xdotool windowfocus --sync "$(xdotool getwindowfocus)" 2>/dev/null || true
    xdotool key "$1"
    sleep "${2:-1}"
}
xdotool mousemove 5 5
xdotool windowfocus --sync "$w" 2>/dev/null || true
key F5
key Down
key Delete 2 # 确实要删除…？
key Return
key Escape 2 # 结束前是否保存…？
key Return 5
for _ in $(seq 1 60); do
    kill -0 "$pid" 2>/dev/null || exit 0
    sleep 1
done
echo "still running" >&2
kill "$pid"
exit 1
EOF
chmod +x "$work/session.sh"

run() { # side, program...
    local side=$1
    shift
    local dir="$work/$side/我的 动画"
    mkdir -p "$dir"
    cp "$catalogue" "$dir/Anime.ini"
    xvfb-run -a -s "-screen 0 1280x900x24" "$work/session.sh" "$dir" "$@"
}

run linux "$linux"
run windows "${MIRELDA_WINE:-wine}" "$windows"

failed=0
for f in Anime.ini Backup.txt; do
    if cmp -s <(tail -n +2 "$work/linux/我的 动画/$f") <(tail -n +2 "$work/windows/我的 动画/$f"); then
        echo "same: $f ($(stat -c %s "$work/windows/我的 动画/$f") bytes)"
    else
        echo "DIFFERENT: $f" >&2
        failed=1
    fi
done
for side in linux windows; do
    if cmp -s "$catalogue" "$work/$side/我的 动画/Anime.ini"; then
        echo "$side: the session changed nothing, no record was deleted" >&2
        failed=1
    fi
done
exit "$failed"
