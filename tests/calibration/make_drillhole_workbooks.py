# Writes the workbooks the drillhole import tests read into the folder given as the argument, one
# sheet per case: a good log, too few columns, a thickness that is no number, headers only, and
# extra columns.
import sys

import openpyxl

out = sys.argv[1]

wb = openpyxl.Workbook()
log = wb.active
log.title = "Log"
log.append(["Start Depth", "Thickness", "Description"])
log.append([0, 12.345, "Topsoil"])
log.append([12.345, 20, "Sandstone"])
log.append([32.346, 5.5, "Shale"])
# A blank first cell ends the log: nothing below it is read.
log.append([None, 1, "after the end"])
log.append([99, 1, "never read"])

two = wb.create_sheet("TwoColumns")
two.append(["Start Depth", "Thickness"])
two.append([0, 10])

bad = wb.create_sheet("BadNumber")
bad.append(["Start Depth", "Thickness", "Description"])
bad.append([0, 10, "Clay"])
bad.append([10, "ten", "Sand"])
bad.append([20, 10, "Coal"])

headers = wb.create_sheet("HeadersOnly")
headers.append(["Start Depth", "Thickness", "Description"])

extra = wb.create_sheet("Extra")
extra.append([None, None, None, "title row with a blank first cell"])
extra.append(["Start Depth", "Thickness", "Description", "Remark"])
extra.append([0, 4, "Limestone", "hard"])
extra.append([4, 6, "Mudstone", "soft"])
wb.save(f"{out}/drillhole.xlsx")
