"""Converts the fixtures with quillmark-cli and checks the results as their consumers
see them: python-docx reads the runs, LibreOffice (started once for all documents)
converts them to text, and every package entry but the converted parts is compared
byte for byte. Also the error cases: each exits 1 and leaves no output file.

Usage: check.py CLI WORKDIR (the fixtures of make_fixtures.py are in WORKDIR)."""
import io
import os
import re
import struct
import subprocess
import sys
import zipfile

import docx

cli, work = sys.argv[1], sys.argv[2]
os.chdir(work)
AKRUTI = "AkrutiOriSarala-99"
TEXT_PARTS = re.compile(r"word/(document|footnotes|endnotes|comments|header\d*|footer\d*)\.xml$")
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def run(*args, stdin=b""):
    return subprocess.run([cli, *args], input=stdin, capture_output=True)


def plain(text, src="akruti99", dst="unicode"):
    r = run("convert", "--from", src, "--to", dst, stdin=text.encode())
    assert r.returncode == 0, r.stderr
    return r.stdout.decode()


def paragraphs(d):
    """Body paragraphs, then table cells, then headers and footers, in order."""
    out = list(d.paragraphs)
    for t in d.tables:
        for row in t.rows:
            for cell in row.cells:
                out += cell.paragraphs
    for s in d.sections:
        out += s.header.paragraphs + s.footer.paragraphs
    return out


def fmt(run_):
    color = run_.font.color.rgb if run_.font.color and run_.font.color.type else None
    return (run_.bold, run_.italic, str(color), run_.font.size)


def in_akruti(p):
    style = p.style.name if p.style is not None else ""
    return style in ("AkrutiBody", "Akruti") or any(r.font.name == AKRUTI for r in p.runs)


def same_entries(src, dst):
    a, b = zipfile.ZipFile(src), zipfile.ZipFile(dst)
    check([i.filename for i in a.infolist()] == [i.filename for i in b.infolist()], f"{dst}: entry list changed")
    for i in a.infolist():
        if TEXT_PARTS.match(i.filename):
            continue
        j = b.getinfo(i.filename)
        check(a.read(i) == b.read(j), f"{dst}: {i.filename} changed")
        check((i.CRC, i.compress_size, i.compress_type) == (j.CRC, j.compress_size, j.compress_type),
              f"{dst}: {i.filename} was recompressed")


def convert(src, dst, *extra, frm="akruti99", to="unicode"):
    r = run("convert", "--from", frm, "--to", to, *extra, src, "-o", dst)
    check(r.returncode == 0 and os.path.exists(dst), f"{src}: conversion failed: {r.stderr.decode()}")
    return r


# ---- legacy to Unicode, both fixtures
for name in ("pydocx_akruti", "lo_akruti"):
    src, dst = f"{name}.docx", f"{name}.u.docx"
    r = convert(src, dst)
    check(f"from {AKRUTI} to Nirmala UI" in r.stderr.decode(), f"{name}: report names the fonts: {r.stderr}")
    same_entries(src, dst)
    din, dout = docx.Document(src), docx.Document(dst)
    pin, pout = paragraphs(din), paragraphs(dout)
    check(len(pin) == len(pout), f"{name}: paragraph count changed")
    for a, b in zip(pin, pout):
        if not in_akruti(a):
            check(a.text == b.text, f"{name}: untouched paragraph changed: {a.text!r} -> {b.text!r}")
            continue
        check(len(a.runs) == len(b.runs), f"{name}: run count of {a.text!r} changed")
        check([fmt(x) for x in a.runs] == [fmt(x) for x in b.runs], f"{name}: run formatting of {a.text!r} moved")
        for x in b.runs:
            check(not x.text or x.font.name == "Nirmala UI", f"{name}: run {x.text!r} kept font {x.font.name}")
        if any(ord(c) >= 0xF000 for c in a.text):
            check(b.text == "କେ କ ଖ", f"{name}: symbol and private-use text: {b.text!r}")
            continue
        check(b.text == plain(a.text), f"{name}: {a.text!r} became {b.text!r}, not {plain(a.text)!r}")
        # Where the formatting changes at a word boundary, every run keeps its own text.
        if all(x.text.endswith(" ") or y.text.startswith(" ") for x, y in zip(a.runs, a.runs[1:])):
            check([plain(x.text) for x in a.runs] == [x.text for x in b.runs], f"{name}: runs of {a.text!r} moved")

# The footnote (python-docx does not read notes).
notes = zipfile.ZipFile("lo_akruti.u.docx").read("word/footnotes.xml").decode()
check("ଓଡ଼ିଶା ସରକାର" in "".join(re.findall(r"<w:t[^>]*>([^<]*)</w:t>", notes)), "the footnote was not converted")

# ---- Unicode to Akruti 99 and back
r = convert("pydocx_unicode.docx", "uni.a.docx", "--font", AKRUTI, frm="unicode", to="akruti99")
convert("uni.a.docx", "uni.a.u.docx")
same_entries("pydocx_unicode.docx", "uni.a.docx")
orig, mid, back = (paragraphs(docx.Document(f)) for f in ("pydocx_unicode.docx", "uni.a.docx", "uni.a.u.docx"))
for a, m, b in zip(orig, mid, back):
    check(b.text == a.text, f"round trip: {a.text!r} came back as {b.text!r}")
    check(m.text == plain(a.text, "unicode", "akruti99"), f"to Akruti 99: {a.text!r} became {m.text!r}")
    check([fmt(x) for x in a.runs] == [fmt(x) for x in b.runs], f"round trip: formatting of {a.text!r} moved")
    for x, y in zip(a.runs, m.runs):
        want = AKRUTI if re.search("[\u0b00-\u0b7f]", x.text) else x.font.name
        check(y.font.name == want, f"to Akruti 99: run {x.text!r} has font {y.font.name}")

# ---- characters the target font cannot show are named in the report
d = docx.Document()
r = d.add_paragraph().add_run("ଓଡ଼ିଆ; ଭାଷା")
r.font.name = "Nirmala UI"
d.save("semicolon.docx")
r = convert("semicolon.docx", "semicolon.s.docx", "--font", "SHREE-ORI-0908", "--json", frm="unicode", to="srilipi")
check(b'"unrepresentable_count":1,"unrepresentable":[";"]' in r.stdout, f"ShreeLipi cannot show ';': {r.stdout!r}")
check(b"warning: the target font cannot show 1 characters" in r.stderr, f"the warning: {r.stderr!r}")

# ---- LibreOffice reads every result; one start for all of them.
outputs = ["pydocx_akruti.u.docx", "lo_akruti.u.docx", "uni.a.u.docx"]
os.makedirs("lohome", exist_ok=True)
subprocess.run(["soffice", "--headless", "--convert-to", "txt:Text (encoded):UTF8", *outputs],
               env={**os.environ, "HOME": os.path.abspath("lohome")}, capture_output=True, timeout=180)
for f in outputs:
    txt = f[:-5] + ".txt"
    check(os.path.exists(txt), f"LibreOffice did not open {f}")
    if not os.path.exists(txt):
        continue
    lines = open(txt, encoding="utf-8-sig").read().splitlines()
    want = [p.text for p in docx.Document(f).paragraphs if p.text]
    check([l for l in lines if l][: len(want)] == want or all(w in lines or w + "1" in lines for w in want),
          f"LibreOffice reads {f} as {lines!r}, python-docx as {want!r}")
    check(not re.search("[\u00c0-\u00ff]", "".join(lines)), f"{f}: legacy glyph codes left: {lines!r}")

# ---- error cases: exit 1, a message, no output file
good = open("pydocx_akruti.docx", "rb").read()


def zip_of(entries, force_zip64=False):
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w", zipfile.ZIP_DEFLATED) as z:
        for n, data in entries:
            with z.open(n, "w", force_zip64=force_zip64) as f:
                f.write(data)
    return b.getvalue()


def central_patch(data, name, field_offset, fmt_, value):
    """Sets a field of the named entry's central directory record."""
    at = 0
    out = bytearray(data)
    while True:
        at = data.index(b"PK\x01\x02", at)
        n = struct.unpack_from("<H", data, at + 28)[0]
        if data[at + 46:at + 46 + n] == name:
            struct.pack_into(fmt_, out, at + field_offset, value)
            if field_offset == 8:  # the flags also stand in the local header
                local = struct.unpack_from("<I", data, at + 42)[0]
                struct.pack_into(fmt_, out, local + 6, value)
            return bytes(out)
        at += 4


encrypted_ole = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 100 + "EncryptedPackage".encode("utf-16-le")
cases = [
    ("a Word 97-2003 file", b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 600, [], "save them as .docx first"),
    ("an encrypted document", encrypted_ole, [], "encrypted"),
    ("no word/document.xml", zip_of([("[Content_Types].xml", b"<Types/>")]), [], "no word/document.xml"),
    ("an encrypted entry", central_patch(good, b"word/document.xml", 8, "<H", 1), [], "encrypted"),
    ("an entry name climbing out of the package", zip_of([("word/document.xml", b"<w:document/>"),
                                                          ("../../evil.xml", b"<a/>")]), [], "points outside"),
    ("an absolute entry name", zip_of([("word/document.xml", b"<w:document/>"), ("/etc/evil", b"x")]), [],
     "points outside"),
    ("a text file", "ଓଡ଼ିଆ".encode(), [], "is not a Word document"),
    ("an 8-bit text file", b"\xf9K", [], "is not a Word document"),
    ("an entry over the size cap", central_patch(good, b"word/styles.xml", 24, "<I", 0x30000000), [], "larger than"),
    ("a truncated package", good[: len(good) // 2], [], "damaged zip"),
    ("malformed XML", zip_of([("word/document.xml", b"<w:document><w:body></w:document>")]), [], "malformed XML"),
    ("a bad reference", zip_of([("word/document.xml", b"<a>&bogus;</a>")]), [], "malformed XML"),
    ("a document type declaration", zip_of([("word/document.xml", b"<!DOCTYPE a [<!ENTITY x 'y'>]><a/>")]), [],
     "document type"),
    ("no legacy font for a legacy target", good, ["--from", "unicode", "--to", "akruti99"], "needs --font"),
]
for what, data, args, message in cases:
    with open("bad.docx", "wb") as f:
        f.write(data)
    if os.path.exists("bad.out.docx"):
        os.remove("bad.out.docx")
    r = run("convert", *(args or ["--from", "akruti99", "--to", "unicode"]), "bad.docx", "-o", "bad.out.docx")
    check(r.returncode == 1 and message in r.stderr.decode(), f"{what}: exit {r.returncode}, {r.stderr.decode()!r}")
    check(not os.path.exists("bad.out.docx"), f"{what}: an output file was left")
    check(not [f for f in os.listdir(".") if ".tmp-" in f], f"{what}: a temporary file was left")

r = run("convert", "--from", "akruti99", "--to", "unicode", "pydocx_akruti.docx")
check(r.returncode == 1 and "needs -o" in r.stderr.decode() and not r.stdout, f"no -o: {r.stderr!r}")
r = run("convert", "--from", "akruti99", "--to", "unicode", "pydocx_akruti.docx", "-o", "./pydocx_akruti.docx")
check(r.returncode == 1 and "is the input" in r.stderr.decode(), f"-o over the input: {r.stderr!r}")
check(open("pydocx_akruti.docx", "rb").read() == good, "the input was changed")
r = run("convert", "--from", "akruti99", "--to", "unicode", "--json", "pydocx_akruti.docx", "-o", "j.docx")
check(r.returncode == 0 and r.stdout.startswith(b'{"runs_converted":'), f"--json: {r.stdout!r}")
check(r.stderr == b"", f"--json: the report goes to standard output only: {r.stderr!r}")

# A zip64 package (Python's zipfile with force_zip64) converts like any other.
with zipfile.ZipFile("pydocx_akruti.docx") as z, zipfile.ZipFile("z64.docx", "w", zipfile.ZIP_DEFLATED) as out:
    for i in z.infolist():
        with out.open(i.filename, "w", force_zip64=True) as f:
            f.write(z.read(i))
convert("z64.docx", "z64.u.docx")
check(open("z64.u.docx", "rb").read() != b"" and docx.Document("z64.u.docx").paragraphs[0].text ==
      docx.Document("pydocx_akruti.u.docx").paragraphs[0].text, "zip64: converted as the plain package")

# ---- a folder at once: documents and text into the same tree, a broken file reported
import shutil
shutil.rmtree("tree", ignore_errors=True)
os.makedirs("tree/in/sub/deeper")
shutil.copy("pydocx_akruti.docx", "tree/in/a.docx")
shutil.copy("lo_akruti.docx", "tree/in/sub/deeper/b.docx")
open("tree/in/sub/note.txt", "w", encoding="utf-8").write(plain("ଓଡ଼ିଆ", "unicode", "akruti99"))
open("tree/in/broken.docx", "wb").write(b"PK\x05\x06")
r = run("convert", "--from", "akruti99", "--to", "unicode", "--json", "tree/in", "-o", "tree/out")
check(r.returncode == 1, f"a folder with a broken file exits 1: {r.returncode}")
summary = r.stdout.decode()
check('"converted":3,"left_alone":0,"failed":1' in summary, f"the folder's report: {summary}")
check(open("tree/out/sub/note.txt", encoding="utf-8").read() == "ଓଡ଼ିଆ", "the text file in the folder")
check(docx.Document("tree/out/sub/deeper/b.docx").paragraphs[0].text ==
      docx.Document("lo_akruti.u.docx").paragraphs[0].text, "the document deep in the folder")
check(not os.path.exists("tree/out/broken.docx"), "no copy of the broken file")
r = run("convert", "--from", "akruti99", "--to", "unicode", "tree/in", "-o", "tree/in")
check(r.returncode == 1 and "is the input folder" in r.stderr.decode(), f"a folder onto itself: {r.stderr!r}")

print(f"document checks: {len(failures)} failed")
sys.exit(1 if failures else 0)
