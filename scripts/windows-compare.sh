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

# Every character GB18030 codes in two bytes, and in four those of the BMP
# and every 97th beyond it, 400 to a title: what both builds make of the
# code page, both ways.
python3 - "$work/全部编码.csv" <<'EOF'
import sys, unicodedata
chars = []
for lead in range(0x81, 0xFF):
    for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFF)):
        try:
            chars.append(bytes([lead, trail]).decode("gb18030"))
        except UnicodeDecodeError:
            pass
for code in list(range(0xA0, 0x10000)) + list(range(0x10000, 0x110000, 97)):
    c = chr(code)
    if unicodedata.category(c) not in ("Cc", "Cs", "Zl", "Zp") and code != 0xFEFF \
            and len(c.encode("gb18030")) == 4:
        chars.append(c)
chars = [c for c in chars if c not in '",\r\n']
with open(sys.argv[1], "wb") as f:
    f.write("片名\r\n".encode("gb18030"))
    for at in range(0, len(chars), 400):
        f.write(("".join(chars[at:at + 400]) + "\r\n").encode("gb18030"))
EOF

# One run: the catalogue of two GBK records, the commands in order, each
# one's output and status in a file of its own; then the code page's
# characters imported, checked and exported, and catalogues in UTF-8.
run() { # side, program...
    local side=$1
    shift
    local dir="$work/$side/我的 动画"
    mkdir -p "$dir" "$dir/编码" "$dir/记事本" "$dir/像 UTF-8"
    cp "$data/anime_two_records.ini" "$dir/Anime.ini"
    cp "$data/csv_excel_gbk_all_quoted.csv" "$dir/列表.csv"
    cp "$work/全部编码.csv" "$data/csv_excel_unicode_text.txt" "$data/csv_gb18030_bom.csv" "$dir/"
    printf '0\r\n' >"$dir/编码/Anime.ini"
    cp "$data/anime_two_records_utf8_bom.ini" "$dir/记事本/Anime.ini"
    cp "$data/anime_gbk_looks_like_utf8.ini" "$dir/像 UTF-8/Anime.ini"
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
        step codes-import "$@" import 全部编码.csv 编码/Anime.ini
        step codes-import-utf16 "$@" import csv_excel_unicode_text.txt 编码/Anime.ini
        step codes-import-gb-bom "$@" import csv_gb18030_bom.csv 编码/Anime.ini
        step codes-check "$@" check 编码/Anime.ini
        step codes-export "$@" export --format csv 编码/Anime.ini
        step codes-export-gb "$@" export --format csv --encoding gb18030 编码/Anime.ini
        step codes-export-json "$@" export --format json 编码/Anime.ini
        step notepad-check "$@" check 记事本/Anime.ini
        step notepad-export "$@" export --format json 记事本/Anime.ini
        step looks-utf8-check "$@" check "像 UTF-8/Anime.ini"
        step looks-utf8-export "$@" export --format json "像 UTF-8/Anime.ini"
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
