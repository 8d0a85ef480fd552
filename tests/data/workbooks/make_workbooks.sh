#!/usr/bin/env bash
# Remakes the workbook fixtures beside this script: some as LibreOffice writes
# them (converted from a CSV, or re-saved from openpyxl's file), some as
# openpyxl writes them, and a few put together part by part to show one
# feature or one refusal. Needs soffice (libreoffice-calc-nogui) and
# python3-openpyxl. The files are committed; run this only to change them.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# LibreOffice from a CSV: column 4 (碟号) read as text, column 5 as a
# year-month-day date.
printf '%s\r\n' \
    '名称,介质,碟数,碟号,购入,简介' \
    '千与千寻,DVD-9,17,0017,2003-12-24,"第一行' \
    '第二行"' \
    '攻壳机动队,DVD-5,3.5,A-01,2004-01-05,' \
    ',,,,,' \
    '龙猫,,1234567890123,,,"他说""好"""' \
    '0.1,,-2,,,' >lo_source.csv
soffice --headless --infilter='CSV:44,34,76,1,1/1/2/1/3/1/4/2/5/5/6/1' \
    --convert-to xlsx:'Calc MS Excel 2007 XML' lo_source.csv >/dev/null
soffice --headless --infilter='CSV:44,34,76,1,1/1/2/1/3/1/4/2/5/5/6/1' \
    --convert-to ods lo_source.csv >/dev/null
cp lo_source.xlsx "$here/libreoffice_from_csv.xlsx"
cp lo_source.ods "$here/libreoffice_from_csv.ods"

/usr/bin/python3 "$here/make_workbooks.py" "$work" "$here"

# The merged sheet as LibreOffice writes it back, formulas computed.
soffice --headless --convert-to xlsx:'Calc MS Excel 2007 XML' --outdir lo openpyxl_merged.xlsx >/dev/null
soffice --headless --convert-to ods --outdir lo openpyxl_merged.xlsx >/dev/null
soffice --headless --convert-to ods --outdir lo openpyxl_empty.xlsx >/dev/null
cp lo/openpyxl_merged.xlsx "$here/libreoffice_merged.xlsx"
cp lo/openpyxl_merged.ods "$here/libreoffice_merged.ods"
cp lo/openpyxl_empty.ods "$here/libreoffice_empty.ods"
