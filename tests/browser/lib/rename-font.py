# Copies a font file under another family name, so tests can install fonts of any name.
import re
import sys
from fontTools.ttLib import TTFont

src, dst, family = sys.argv[1:4]
font = TTFont(src)
postscript = re.sub(r'[^A-Za-z0-9-]', '', family)[:60] or 'TestFont'
for rec in font['name'].names:
    if rec.nameID in (1, 4, 16):
        rec.string = family
    elif rec.nameID == 6:
        rec.string = postscript
font.save(dst)
