"""Writes the Word documents the document tests convert, with python-docx (whose template
was saved by Word) and a flat OpenDocument text that LibreOffice saves as .docx.

Usage: make_fixtures.py CLI OUTDIR. CLI (quillmark-cli) gives the Akruti 99 bytes of the
Unicode texts, so the fixtures hold what a legacy font's users typed."""
import subprocess
import sys

import docx
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from docx.shared import Pt, RGBColor

cli, out = sys.argv[1], sys.argv[2]
AKRUTI = "AkrutiOriSarala-99"


def akruti(text):
    return subprocess.run([cli, "convert", "--from", "unicode", "--to", "akruti99"], input=text.encode(),
                          capture_output=True, check=True).stdout.decode()


SENTENCE = "ମୁଁ ଆଜି କଣ ଖାଇବି? ଓଡ଼ିଆ ଭାଷା ଓ ସାହିତ୍ୟ"
A = akruti(SENTENCE)
KE = akruti("କେ")          # pre-base e-sign first: F9 4B
WORDS = akruti("ଓଡ଼ିଆ ଭାଷା ଓ ସାହିତ୍ୟ")
TABLE = akruti("ଓଡ଼ିଶା ସରକାର")
HEADER = akruti("ଶିରୋନାମା")
FOOTER = akruti("ପୃଷ୍ଠା")

# --- python-docx: a style that sets the font, runs split mid-syllable, a table, a header and a footer.
d = docx.Document()
style = d.styles.add_style("AkrutiBody", 1)
style.font.name = AKRUTI
p = d.add_paragraph(style="AkrutiBody")
p.add_run(A[:1])                      # cut inside the first syllable
r = p.add_run(A[1:6]); r.bold = True  # and again inside a later one
r = p.add_run(A[6:]); r.font.color.rgb = RGBColor(0xC0, 0x00, 0x00)
# Formatting that changes at word boundaries stays where it was.
p = d.add_paragraph(style="AkrutiBody")
parts = WORDS.split(" ")
p.add_run(parts[0] + " ")
r = p.add_run(parts[1]); r.bold = True
r = p.add_run(" " + parts[2] + " "); r.font.color.rgb = RGBColor(0x00, 0x60, 0xC0)
r = p.add_run(parts[3]); r.font.size = Pt(16)
# A pre-base sign split from its consonant, a symbol character and private-use text.
p = d.add_paragraph()
r = p.add_run(KE[0]); r.font.name = AKRUTI
r = p.add_run(KE[1:] + " "); r.font.name = AKRUTI
r = p.add_run(); r.font.name = AKRUTI
sym = OxmlElement("w:sym"); sym.set(qn("w:font"), AKRUTI); sym.set(qn("w:char"), "F04B")
r._r.append(sym)
r = p.add_run(" " + "".join(chr(0xF000 + ord(c)) for c in akruti("ଖ"))); r.font.name = AKRUTI
d.add_paragraph("Latin text in the default font stays as it is.")
t = d.add_table(rows=1, cols=2)
r = t.cell(0, 0).paragraphs[0].add_run(TABLE); r.font.name = AKRUTI
t.cell(0, 1).paragraphs[0].add_run("Table text")
r = d.sections[0].header.paragraphs[0].add_run(HEADER); r.font.name = AKRUTI
r = d.sections[0].footer.paragraphs[0].add_run(FOOTER); r.font.name = AKRUTI
d.save(f"{out}/pydocx_akruti.docx")

def bold_odia(r):
    """Bold as Word sets it on Odia text: w:b and, for the complex script, w:bCs."""
    r.bold = True
    r._r.get_or_add_rPr().find(qn("w:b")).addnext(OxmlElement("w:bCs"))


# --- python-docx: Unicode Odia in Nirmala UI, split mid-syllable, for the round trip.
d = docx.Document()
p = d.add_paragraph()
for i, piece in enumerate(["ମୁ", "ଁ ଆ", "ଜି କଣ ", "ଖାଇବି? ", "କ", "େ ଓଡ଼ିଆ"]):
    r = p.add_run(piece); r.font.name = "Nirmala UI"
    if i % 2 == 1:
        bold_odia(r)
p = d.add_paragraph()
r = p.add_run("ଭାଷା "); r.font.name = "Nirmala UI"
r = p.add_run("and English"); r.italic = True
r = p.add_run(" ସାହିତ୍ୟ"); r.font.name = "Nirmala UI"; r.font.color.rgb = RGBColor(0x00, 0x80, 0x00)
d.save(f"{out}/pydocx_unicode.docx")

# --- LibreOffice: a paragraph style with the font, a footnote, a bold span inside a word.
esc = lambda s: s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
fodt = f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:font-face-decls>
  <style:font-face style:name="{AKRUTI}" svg:font-family="{AKRUTI}" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"/>
 </office:font-face-decls>
 <office:styles>
  <style:style style:name="Akruti" style:family="paragraph">
   <style:text-properties style:font-name="{AKRUTI}"/>
  </style:style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="B" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:p text:style-name="Akruti">{esc(A[:3])}<text:span text:style-name="B">{esc(A[3:8])}</text:span>{esc(A[8:])}<text:note text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p text:style-name="Akruti">{esc(TABLE)}</text:p></text:note-body></text:note></text:p>
  <text:p>Latin paragraph.</text:p>
 </office:text></office:body>
</office:document>
"""
with open(f"{out}/lo_akruti.fodt", "w", encoding="utf-8") as f:
    f.write(fodt)
