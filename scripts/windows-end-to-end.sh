#!/usr/bin/env bash
# One user's session on each build, with a full catalogue of GBK titles in a
# folder with a Chinese name and a space: the program opens, all records are
# shown (F5), the second one is deleted (Down, Delete, "是"), the program is
# ended with a save (Esc, "是"). Anime.ini and Backup.txt afterwards must be
# byte for byte the same on both sides, their date lines aside.
#
# Then, on Windows alone, the same deletion ended from outside, unsaved:
#  - a log-off that another program cancels (the program must go on), then
#    one that goes ahead (it must end, the catalogue untouched, the deletion
#    in the recovery file);
#  - a kill from the task manager (taskkill /F: nothing runs at all).
# Each time the next start offers the recovery file; taken ("是") and saved,
# the catalogue must be the one the Linux session saved.
#
# Each side runs on an X server of its own (xvfb-run), the keys sent by
# xdotool. scripts/windows.sh --test calls it.
#
# Usage: scripts/windows-end-to-end.sh LINUX_MIRELDA WINDOWS_MIRELDA_EXE CATALOGUE SEND_SESSION_END_EXE
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
catalogue=$(realpath "$3")
sender=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The steps a session is made of, for the scripts below.
cat >"$work/steps.sh" <<'EOF'
set -euo pipefail
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
# start DIR PROGRAM...: leaves $pid
start() {
    local dir=$1
    shift
    (cd "$dir" && exec "$@" >/dev/null 2>&1) &
    pid=$!
}
# window REGEX: waits for it (Wine is slow to start), leaves $w
window() {
    w=
    for _ in $(seq 1 120); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        [ -n "$w" ] && break
        kill -0 "$pid" 2>/dev/null || fail "the program ended before \"$1\" showed"
        sleep 1
    done
    [ -n "$w" ] || fail "no window \"$1\""
    sleep 2
    xdotool mousemove 5 5
    xdotool windowfocus --sync "$w" 2>/dev/null || true
}
key() {
    xdotool windowfocus --sync "$(xdotool getwindowfocus)" 2>/dev/null || true
    xdotool key "$1"
    sleep "${2:-1}"
}
delete_second() {
    key F5
    key Down
    key Delete 2 # 确实要删除…？
    key Return 2
}
save_and_end() {
    key Escape 2 # 结束前是否保存…？
    key Return 5
    ended 60 || fail "still running after the save"
}
# ended SECONDS: whether the program ended within them
ended() {
    for _ in $(seq 1 "$1"); do
        kill -0 "$pid" 2>/dev/null || { { wait "$pid" || true; } 2>/dev/null; return 0; }
        sleep 1
    done
    return 1
}
EOF

# The session both sides run.
cat >"$work/session.sh" <<'EOF'
source "$(dirname "$0")/steps.sh"
start "$@"
window '^Mirelda 2'
delete_second
save_and_end
EOF

# The endings from outside, Windows alone.
cat >"$work/endings.sh" <<'EOF'
source "$(dirname "$0")/steps.sh"
original=$1 sender=$2
shift 2
program=("$@")
wine=${MIRELDA_WINE:-wine}
untouched() { # DIR
    cmp -s "$original" "$1/Anime.ini" || fail "$1: the catalogue was written"
    [ ! -e "$1/Backup.txt" ] || fail "$1: a backup was made"
    [ -s "$1/Anime.ini.recovery" ] || fail "$1: no recovery file"
}
recover_and_save() { # DIR
    start "$1" "${program[@]}"
    window '恢复提示'
    key Return 2 # 是: the recovered records
    window '^Mirelda 2'
    save_and_end
}

dir=$PWD/logoff
start "$dir" "${program[@]}"
window '^Mirelda 2'
delete_second
"$wine" "$sender" cancel 'Mirelda 2' || fail "the program would not let the session end"
! ended 5 || fail "the program ended at a log-off that was cancelled"
cmp -s "$original" "$dir/Anime.ini" || fail "the catalogue was written at a cancelled log-off"
[ -s "$dir/Anime.ini.recovery" ] || fail "no recovery file after the log-off's question"
"$wine" "$sender" end 'Mirelda 2' || fail "the program would not let the session end"
ended 30 || fail "the program did not end with the session"
untouched "$dir"
[ ! -e "$dir/Anime.ini.lock" ] || fail "the lock was left at the session's end"
echo "log-off: cancelled, the program went on; ended, the catalogue untouched"
recover_and_save "$dir" "$@"

dir=$PWD/killed
start "$dir" "${program[@]}"
window '^Mirelda 2'
delete_second
"$wine" taskkill /F /IM "$(basename "${program[-1]}")" >/dev/null 2>&1 || fail "taskkill"
ended 30 || fail "still running after taskkill /F"
untouched "$dir"
echo "taskkill /F: the catalogue untouched, the recovery file kept"
recover_and_save "$dir" "$@"
EOF

run() { # script, side, program...
    local script=$1 side=$2
    shift 2
    local dir="$work/$side/我的 动画"
    mkdir -p "$dir"
    cp "$catalogue" "$dir/Anime.ini"
    xvfb-run -a -s "-screen 0 1280x900x24" bash "$work/$script" "$dir" "$@"
}

run session.sh linux "$linux"
run session.sh windows "${MIRELDA_WINE:-wine}" "$windows"
# A Wine server that outlives a session keeps the display it was started on.
wineserver -w 2>/dev/null || true

failed=0
same() { # what, file, file
    if cmp -s <(tail -n +2 "$2") <(tail -n +2 "$3"); then
        echo "same: $1 ($(stat -c %s "$3") bytes)"
    else
        echo "DIFFERENT: $1" >&2
        failed=1
    fi
}
for f in Anime.ini Backup.txt; do
    same "$f" "$work/linux/我的 动画/$f" "$work/windows/我的 动画/$f"
done
for side in linux windows; do
    if cmp -s "$catalogue" "$work/$side/我的 动画/Anime.ini"; then
        echo "$side: the session changed nothing, no record was deleted" >&2
        failed=1
    fi
done

mkdir -p "$work/endings/logoff" "$work/endings/killed"
cp "$catalogue" "$work/endings/logoff/Anime.ini"
cp "$catalogue" "$work/endings/killed/Anime.ini"
if (cd "$work/endings" && xvfb-run -a -s "-screen 0 1280x900x24" \
    bash "$work/endings.sh" "$catalogue" "$sender" "${MIRELDA_WINE:-wine}" "$windows"); then
    for ending in logoff killed; do
        same "Anime.ini recovered after $ending" "$work/linux/我的 动画/Anime.ini" \
            "$work/endings/$ending/Anime.ini"
    done
else
    failed=1
fi
exit "$failed"
