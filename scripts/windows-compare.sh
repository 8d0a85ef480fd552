#!/usr/bin/env bash
# Runs the same commands with the Linux build and with the Windows build under
# Wine, each in a fresh copy of one folder with a Chinese name and a space,
# and compares every byte they print and write, and their exit statuses.
# scripts/windows.sh --test calls it.
#
# Usage: scripts/windows-compare.sh LINUX_MIRELDA WINDOWS_MIRELDA_EXE
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
linux=$(realpath "$1")
windows=$(realpath "$2")
data="$root/tests/data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: the catalogue of two GBK records, the commands in order, each
# one's output and status in a file of its own.
run() { # side, program...
    local side=$1
    shift
    local dir="$work/$side/我的 动画"
    mkdir -p "$dir"
    cp "$data/anime_two_records.ini" "$dir/Anime.ini"
    cp "$data/csv_excel_gbk_all_quoted.csv" "$dir/列表.csv"
    (
        cd "$dir"
        step() { # name, arguments...
            local name=$1
            shift
            set +e
            "$@" >"../$name.out" 2>"../$name.err"
            echo $? >"../$name.status"
            set -e
        }
        step check "$@" check Anime.ini
        step export-stdout "$@" export --format csv Anime.ini
        step export-file "$@" export --format csv --output 导出.csv Anime.ini
        step export-gb "$@" export --format csv --encoding gb18030 Anime.ini
        step import "$@" import 列表.csv Anime.ini
        step check-after "$@" check Anime.ini
        step bad-usage "$@" frobnicate
        step missing "$@" check 没有这个文件夹/Anime.ini
    )
}

run linux "$linux"
run windows wine "$windows"

# The date line of a catalogue written today is today's on both sides.
failed=0
cd "$work/linux"
while IFS= read -r -d '' f; do
    other="$work/windows/$f"
    if ! cmp -s "$f" "$other"; then
        echo "differs: $f" >&2
        diff <(xxd "$f") <(xxd "$other") | head -n 10 >&2 || true
        failed=1
    fi
done < <(find . -type f -print0 | sort -z)
n=$(find . -type f | wc -l)
[ "$n" -eq "$(cd "$work/windows" && find . -type f | wc -l)" ] || {
    echo "the two runs left different files" >&2
    failed=1
}
[ "$failed" -eq 0 ] && echo "The same bytes from both builds: $n files."
exit "$failed"
