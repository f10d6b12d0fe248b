#!/usr/bin/python3
# Reads an XLSX file with openpyxl, independently of the program that wrote
# it, and prints how a clerk finds the sheet, one fact a line:
#   congela COORD           the first cell below and right of the frozen panes
#   filtro RANGE            the autofilter
#   unite RANGE             each merged range
#   riga N\tv1\tv2...       each row's values as shown (empty cells as "")
#   stretta COORD\tTESTO\tSERVE\tC'E'
#                           a value wider than its column or merged range, in
#                           pixels at 100 % zoom: its text measured with the
#                           Liberation fonts (Arial's widths) and a cell's
#                           margins, against the column's width (7 pixels a
#                           character of the default font, 5 of padding);
#                           a wrapped cell needs its longest word only.
import datetime
import re
import sys

import openpyxl
from openpyxl.utils import get_column_letter
from PIL import ImageFont

FONT = "/usr/share/fonts/truetype/liberation/LiberationSans-%s.ttf"
font_cache = {}


def larghezza_testo(testo, punti, grassetto, corsivo):
    stile = {(False, False): "Regular", (True, False): "Bold", (False, True): "Italic", (True, True): "BoldItalic"}
    chiave = (punti, grassetto, corsivo)
    if chiave not in font_cache:
        font_cache[chiave] = ImageFont.truetype(FONT % stile[(grassetto, corsivo)], round(punti * 96 / 72))
    return font_cache[chiave].getlength(testo)


def mostrato(v):
    if v is None:
        return ""
    if isinstance(v, (datetime.datetime, datetime.date)):
        return v.strftime("%d/%m/%Y")
    if isinstance(v, float) and v == int(v):
        return str(int(v))
    return str(v)


libro = openpyxl.load_workbook(sys.argv[1])
foglio = libro.worksheets[0]
print("fogli", len(libro.worksheets))
print("congela", foglio.freeze_panes)
print("filtro", foglio.auto_filter.ref)
unite = {}
for r in foglio.merged_cells.ranges:
    print("unite", r.coord)
    unite[(r.min_row, r.min_col)] = r


def pixel_colonna(c):
    d = foglio.column_dimensions[get_column_letter(c)]
    larghezza = d.width if d.width else 8.43
    return round(larghezza * 7)


for riga in foglio.iter_rows():
    print("riga %d\t%s" % (riga[0].row, "\t".join(mostrato(c.value) for c in riga)))
    for c in riga:
        testo = mostrato(c.value)
        if not testo:
            continue
        r = unite.get((c.row, c.column))
        ultima = r.max_col if r else c.column
        disponibile = sum(pixel_colonna(k) for k in range(c.column, ultima + 1))
        punti = c.font.sz or 11
        if c.alignment.wrap_text:
            parti = re.split(r"\s+", testo)
        else:
            parti = testo.split("\n")
        serve = max(larghezza_testo(p, punti, bool(c.font.b), bool(c.font.i)) for p in parti) + 6
        if serve > disponibile:
            print("stretta %s\t%s\t%d\t%d" % (c.coordinate, testo, serve, disponibile))
