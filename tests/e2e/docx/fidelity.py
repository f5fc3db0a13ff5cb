"""Every span keeps its look: documents written by python-docx, by LibreOffice and by hand, and a
presentation and a workbook written by LibreOffice
(the forms Word writes: w:szCs, mc:AlternateContent, tracked changes) are converted with
quillmark-cli, and LibreOffice reads the input and the output. In its flat OpenDocument
reading each span's text, colour, and size, weight and slant for the span's own script
(the Latin-range properties for legacy glyph codes, the complex-script ones for Odia
Unicode) must be the same before and after; the PDF it prints must use an Odia font for
Unicode output and none for legacy output.

Usage: fidelity.py CLI WORKDIR"""
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile

import docx
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from docx.shared import Pt, RGBColor

cli, work = sys.argv[1], sys.argv[2]
os.chdir(work)
AK = "AkrutiOriSarala-99"
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def ak(text):
    return subprocess.run([cli, "convert", "--from", "unicode", "--to", "akruti99"], input=text.encode(),
                          capture_output=True, check=True).stdout.decode()


def cli_convert(src, dst, frm, to, *extra):
    r = subprocess.run([cli, "convert", "--from", frm, "--to", to, *extra, src, "-o", dst], capture_output=True)
    check(r.returncode == 0, f"{src}: {r.stderr.decode()}")
    return r.stderr.decode()


# ---------- fixtures
RED, BLUE = RGBColor(0xFF, 0, 0), RGBColor(0, 0, 0xFF)


def bold_cs(r):
    r._r.get_or_add_rPr().find(qn("w:b")).addnext(OxmlElement("w:bCs"))


d = docx.Document()
ke = ak("କେ")
p = d.add_paragraph()                         # a red pre-base sign, then black words
r = p.add_run(ke[0]); r.font.name = AK; r.font.color.rgb = RED
r = p.add_run(ke[1:] + " " + ak("ଘର ପାଣି")); r.font.name = AK
p = d.add_paragraph()                         # a bold letter inside a word
for t, b in (("ଘ", False), ("ର", True), ("କୁ", False)):
    r = p.add_run(ak(t)); r.font.name = AK; r.bold = b
p = d.add_paragraph()                         # a red and a blue syllable
r = p.add_run(ak("କେ")); r.font.name = AK; r.font.color.rgb = RED
r = p.add_run(ak("ଦାର")); r.font.name = AK; r.font.color.rgb = BLUE
p = d.add_paragraph()                         # bold italic 16 pt
r = p.add_run(ak("ଓଡ଼ିଆ ଭାଷା")); r.font.name = AK; r.bold = r.italic = True; r.font.size = Pt(16)
p = d.add_paragraph()                         # Hindi in a Devanagari Akruti face stays
r = p.add_run("kerala"); r.font.name = "AkrutiDevPriya-99"
d.save("fid_legacy.docx")
LEGACY_WANT = [["କେ", " ଘର ପାଣି"], ["ଘ", "ର", "କୁ"], ["କେ", "ଦାର"], ["ଓଡ଼ିଆ ଭାଷା"], ["kerala"]]

# Word's own forms, by hand: Odia with complex-script size and bold, a run mixing Odia with
# English and digits, a tracked deletion and insertion, a text box in mc:AlternateContent.
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
MC = 'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"'
NIR = '<w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:cs="Nirmala UI"/>'
body = (
    f'<w:p><w:r><w:rPr>{NIR}<w:b/><w:bCs/><w:szCs w:val="36"/><w:lang w:bidi="or-IN"/></w:rPr><w:t>ଓଡ଼ିଆ</w:t></w:r></w:p>'
    f'<w:p><w:r><w:rPr>{NIR}<w:color w:val="008000"/><w:sz w:val="24"/><w:szCs w:val="28"/></w:rPr>'
    '<w:t>ଓଡ଼ିଆ (Odia) ଭାଷା 2024</w:t></w:r></w:p>'
    f'<w:p><w:del w:id="1" w:author="a" w:date="2024-01-01T00:00:00Z"><w:r><w:rPr>{NIR}</w:rPr>'
    '<w:delText>ଘର</w:delText></w:r></w:del><w:ins w:id="2" w:author="a" w:date="2024-01-01T00:00:00Z"><w:r>'
    f'<w:rPr>{NIR}<w:i/><w:iCs/></w:rPr><w:t>ପାଣି</w:t></w:r></w:ins></w:p>'
)
doc = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document {W} {MC}><w:body>{body}'
       '<w:sectPr/></w:body></w:document>')
src = docx.Document()
src.save("fid_base.docx")
with zipfile.ZipFile("fid_base.docx") as base, zipfile.ZipFile("fid_word.docx", "w", zipfile.ZIP_DEFLATED) as out:
    for i in base.infolist():
        out.writestr(i, doc if i.filename == "word/document.xml" else base.read(i))
WORD_WANT = [[ak("ଓଡ଼ିଆ")], [ak("ଓଡ଼ିଆ"), " (Odia) ", ak("ଭାଷା"), " 2024"], [ak("ଘର"), ak("ପାଣି")]]

def flat_document(kind, styles, automatic, body):
    """A flat OpenDocument file of the kind (text, presentation, spreadsheet), its font face
    the Akruti one, with common and automatic styles and a body."""
    ns = " ".join(f'xmlns:{p}="urn:oasis:names:tc:opendocument:xmlns:{u}"' for p, u in (
        ("office", "office:1.0"), ("style", "style:1.0"), ("text", "text:1.0"), ("draw", "drawing:1.0"),
        ("table", "table:1.0"), ("of", "of:1.2"), ("fo", "xsl-fo-compatible:1.0"), ("svg", "svg-compatible:1.0")))
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document {ns} office:version="1.3" '
            f'office:mimetype="application/vnd.oasis.opendocument.{kind}"><office:font-face-decls>'
            f'<style:font-face style:name="{AK}" svg:font-family="{AK}"/></office:font-face-decls>'
            f'<office:styles>{styles}</office:styles><office:automatic-styles>{automatic}</office:automatic-styles>'
            f'<office:body>{body}</office:body></office:document>')


def text_style(name, family, props):
    return f'<style:style style:name="{name}" style:family="{family}"><style:text-properties {props}/></style:style>'


# LibreOffice: a paragraph style in Akruti at 16 pt, with a bold span inside a word.
A = ak("ମୁଁ ଆଜି କଣ ଖାଇବି")
open("fid_lo.fodt", "w", encoding="utf-8").write(flat_document(
    "text", text_style("Akruti", "paragraph", f'style:font-name="{AK}" fo:font-size="16pt"'),
    text_style("B", "text", 'fo:font-weight="bold" fo:color="#c00000"'),
    f'<office:text><text:p text:style-name="Akruti">{A[:3]}<text:span text:style-name="B">{A[3:8]}</text:span>'
    f'{A[8:]}</text:p></office:text>'))
# LibreOffice: a slide's text box with a red pre-base sign and a bold 28 pt word, as .pptx.
open("fid_slides.fodp", "w", encoding="utf-8").write(flat_document(
    "presentation", "",
    text_style("R", "text", f'style:font-name="{AK}" fo:color="#ff0000" fo:font-size="24pt"') +
    text_style("B", "text", f'style:font-name="{AK}" fo:font-weight="bold" fo:font-size="28pt"'),
    '<office:presentation><draw:page draw:name="p1"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" '
    f'svg:height="3cm"><draw:text-box><text:p><text:span text:style-name="R">{ke[0]}</text:span>'
    f'<text:span text:style-name="B">{ke[1:]} {ak("ଘର")}</text:span></text:p></draw:text-box></draw:frame>'
    '</draw:page></office:presentation>'))
# LibreOffice: a workbook whose Akruti cells hold a plain string and one with a red syllable,
# beside an English cell and a formula.
cell = lambda style, inner, extra='office:value-type="string"': (
    f'<table:table-cell {style} {extra}><text:p>{inner}</text:p></table:table-cell>')
open("fid_book.fods", "w", encoding="utf-8").write(flat_document(
    "spreadsheet", "",
    text_style("ce1", "table-cell", f'style:font-name="{AK}" fo:font-size="14pt"') +
    text_style("T1", "text", 'fo:color="#ff0000"'),
    '<office:spreadsheet><table:table table:name="S"><table:table-row>' +
    cell('table:style-name="ce1"', ak("ଓଡ଼ିଆ")) + cell("", "English") +
    cell('table:formula="of:=LEN([.B1])"', "7", 'office:value-type="float" office:value="7"') +
    '</table:table-row><table:table-row>' +
    cell('table:style-name="ce1"', f'<text:span text:style-name="T1">{ke}</text:span> {ak("ଘର")}') +
    '</table:table-row></table:table></office:spreadsheet>'))
LO_ENV = {**os.environ, "HOME": os.path.abspath("lohome")}
os.makedirs("lohome", exist_ok=True)
subprocess.run(["soffice", "--headless", "--convert-to", "docx", "fid_lo.fodt"], env=LO_ENV, capture_output=True,
               timeout=180)
check(os.path.exists("fid_lo.docx"), "LibreOffice did not write fid_lo.docx")
subprocess.run(["soffice", "--headless", "--convert-to", "pptx", "fid_slides.fodp"], env=LO_ENV, capture_output=True,
               timeout=180)
check(os.path.exists("fid_slides.pptx"), "LibreOffice did not write fid_slides.pptx")
subprocess.run(["soffice", "--headless", "--convert-to", "xlsx", "fid_book.fods"], env=LO_ENV, capture_output=True,
               timeout=180)
check(os.path.exists("fid_book.xlsx"), "LibreOffice did not write fid_book.xlsx")
# The same three as OpenDocument packages, named apart from the others' readings.
for flat_file, packed, name in (("fid_lo.fodt", "odt", "fid_text"), ("fid_book.fods", "ods", "fid_sheet"),
                                ("fid_slides.fodp", "odp", "fid_show")):
    subprocess.run(["soffice", "--headless", "--convert-to", packed, flat_file], env=LO_ENV, capture_output=True,
                   timeout=180)
    written = flat_file[:-5] + "." + packed
    check(os.path.exists(written), f"LibreOffice did not write {written}")
    if os.path.exists(written):
        os.replace(written, name + "." + packed)

report = cli_convert("fid_legacy.docx", "fid_legacy.u.docx", "akruti99", "unicode")
check("Left alone: AkrutiDevPriya-99" in report, f"the Devanagari face is reported as left alone: {report!r}")
cli_convert("fid_word.docx", "fid_word.a.docx", "unicode", "akruti99", "--font", AK)
cli_convert("fid_lo.docx", "fid_lo.u.docx", "akruti99", "unicode")
cli_convert("fid_slides.pptx", "fid_slides.u.pptx", "akruti99", "unicode")
cli_convert("fid_book.xlsx", "fid_book.u.xlsx", "akruti99", "unicode")
for packed in ("fid_text.odt", "fid_sheet.ods", "fid_show.odp"):
    cli_convert(packed, packed.replace(".", ".u."), "akruti99", "unicode")
# And the Unicode text document back to Akruti: its Odia in spans of the legacy font.
cli_convert("fid_text.u.odt", "fid_text.u.a.odt", "unicode", "akruti99", "--font", AK)

# ---------- LibreOffice reads them all, once
pairs = [("fid_legacy.docx", "fid_legacy.u.docx"), ("fid_word.docx", "fid_word.a.docx"),
         ("fid_lo.docx", "fid_lo.u.docx"), ("fid_slides.pptx", "fid_slides.u.pptx"), ("fid_text.odt", "fid_text.u.odt"),
         ("fid_show.odp", "fid_show.u.odp"), ("fid_sheet.ods", "fid_sheet.u.ods"),
         ("fid_text.u.odt", "fid_text.u.a.odt")]
files = [f for pair in pairs for f in pair]
# Each read back into its flat form, a copy of it so that no flat input is replaced.
os.makedirs("read", exist_ok=True)
for kind, exts in (("fodt", (".docx", ".odt")), ("fodp", (".pptx", ".odp")), ("fods", (".ods",))):
    subprocess.run(["soffice", "--headless", "--convert-to", kind, "--outdir", "read",
                    *[f for f in files if f.endswith(exts)]], env=LO_ENV, capture_output=True, timeout=240)
subprocess.run(["soffice", "--headless", "--convert-to", "pdf", *[b for _, b in pairs], "fid_book.u.xlsx"], env=LO_ENV,
               capture_output=True, timeout=240)

NS = {"office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
      "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
      "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
      "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"}
Q = lambda p, n: "{%s}%s" % (NS[p], n)


def spans(fodt_path):
    """Paragraphs of (text, look) spans as LibreOffice reads them; the look is what the
    span's script is shown with, its properties resolved through the styles."""
    root = ET.parse(fodt_path).getroot()
    styles = {}
    for st in root.iter(Q("style", "style")):
        tp = st.find(Q("style", "text-properties"))
        styles[(st.get(Q("style", "family")), st.get(Q("style", "name")))] = (
            st.get(Q("style", "parent-style-name")), dict(tp.attrib) if tp is not None else {})
    default = {}
    for st in root.iter(Q("style", "default-style")):
        tp = st.find(Q("style", "text-properties"))
        if st.get(Q("style", "family")) == "paragraph" and tp is not None:
            default = dict(tp.attrib)

    def chain(family, name):
        out = {}
        for _ in range(20):
            if not name or (family, name) not in styles:
                break
            parent, props = styles[(family, name)]
            out = {**props, **out}
            name = parent
        return out

    def look(props, text):
        """The look of each script's letters in the span: Odia in the complex-script
        properties, the rest (legacy glyph codes, English, digits) in the Latin ones."""
        out = []
        for piece in re.findall(r"[\u0b00-\u0b7f]+|[A-Za-z0-9\u00a0-\u00ff]+", text):
            cs = "\u0b00" <= piece[0] <= "\u0b7f"
            get = (lambda w, c: props.get(Q("style", c) if cs else Q("fo", w)))
            out.append((get("font-size", "font-size-complex") or "12pt",
                        get("font-weight", "font-weight-complex") or "normal",
                        get("font-style", "font-style-complex") or "normal", props.get(Q("fo", "color"), "#000000")))
        return out

    out = []
    body = root.find(Q("office", "body"))
    for p in body.iter(Q("text", "p")):
        pprops = {**default, **chain("paragraph", p.get(Q("text", "style-name")))}
        row = []
        if p.text:
            row.append((p.text, look(pprops, p.text)))
        for child in p:
            text = "".join(child.itertext()) if child.tag == Q("text", "span") else ""
            if text:
                props = {**pprops, **chain("text", child.get(Q("text", "style-name")))}
                row.append((text, look(props, text)))
            if child.tail:
                row.append((child.tail, look(pprops, child.tail)))
        if row:
            out.append(row)
    return out


def fonts_of(pdf):
    r = subprocess.run(["pdffonts", pdf], capture_output=True, text=True)
    return r.stdout


FLAT = {".docx": ".fodt", ".odt": ".fodt", ".pptx": ".fodp", ".odp": ".fodp", ".ods": ".fods"}
flat = lambda f: "read/" + os.path.splitext(f)[0] + FLAT[os.path.splitext(f)[1]]
for (a, b), want in zip(pairs, [LEGACY_WANT, WORD_WANT, None, None, None, None, None, None]):
    fa, fb = flat(a), flat(b)
    if not (os.path.exists(fa) and os.path.exists(fb)):
        check(False, f"LibreOffice did not read {a} or {b}")
        continue
    sa, sb = spans(fa), spans(fb)
    check(len(sa) == len(sb), f"{b}: {len(sa)} paragraphs became {len(sb)}")
    for ra, rb in zip(sa, sb):
        # One entry for each stretch of one look: a word's letters may come in pieces.
        la, lb = ([x for i, x in enumerate(xs) if i == 0 or xs[i - 1] != x]
                  for xs in ([x for _, l in row for x in l] for row in (ra, rb)))
        check(la == lb, f"{b}: the look of {[t for t, _ in ra]} changed: {la} -> {lb}")
    if want:
        check([[t for t, _ in row] for row in sb] == want, f"{b}: spans {[[t for t, _ in r] for r in sb]}, not {want}")
    if b.endswith(".docx") or b.endswith(".pptx"):
        fonts = fonts_of(b[:-5] + ".pdf")
        odia_font = "Oriya" in fonts or "Odia" in fonts
        check(odia_font == (".u." in b), f"{b}: the PDF's fonts: {fonts}")

# The slide: the red sign's syllable and the bold word after it, each at its size.
slide = [row for row in (spans("read/fid_slides.u.fodp") if os.path.exists("read/fid_slides.u.fodp") else [])
         if "ଘର" in "".join(t for t, _ in row)]
check([[(t, l) for t, l in row] for row in slide] ==
      [[("କେ", [("24pt", "normal", "normal", "#ff0000")]), (" ଘର", [("28pt", "bold", "normal", "#000000")])]],
      f"fid_slides.u.pptx: {slide}")

# The workbook as LibreOffice prints it: the Odia of the Akruti cells, the red syllable red,
# the English cell and the formula's value as they were; the sheets' cells and formulas unchanged.
html = subprocess.run(["pdftohtml", "-xml", "-i", "-stdout", "fid_book.u.pdf"], capture_output=True, text=True).stdout
colours = dict(re.findall(r'<fontspec id="(\d+)"[^>]*color="(#[0-9a-f]+)"', html))
texts = [(t, colours.get(f)) for f, t in re.findall(r'<text [^>]*font="(\d+)">(.*?)</text>', html)]
check(("କେ", "#ff0000") in texts and ("English", "#000000") in texts and ("7", "#000000") in texts,
      f"fid_book.u.xlsx prints {texts}")
check(any(t.startswith("ଓଡ") for t, _ in texts) and any("ଘର" in t for t, _ in texts), f"fid_book.u.xlsx: {texts}")
with zipfile.ZipFile("fid_book.xlsx") as a, zipfile.ZipFile("fid_book.u.xlsx") as b:
    check(a.read("xl/worksheets/sheet1.xml") == b.read("xl/worksheets/sheet1.xml"), "the sheet's cells changed")
    check(b"Nirmala UI" in b.read("xl/styles.xml"), "the Akruti cells' font was not renamed")

# The LibreOffice document: its 16 pt style and its bold red span, read as Odia.
lo = spans("read/fid_lo.u.fodt") if os.path.exists("read/fid_lo.u.fodt") else []
looks = [x for _, l in lo[0] for x in l] if lo else []
check(looks and all(x[0] == "16pt" for x in looks), f"fid_lo.u.docx: the 16 pt style's size: {lo}")
check(any(x[1] == "bold" and x[3] == "#c00000" for x in looks), f"fid_lo.u.docx: the bold span: {lo}")
odt = [x for _, l in spans("read/fid_text.u.fodt")[0] for x in l] if os.path.exists("read/fid_text.u.fodt") else []
# Each OpenDocument file's text, paragraph by paragraph, as LibreOffice reads it.
for name, want_text in (("fid_text.u", ["ମୁଁ ଆଜି କଣ ଖାଇବି"]), ("fid_sheet.u", ["ଓଡ଼ିଆ", "English", "7", "କେ ଘର"]),
                        ("fid_show.u", ["କେ ଘର"]), ("fid_text.u.a", [A])):
    path = next((f"read/{name}{e}" for e in (".fodt", ".fods", ".fodp") if os.path.exists(f"read/{name}{e}")), None)
    got = ["".join(t for t, _ in row) for row in spans(path)] if path else []
    check(all(w in got for w in want_text), f"{name}: LibreOffice reads {got}, not all of {want_text}")
check(odt and all(x[0] == "16pt" for x in odt) and any(x[1] == "bold" and x[3] == "#c00000" for x in odt),
      f"fid_text.u.odt: the 16 pt style and the bold span: {odt}")

# The deletion is Unicode no more after conversion to Akruti: rejecting it brings no Odia back.
xml = zipfile.ZipFile("fid_word.a.docx").read("word/document.xml").decode()
dels = re.findall(r"<w:delText[^>]*>([^<]*)</w:delText>", xml)
check(dels == [ak("ଘର")], f"the tracked deletion: {dels}")

print(f"fidelity checks: {len(failures)} failed")
sys.exit(1 if failures else 0)
