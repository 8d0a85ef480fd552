"""Reads a workbook with openpyxl and prints what a spreadsheet user sees of
its first sheet as JSON: each cell's value, type, boldness, wrapping and
number format, the frozen pane and the column widths."""
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = []
for row in sheet.iter_rows():
    rows.append([{
        "value": cell.value,
        "type": cell.data_type,
        "bold": bool(cell.font.b),
        "wrap": bool(cell.alignment.wrap_text),
        "format": cell.number_format,
    } for cell in row])
widths = {key: dim.width for key, dim in sheet.column_dimensions.items()}
print(json.dumps({"sheet": sheet.title, "freeze": sheet.freeze_panes, "rows": rows,
                  "widths": widths}, ensure_ascii=False, default=str))
