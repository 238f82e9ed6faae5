# Writes the workbooks the sheet reader's tests read into the folder given as the argument:
# ordinary ones with openpyxl, and packages with parts openpyxl never writes (shared and rich-text
# strings, cached formula results, a document type declaration, a zip bomb) with zipfile.
import datetime
import sys
import zipfile

import openpyxl
from openpyxl.styles import PatternFill
from openpyxl.utils.datetime import CALENDAR_MAC_1904

out = sys.argv[1]


def points(wb):
    ws = wb.active
    ws.title = "Points"
    ws.append(["Point ID", "X", "Y", "Z", "When", "Flag"])
    ws.append(["P1", 1234.567, -5.5, 0, datetime.datetime(2023, 3, 15), True])
    ws.append(["P2", 1e-7, 2, 3, datetime.datetime(2023, 3, 15, 12, 30), False])
    ws.append([17, 1, 2, 3.25, "text", None])
    ws["B5"] = "=B2*2"  # openpyxl saves no result for it
    ws["A6"] = "Ünïcødé ‰ €"
    ws["H9"].fill = PatternFill("solid", fgColor="FFFF00")  # holds a format and nothing else
    return ws


wb = openpyxl.Workbook()
points(wb)
wb.create_chartsheet("Chart")  # holds no cells: not counted as a worksheet
second = wb.create_sheet("Second")
second["B2"] = 42
wb.save(f"{out}/points.xlsx")

wb = openpyxl.Workbook()
wb.epoch = CALENDAR_MAC_1904
points(wb)
wb.save(f"{out}/date1904.xlsx")

wb = openpyxl.Workbook()
wb.save(f"{out}/empty.xlsx")

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
</Types>"""
ROOT_RELS = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""
WORKBOOK = """<?xml version="1.0" encoding="UTF-8"?>
<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<x:sheets><x:sheet name="Data" sheetId="1" r:id="rId1"/></x:sheets>
</x:workbook>"""
WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/data%20sheet.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/externalLink" Target="http://example.invalid/other.xlsx" TargetMode="External"/>
</Relationships>"""
SHARED = """<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="4" uniqueCount="4">
<si><t>plain</t></si>
<si><r><rPr><b/></rPr><t>rich </t></r><r><t xml:space="preserve">text </t></r><rPh sb="0" eb="1"><t>PHONETIC</t></rPh></si>
<si><t xml:space="preserve"> </t></si>
<si><t>line_x000D_break &amp; _x005F_x0041_</t></si>
</sst>"""
STYLES = """<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="3">
<numFmt numFmtId="164" formatCode="yyyy\\-mm\\-dd"/>
<numFmt numFmtId="165" formatCode="0.00&quot; m&quot;"/>
<numFmt numFmtId="166" formatCode="[Red]#,##0.00"/>
</numFmts>
<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/><xf numFmtId="14"/></cellXfs>
</styleSheet>"""
# Row 1: shared strings; row 2: typed values; row 3: cells without references, a cached formula
# result, formulas without one; row 5: a formatted empty cell at its far end.
SHEET = """<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c></row>
<row r="2"><c r="A2" s="1"><v>45000.25</v></c><c r="B2" s="2"><v>12.5</v></c><c r="C2" s="3"><v>-3</v></c><c r="D2" s="4"><v>0</v></c><c r="E2" t="d"><v>2023-03-15T06:00:00</v></c><c r="F2" t="e"><v>#N/A</v></c><c r="G2" t="b"><v>0</v></c></row>
<row><c><v>1</v></c><c><f>A3+1</f><v>2</v></c><c t="str"><f>"a"&amp;"b"</f><v>ab</v></c><c r="F3"><f>A3/0</f></c><c t="inlineStr"><is><r><t>in</t></r><r><t>line</t></r></is></c></row>
<row r="5"><c r="J5" s="1"/></row>
</sheetData>
</worksheet>"""


def package(name, parts):
    with zipfile.ZipFile(f"{out}/{name}", "w", zipfile.ZIP_DEFLATED) as z:
        for part, text in parts.items():
            z.writestr(part, text)


BASE = {
    "[Content_Types].xml": CONTENT_TYPES,
    "_rels/.rels": ROOT_RELS,
    "xl/workbook.xml": WORKBOOK,
    "xl/_rels/workbook.xml.rels": WORKBOOK_RELS,
    "xl/sharedStrings.xml": SHARED,
    "xl/styles.xml": STYLES,
    "xl/worksheets/data sheet.xml": SHEET,
}
package("parts.xlsx", BASE)

# Entities declared in a document type declaration are never expanded: the part is refused.
LAUGHS = """<?xml version="1.0"?>
<!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&b;</t></is></c></row></sheetData></worksheet>"""
package("doctype.xlsx", {**BASE, "xl/worksheets/data sheet.xml": LAUGHS})

# A sheet that unpacks to 4 MB of blanks from a few kilobytes.
package("bomb.xlsx", {**BASE, "xl/worksheets/data sheet.xml": SHEET.replace("<sheetData>", "<sheetData>" + " " * (4 << 20))})

# Far more cells in its used range than a sheet import reads: one stray cell in the far corner.
package("far_corner.xlsx", {**BASE, "xl/worksheets/data sheet.xml": SHEET.replace('<row r="5">', '<row r="1048576"><c r="XFD1048576" s="1"/></row><row r="5">')})

# Sheets in other encodings than UTF-8 are converted to it as they are read.
LATIN = """<?xml version="1.0" encoding="ISO-8859-1"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="inlineStr"><is><t>Stra\u00dfe</t></is></c><c r="B1"><v>1.5</v></c></row>
<row r="2"><c r="C2" s="1"/></row></sheetData></worksheet>"""
package("latin1.xlsx", {**BASE, "xl/worksheets/data sheet.xml": LATIN.encode("iso-8859-1")})
package("utf16.xlsx", {**BASE, "xl/worksheets/data sheet.xml": LATIN.replace("ISO-8859-1", "UTF-16").encode("utf-16")})

# One stray formatted cell makes a used range of 5,200,000 cells, within the cell limit but more
# than a file of a few kilobytes may make the reader hold.
package("stray_cell.xlsx", {**BASE, "xl/worksheets/data sheet.xml": SHEET.replace("</sheetData>", '<row r="200000"><c r="Z200000" s="1"/></row></sheetData>')})
# A cell of 2 MB of text, one element the reader parses in one piece.
package("long_cell.xlsx", {**BASE, "xl/worksheets/data sheet.xml": SHEET.replace('<row r="5">', '<row r="4"><c r="A4" t="inlineStr"><is><t>' + "x" * (2 << 20) + '</t></is></c></row><row r="5">')})
# 50,000 shared strings: a few hundred kilobytes of file, a few megabytes of texts.
package("many_strings.xlsx", {**BASE, "xl/sharedStrings.xml": SHARED.replace("</sst>", "".join(f"<si><t>s{i:06}</t></si>" for i in range(50000)) + "</sst>")})

package("repeated.xlsx", {**BASE, "xl/worksheets/data sheet.xml": SHEET.replace('<row r="5">', '<row r="4">' + '<c r="A4"><v>1</v></c>' * 60 + '</row><row r="5">')})
# XML never holds a NUL; a parser that took it for the end would drop the rows after it.
package("nul.xlsx", {**BASE, "xl/worksheets/data sheet.xml": SHEET.replace('</row>\n<row r="2">', '</row>\0\n<row r="2">')})
package("bad_number.xlsx", {**BASE, "xl/worksheets/data sheet.xml": SHEET.replace("<v>12.5</v>", "<v>12,5</v>")})
package("bad_reference.xlsx", {**BASE, "xl/worksheets/data sheet.xml": SHEET.replace('r="J5"', 'r="XFE5"')})
package("bad_shared_index.xlsx", {**BASE, "xl/worksheets/data sheet.xml": SHEET.replace("<v>3</v>", "<v>4</v>")})
package("broken_xml.xlsx", {**BASE, "xl/worksheets/data sheet.xml": SHEET.replace("</sheetData>", "")})
package("missing_sheet_part.xlsx", {k: v for k, v in BASE.items() if k != "xl/worksheets/data sheet.xml"})
package("binary.xlsb", {**BASE, "_rels/.rels": ROOT_RELS.replace("xl/workbook.xml", "xl/workbook.bin"), "xl/workbook.bin": "\x83\x01\x00"})
package("not_a_workbook.xlsx", {"content.xml": "<office:document-content/>", "mimetype": "application/vnd.oasis.opendocument.spreadsheet"})


def compound_file(stream_name, data):
    """A minimal compound document (the container of .xls files and of encrypted workbooks)
    holding one stream of at least 4096 bytes."""
    import struct
    data = data.ljust(4096, b"\0")
    sectors = (len(data) + 511) // 512
    end, free = 0xFFFFFFFE, 0xFFFFFFFF
    header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + bytes(16)
    header += struct.pack("<HHHHH6sIIIIIIIII", 0x3E, 3, 0xFFFE, 9, 6, bytes(6), 0, 1, 1, 0, 4096, end, 0, end, 0)
    header += struct.pack("<I", 0) + struct.pack("<I", free) * 108
    fat = [0xFFFFFFFD, end] + [3 + k for k in range(sectors - 1)] + [end]
    fat += [free] * (128 - len(fat))

    def entry(name, kind, child, start, size):
        encoded = name.encode("utf-16-le") + b"\0\0" if name else b""
        return (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1) +
                struct.pack("<III", free, free, child) + bytes(16 + 4 + 16) + struct.pack("<IQ", start, size))

    directory = (entry("Root Entry", 5, 1, end, 0) + entry(stream_name, 2, free, 2, len(data)) +
                 entry("", 0, free, 0, 0) * 2)
    with open(f"{out}/{'encrypted.xlsx' if stream_name == 'EncryptedPackage' else 'no_workbook.xls'}", "wb") as f:
        f.write(header + struct.pack("<128I", *fat) + directory + data)


compound_file("EncryptedPackage", b"\x10\x00\x00\x00\x00\x00\x00\x00" + b"\xAB" * 600)
compound_file("WordDocument", b"\xEC\xA5" + b"\x00" * 600)
