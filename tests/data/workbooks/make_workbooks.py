"""The workbooks openpyxl writes and those put together part by part.

Usage: make_workbooks.py WORK_DIR FIXTURE_DIR (run by make_workbooks.sh)."""
import datetime
import sys
import zipfile

import openpyxl
from openpyxl.styles import Font

work, here = sys.argv[1], sys.argv[2]

# openpyxl: a two-line header whose upper cells are merged, texts that look
# like numbers, a date, a formula it cannot compute (no value kept).
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "片目"
sheet["A1"] = "作品"
sheet.merge_cells("A1:B1")
sheet["C1"] = "存放"
sheet.merge_cells("C1:D1")
sheet["E1"] = "备注"
sheet.merge_cells("E1:E2")
for column, text in zip("ABCDFGHI", ["名称", "介质", "位置", "碟号", "购入", "碟数", "合计", "已看"]):
    sheet[column + "2"] = text
for cell in sheet[1] + sheet[2]:
    cell.font = Font(bold=True)
sheet.append(["千与千寻", "DVD-9", "A-1", "0017", "港版", datetime.date(2003, 12, 24), 17, "=G3+G4", True])
sheet.append(["攻壳机动队", "DVD-5", "B", "A-01", "借给小王\n缺第3碟",
              datetime.datetime(2004, 1, 5, 10, 30), 3.5, None, False])
sheet["F3"].number_format = "yyyy/m/d"
sheet["F4"].number_format = "yyyy-mm-dd hh:mm"
book.save(f"{work}/openpyxl_merged.xlsx")
book.save(f"{here}/openpyxl_merged.xlsx")
empty = openpyxl.Workbook()
empty.save(f"{work}/openpyxl_empty.xlsx")
empty.save(f"{here}/openpyxl_empty.xlsx")


def package(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text)


CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
</Types>"""
ROOT_RELS = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
MAIN = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'


def workbook(names):
    sheets = "".join(f'<sheet name="{n}" sheetId="{i + 1}" r:id="{rid}"/>' for i, (n, rid) in enumerate(names))
    return (f'<?xml version="1.0" encoding="UTF-8"?><workbook {MAIN} xmlns:r="{REL[:-1]}">'
            f"<sheets>{sheets}</sheets></workbook>")


def worksheet(body, tail=""):
    return f'<?xml version="1.0" encoding="UTF-8"?><worksheet {MAIN}><sheetData>{body}</sheetData>{tail}</worksheet>'


# Part by part: the first tab is the second sheet part, strings shared with
# runs and phonetic guides, inline strings, each cell type, the number
# formats that make dates, cells without references, a merged range hiding a
# value, and a styled but empty cell in the sheet's last row.
shared = f"""<?xml version="1.0" encoding="UTF-8"?><sst {MAIN} count="4" uniqueCount="4">
<si><t>名称</t></si>
<si><r><t>攻壳</t></r><r><rPr><b/></rPr><t>机动队</t></r><rPh sb="0" eb="2"><t>こうかく</t></rPh></si>
<si><t>第一行_x000D_&#10;第二行</t></si>
<si><t xml:space="preserve"> 空格 </t></si>
</sst>"""
styles = f"""<?xml version="1.0" encoding="UTF-8"?><styleSheet {MAIN}>
<numFmts count="3"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/>
<numFmt numFmtId="165" formatCode="0.00%"/><numFmt numFmtId="166" formatCode="[$-804]h:mm:ss;@"/></numFmts>
<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>
<cellXfs count="7"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="22"/>
<xf numFmtId="165"/><xf numFmtId="49"/><xf numFmtId="166"/></cellXfs></styleSheet>"""
first = worksheet(
    '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>介质</t></is></c>'
    '<c r="D1" t="inlineStr"><is><t>日期</t></is></c></row>'
    '<row><c t="s"><v>1</v></c>'
    '<c t="inlineStr"><is><r><t>DVD</t></r><r><rPr><i/></rPr><t>-9</t></r></is></c>'
    '<c><v>17</v></c><c t="str"><f>TEXT(17,"0000")</f><v>0017</v></c>'
    '<c s="1"><v>37979</v></c><c s="2"><v>37979</v></c><c s="3"><v>37979.4375</v></c>'
    '<c s="4"><v>0.5</v></c><c t="b"><v>1</v></c><c t="e"><v>#DIV/0!</v></c>'
    '<c t="d"><v>2004-01-05T00:00:00</v></c><c s="6"><v>0.4375</v></c></row>'
    '<row r="4"><c r="A4" t="s"><v>2</v></c><c r="C4"><v>1.0000000000000002</v></c>'
    '<c r="D4"><v>0.30000000000000004</v></c><c r="E4"><v>1E+16</v></c><c r="F4"><v>-0</v></c>'
    '<c r="G4" s="5"><v>17</v></c><c r="H4" t="s"><v>3</v></c><c r="I4"><f>A1</f></c></row>'
    '<row r="6"><c r="A6" t="inlineStr"><is><t>合并</t></is></c>'
    '<c r="B6" t="inlineStr"><is><t>藏起来的</t></is></c></row>'
    '<row r="1048576"><c r="XFD1048576" s="1"/></row>',
    '<mergeCells count="1"><mergeCell ref="A6:C6"/></mergeCells>')
package(f"{here}/handmade_cells.xlsx", {
    "[Content_Types].xml": CONTENT_TYPES,
    "_rels/.rels": ROOT_RELS,
    "xl/workbook.xml": workbook([("手工", "rId2"), ("第二张", "rId1")]),
    "xl/_rels/workbook.xml.rels": f"""<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="{REL}worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="{REL}worksheet" Target="worksheets/sheet2.xml"/>
<Relationship Id="rId3" Type="{REL}sharedStrings" Target="sharedStrings.xml"/>
<Relationship Id="rId4" Type="{REL}styles" Target="/xl/styles.xml"/>
</Relationships>""",
    "xl/sharedStrings.xml": shared,
    "xl/styles.xml": styles,
    "xl/worksheets/sheet2.xml": first,
    "xl/worksheets/sheet1.xml": worksheet('<row r="1"><c r="A1"><v>2</v></c></row>'),
})


def simple_xlsx(path, sheet_body, write=None):
    parts = {
        "[Content_Types].xml": CONTENT_TYPES,
        "_rels/.rels": ROOT_RELS,
        "xl/workbook.xml": workbook([("Sheet1", "rId1")]),
        "xl/_rels/workbook.xml.rels": f"""<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="{REL}worksheet" Target="worksheets/sheet1.xml"/></Relationships>""",
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, text in parts.items():
            z.writestr(name, text)
        if write:
            with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as out:
                write(out)
        else:
            z.writestr("xl/worksheets/sheet1.xml", worksheet(sheet_body))


# One value in the sheet's last row.
simple_xlsx(f"{here}/handmade_far_cell.xlsx",
            '<row r="1"><c r="A1" t="inlineStr"><is><t>名称</t></is></c></row>'
            '<row r="1048576"><c r="A1048576"><v>1</v></c></row>')


# A sheet part that unpacks to more than 200 MB of blanks.
def blanks(out):
    out.write(f'<?xml version="1.0" encoding="UTF-8"?><worksheet {MAIN}><sheetData>'.encode())
    chunk = b" " * (1 << 20)
    for _ in range(201):
        out.write(chunk)
    out.write(b"</sheetData></worksheet>")


simple_xlsx(f"{here}/handmade_bomb.xlsx", None, blanks)

ODS_NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
          'xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"')
MANIFEST = """<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml">%s</manifest:file-entry>
</manifest:manifest>"""


def ods(path, tables, encrypted=False):
    content = (f'<?xml version="1.0" encoding="UTF-8"?><office:document-content {ODS_NS} office:version="1.2">'
               f"<office:body><office:spreadsheet>{tables}</office:spreadsheet></office:body></office:document-content>")
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet", zipfile.ZIP_STORED)
        extra = ('<manifest:encryption-data manifest:checksum-type="SHA1/1K" manifest:checksum="AAAA">'
                 '<manifest:algorithm manifest:algorithm-name="Blowfish CFB" manifest:initialisation-vector="AAAA"/>'
                 '</manifest:encryption-data>') if encrypted else ""
        z.writestr("META-INF/manifest.xml", MANIFEST % extra, zipfile.ZIP_DEFLATED)
        z.writestr("content.xml", "\x00\x17garbage" if encrypted else content, zipfile.ZIP_DEFLATED)


# Repeats as LibreOffice writes them up to the sheet's end, a repeated value,
# paragraphs, spaces, a comment that is no part of the value, each value type.
ods(f"{here}/handmade_repeats.ods", """
<table:table table:name="重复">
<table:table-column table:number-columns-repeated="1024"/>
<table:table-header-rows><table:table-row>
<table:table-cell office:value-type="string"><text:p>名称</text:p></table:table-cell>
<table:table-cell table:number-columns-repeated="2"/>
<table:table-cell office:value-type="string" table:number-columns-repeated="2"><text:p>x</text:p></table:table-cell>
<table:table-cell table:number-columns-repeated="16379"/>
</table:table-row></table:table-header-rows>
<table:table-row table:number-rows-repeated="2">
<table:table-cell office:value-type="string"><office:annotation><text:p>批注</text:p></office:annotation><text:p>两<text:s text:c="2"/>行<text:span>重</text:span>复</text:p><text:p>第二段<text:line-break/>换行</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="17" calcext:value-type="float"><text:p>17.00</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="3.5"><text:p>3.5</text:p></table:table-cell>
<table:table-cell office:value-type="date" office:date-value="2003-12-24"><text:p>2003年12月24日</text:p></table:table-cell>
<table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>
<table:table-cell office:value-type="percentage" office:value="0.5"><text:p>50%</text:p></table:table-cell>
<table:table-cell table:number-columns-repeated="1018"/>
</table:table-row>
<table:table-row table:number-rows-repeated="3"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>
<table:table-row><table:table-cell table:number-columns-spanned="2" office:value-type="string"><text:p>合并</text:p></table:table-cell>
<table:covered-table-cell office:value-type="string"><text:p>藏起来的</text:p></table:covered-table-cell></table:table-row>
<table:table-row table:number-rows-repeated="1048568"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>
</table:table>
<table:table table:name="第二张"><table:table-row><table:table-cell office:value-type="string"><text:p>不该读到</text:p></table:table-cell></table:table-row></table:table>
""")
ods(f"{here}/handmade_repeated_value.ods", """
<table:table table:name="Sheet1"><table:table-row table:number-rows-repeated="1048576">
<table:table-cell office:value-type="string"><text:p>满</text:p></table:table-cell></table:table-row></table:table>""")
ods(f"{here}/handmade_encrypted.ods", "", encrypted=True)
with zipfile.ZipFile(f"{here}/handmade_not_a_sheet.zip", "w") as z:
    z.writestr("readme.txt", "not a workbook")
