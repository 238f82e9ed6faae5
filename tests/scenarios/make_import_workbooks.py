# Writes the workbooks the worksheet import tests read into the folder given as the argument:
# ordinary sheets of points, measurements and vertices with openpyxl, a file that is no workbook,
# and a package whose sheet unpacks to more than a sheet may (a zip bomb).
import datetime
import sys
import zipfile

import openpyxl

out = sys.argv[1]

# Points: sheet 1 of 25 points with two value columns, sheet 2 too few columns, sheet 3 text
# where a number belongs, sheet 4 a row without point ID after three points, sheet 5 a
# measured value left empty.
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Points"
ws.append(["Point ID", "X", "Y", "Z", "SU", "VX"])
for k in range(1, 26):
    ws.append([f"P{k:02d}", 1000 + k, 2000.004 + k, 300.5, -0.001 * k, 0.0005 * k])
ws["B2"] = 1234.567
ws["A3"] = 17
ws["A4"] = "A point whose name is longer than twenty characters"
short = wb.create_sheet("Short")
short.append(["Point ID", "X", "Y"])
short.append(["Q1", 1, 2])
text = wb.create_sheet("Text")
text.append(["Point ID", "X", "Y", "Z"])
for k in range(1, 6):
    text.append([f"T{k}", k, "abc" if k == 3 else k, 0])
blank = wb.create_sheet("Blank")
blank.append(["Point ID", "X", "Y", "Z"])
for k in range(1, 4):
    blank.append([f"B{k}", k, k, k])
blank.append([None, 9, 9, 9])
blank.append(["B9", 9, 9, 9])
empty_value = wb.create_sheet("EmptyValue")
empty_value.append(["Point ID", "X", "Y", "Z", "SU"])
empty_value.append(["E1", 1, 1, 1, -0.5])
empty_value.append(["E2", 2, 2, 2, None])
empty_value["F1"] = "note"
wb.save(f"{out}/points.xlsx")

# Measurements: dates, one date cell left empty inside the used range; sheet 2 a text that is
# no date.
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Measured"
ws.append(["Date", "Distance", "SU", "VX", "VY", "EM", "EG"])
ws.append([datetime.datetime(2023, 3, 15, 8, 30), -120.254, -0.012, 0.001, 0.002, 0.3, 0.4])
ws.append([None, -60, -0.25, 0.011, 0.012, 1.3, 1.4])
ws.append([datetime.datetime(2023, 4, 1), 15.5, -0.75, 0.021, 0.022, 2.3, 2.4])
bad = wb.create_sheet("BadDate")
bad.append(["Date", "Distance", "SU"])
bad.append([datetime.datetime(2023, 3, 15), 1, 2])
bad.append(["soon", 1, 2])
wb.save(f"{out}/measurements.xlsx")

# Vertices of a parcel: X with more than two decimals in the first column.
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Vertices"
ws.append(["X", "Y", "Z"])
for x, y in [(1234.5678, 100.346), (1334.5678, 100.346), (1334.5678, 200.346), (1234.5678, 200.346),
             (1234.5678, 100.346)]:
    ws.append([x, y, -350.126])
wb.save(f"{out}/vertices.xlsx")

with open(f"{out}/not_a_workbook.xlsx", "w") as f:
    f.write("Point ID;X;Y;Z\nP1;1;2;3\n")

# A sheet part of a few hundred kilobytes that unpacks to 160 MB of blanks.
with zipfile.ZipFile(f"{out}/points.xlsx") as source, \
        zipfile.ZipFile(f"{out}/bomb.xlsx", "w", zipfile.ZIP_DEFLATED) as bomb:
    for item in source.infolist():
        data = source.read(item.filename)
        if item.filename == "xl/worksheets/sheet1.xml":
            with bomb.open(item.filename, "w") as part:
                head, tail = data.split(b"<sheetData>", 1)
                part.write(head + b"<sheetData>")
                chunk = b" " * (1 << 20)
                for _ in range(160):
                    part.write(chunk)
                part.write(tail)
        else:
            bomb.writestr(item, data)
