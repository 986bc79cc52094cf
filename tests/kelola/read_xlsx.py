#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints an .xlsx workbook as JSON for the report's tests, read with the standard library
# alone: {sheet name: [[[value, number format], ...], ...]}, a row per row of the sheet;
# numbers as numbers (a duration is a fraction of a day), text as text, an empty cell null.
import json
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"
BUILTIN = {0: "General", 9: "0%", 10: "0.00%", 46: "[h]:mm:ss", 47: "mm:ss.0"}


def column(ref):
    n = 0
    for ch in re.match(r"[A-Z]+", ref).group(0):
        n = n * 26 + ord(ch) - 64
    return n - 1


book = zipfile.ZipFile(sys.argv[1])
strings = []
if "xl/sharedStrings.xml" in book.namelist():
    for si in ET.fromstring(book.read("xl/sharedStrings.xml")).findall("m:si", NS):
        strings.append("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))
styles = ET.fromstring(book.read("xl/styles.xml"))
formats = dict(BUILTIN)
for f in styles.findall("m:numFmts/m:numFmt", NS):
    formats[int(f.get("numFmtId"))] = f.get("formatCode")
xfs = [formats.get(int(x.get("numFmtId", "0")), "General")
       for x in styles.findall("m:cellXfs/m:xf", NS)]
rels = {r.get("Id"): r.get("Target")
        for r in ET.fromstring(book.read("xl/_rels/workbook.xml.rels"))}
out = {}
for sheet in ET.fromstring(book.read("xl/workbook.xml")).findall("m:sheets/m:sheet", NS):
    data = ET.fromstring(book.read("xl/" + rels[sheet.get(REL)]))
    rows = []
    for row in data.findall("m:sheetData/m:row", NS):
        cells = []
        for c in row.findall("m:c", NS):
            while len(cells) < column(c.get("r")):
                cells.append([None, "General"])
            v = c.find("m:v", NS)
            fmt = xfs[int(c.get("s", "0"))]
            if v is None:
                cells.append([None, fmt])
            elif c.get("t") == "s":
                cells.append([strings[int(v.text)], fmt])
            else:
                cells.append([float(v.text), fmt])
        rows.append(cells)
    out[sheet.get("name")] = rows
json.dump(out, sys.stdout)
