/*
 * Converts the text of zipped office documents from one font encoding to another and writes the
 * package anew. convert_document_to checks the options, tells the kind of package, reads the
 * styles or cell fonts that its runs depend on, and passes a dialect for each text part to
 * convert_parts; OpenDocument files go to a converter of their own. Each part is read as a stream
 * by cut_part, converted in pieces on several threads and joined again in order by convert_part.
 * Errors travel up as text, mostly gaining the part's name on the way. The remaining entry points
 * wrap this path for memory, for an output file and for a pair of paths, or tell kinds of document
 * apart and print reports.
 */
#include "desktop/document/docx_convert.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <map>
#include <optional>
#include <set>
#include <variant>

#include "core/converter.hpp"
#include "core/ordered_pipeline.hpp"
#include "core/text.hpp"
#include "desktop/document/file_io.hpp"
#include "desktop/document/docx_runs.hpp"
#include "desktop/document/pptx_runs.hpp"
#include "desktop/document/odf_convert.hpp"
#include "desktop/document/xlsx_runs.hpp"
#include "desktop/document/text_runs.hpp"
#include "desktop/document/docx_styles.hpp"
#include "desktop/document/xml_scan.hpp"
#include "desktop/document/zip_archive.hpp"

namespace quillmark {
namespace {

// The literal is split before "2003" because a hex escape takes every hex digit after it: unsplit,
// \x93 would swallow the year.
constexpr std::string_view NOT_A_DOCX =
    "not a Word document (.docx); .doc files from Word 97\xE2\x80\x93" "2003: save them as .docx first";

using Fail = std::unexpected<std::string>;

// Adds one report's counts and characters to another's, keeping first-seen order.
void add_unrepresentable(DocumentReport& into, std::size_t count, const std::vector<char32_t>& chars) {
  // Counts are added in full, while a character is listed once: a count of 3 with {A, B} added to
  // 2 with {B} gives 5 and {B, A}.
  into.unrepresentable_count += count;
  for (char32_t c : chars)
    if (std::find(into.unrepresentable.begin(), into.unrepresentable.end(), c) == into.unrepresentable.end())
      into.unrepresentable.push_back(c);
}
// The font lists are not merged here: convert_part and convert_parts gather them in sets, and
// convert_parts writes them into the report at the end.
void add_report(DocumentReport& into, const DocumentReport& from) {
  into.runs_converted += from.runs_converted;
  into.chars_converted += from.chars_converted;
  add_unrepresentable(into, from.unrepresentable_count, from.unrepresentable);
}

// Copies names out of the text they point into. cut_part appends to its buffer and erases from it,
// after which a kept view would dangle.
std::vector<std::string> owned(const std::vector<std::string_view>& names) {
  return {names.begin(), names.end()};
}

// Reads the part in chunks, checks it and cuts it into pieces of about piece_bytes, each
// after a paragraph that is inside no other, so that every piece converts on its own.
// Each piece goes to on_piece as soon as it is found, with the part's WordprocessingML
// prefix; only the piece being cut and the bytes read past it are held. A damaged entry
// is reported before invalid UTF-8, and that before malformed XML, wherever they are.
std::expected<void, std::string> cut_part(ZipEntryReader& reader, std::size_t piece_bytes, const RunDialect& dialect,
                                          const std::function<void(Piece&&, const std::string& w)>& on_piece) {
  constexpr std::size_t CHUNK_BYTES = std::size_t{256} << 10;
  std::string buf;               // the part from byte base on
  std::size_t base = 0;
  std::size_t utf8_end = 0;      // buf is valid UTF-8 up to here: the end of a whole character
  std::optional<std::string> bad_utf8;
  bool last = false;
  std::string w(dialect.usual_prefix());
  std::string p_tag = w + "p";
  std::vector<std::string> piece_open;   // open at buf[0], where the piece being cut starts
  std::size_t resume = 0;                // where a scan starts again: after a paragraph inside no other
  std::vector<std::string> resume_open;  // open there
  for (;;) {
    if (!last) {
      // Asks for at least as much as is still unscanned since the last resume point. A paragraph
      // of 1 MiB without an end asks for another 1 MiB rather than 256 KiB, so the stretch scanned
      // again doubles each time and the total work stays in proportion to the part.
      auto done = reader.read(buf, std::max(CHUNK_BYTES, buf.size() - resume));
      if (!done) return Fail(done.error());
      last = *done;
    }
    if (bad_utf8) {
      // Only the rest of the entry's check is left.
      buf.clear();
      // The UTF-8 error waits for the end of the entry, because a read that fails on the way has
      // to be reported instead of it.
      if (last) return Fail(*bad_utf8);
      continue;
    }
    // A chunk can end inside a character, so the trailing non-ASCII bytes wait for the next read:
    // after "a" and two bytes of a three-byte character, upto stops behind the "a". At the end of
    // the part nothing is held back, and a character cut short there counts as invalid.
    std::size_t upto = buf.size();
    if (!last)
      while (upto > utf8_end && static_cast<unsigned char>(buf[upto - 1]) >= 0x80) --upto;
    if (const auto bad = first_invalid_utf8(std::string_view(buf).substr(utf8_end, upto - utf8_end))) {
      // The position is counted from the start of the part: with base 1000, utf8_end 200 and the
      // bad byte at 5 in the tested stretch, it says 1205. The loop then goes on in the branch
      // above, which only reads to the end.
      bad_utf8 = "malformed XML: invalid UTF-8 at byte " + std::to_string(base + utf8_end + *bad);
      continue;
    }
    utf8_end = upto;
    const bool all = last && upto == buf.size();
    std::vector<std::string_view> resume_views(resume_open.begin(), resume_open.end());
    XmlScanner sc(std::string_view(buf).substr(0, upto), base, resume, std::move(resume_views), all);
    // Zero is right in every window: resume is either the start of the part or just behind a
    // paragraph that lay in no other.
    std::size_t paragraphs_open = 0;
    // buf begins where the piece being cut begins, since the bytes of earlier pieces are erased at
    // the end of each round.
    std::size_t piece_start = 0;
    std::size_t new_resume = resume;
    std::vector<std::string_view> new_resume_open;
    bool resumed = false;
    std::optional<std::string> error;
    for (;;) {
      auto t = sc.next();
      if (!t) {
        error = t.error();
        break;
      }
      if (t->kind == XmlTokenKind::End) break;
      if (t->kind == XmlTokenKind::StartTag) {
        // At depth 1 the start tag is the root's, which settles the prefix for the whole part. w
        // and p_tag live outside the loop because later windows resume behind the root and do not
        // see it again.
        if (sc.depth() == 1) {
          w = prefix_of(*t, dialect.ns(), dialect.usual_prefix());
          p_tag = w + "p";
        }
        // A paragraph nested in another, as in a text box, takes the count from 1 to 2 and back to
        // 1. Only the outer one's end brings it to 0, and only there may the part be cut.
        if (t->name == p_tag) ++paragraphs_open;
      } else if (t->kind == XmlTokenKind::EndTag && t->name == p_tag && --paragraphs_open == 0) {
        new_resume = t->end;
        new_resume_open = sc.open_elements();
        resumed = true;
        // piece_bytes is a lower bound: a piece runs on to the first outer paragraph end at or
        // past that size, so a single huge paragraph makes a single huge piece.
        if (t->end - piece_start >= piece_bytes) {
          // The piece carries its offset in the part and the names of the elements open at its
          // start, since its text alone does not show what encloses it. piece_open is moved out
          // here and filled again for the next piece.
          on_piece({buf.substr(piece_start, t->end - piece_start), base + piece_start, std::move(piece_open)}, w);
          piece_start = t->end;
          piece_open = owned(sc.open_elements());
        }
      }
    }
    // An error before the last window may just be a token cut in half, so it is dropped and the
    // stretch is scanned again with more bytes. A real fault lies behind the resume point, so it
    // turns up again in the last window and is returned then, although earlier pieces have already
    // gone out.
    if (all) {
      if (error) return Fail(*error);
      // What remains always goes out as a last piece, even when the part has no paragraph at all.
      // It is marked whole only if nothing was cut off before it, that is when it starts at byte 0
      // of the part.
      on_piece({buf.substr(piece_start), base + piece_start, std::move(piece_open), base + piece_start == 0}, w);
      return {};
    }
    // The window ended (or a token was cut off by it): read on from the last paragraph.
    if (resumed) {
      resume = new_resume;
      // Copied before the erase below, which moves the bytes these names may point into.
      resume_open = owned(new_resume_open);
    }
    // The pieces handed on leave the buffer and the positions shift with it: with piece_start
    // 1,050,000 and resume 1,100,000, base grows by 1,050,000 and resume becomes 50,000. Neither
    // subtraction can wrap, because a cut is also a resume point and lies within the checked text;
    // resume therefore has to be updated first.
    buf.erase(0, piece_start);
    base += piece_start;
    resume -= piece_start;
    utf8_end -= piece_start;
  }
}

// Pieces of this size let a large part convert on several threads.
constexpr std::size_t PART_PIECE_BYTES = std::size_t{1} << 20;

// What one part yields. The fonts are sets so that names met in several pieces merge without
// repeats.
struct PartResult {
  std::optional<DeflatedEntry> deflated;  // none when nothing changed
  DocumentReport report;
  std::set<std::string> fonts_converted, fonts_left;
};

// The part converted piece by piece on up to PARALLEL_MAX_THREADS threads, which take
// each piece while the rest is still being read and checked. The reading waits while
// two pieces are queued for every thread, so that the unpacked part is never held whole.
std::expected<PartResult, std::string> convert_part(const ZipEntry& entry, const DocumentOptions& options,
                                                   const std::string& font, const RunDialect& dialect) {
  ZipEntryReader reader(entry);
  struct PartPiece {
    Piece piece;
    std::string prefix;
    std::optional<PartConverter> converter;
    // Deflated at once so that the converted part is never held whole: the whole part
    // alone waits, to be deflated for size below.
    std::expected<DeflatedPiece, std::string> out;
  };
  std::vector<std::expected<DeflatedPiece, std::string>> outs;
  bool changed = false;
  bool whole = false;
  PartResult result;
  // Set by the reading side and read by the converting threads, hence atomic. It only saves work:
  // the part fails on checked in any case.
  std::atomic<bool> malformed{false};
  // Small parts are one piece: no thread is started for them.
  const unsigned threads = entry.uncompressed_size > PART_PIECE_BYTES
                               ? std::min(std::max(1u, std::thread::hardware_concurrency()), PARALLEL_MAX_THREADS)
                               : 1u;
  std::expected<void, std::string> checked;
  // Three roles: the first function cuts the part and pushes pieces, the second converts them on
  // the threads, the third takes the results in the order of the text. That order matters, since
  // outs is joined as it stands and the report lists characters as first seen.
  run_ordered_stream<std::monostate, PartPiece>(
      threads, 2 * std::size_t{threads},
      [&](auto&& push) {
        checked = cut_part(reader, PART_PIECE_BYTES, dialect, [&](Piece&& piece, const std::string& w) {
          push([&](PartPiece& p) {
            p.piece = std::move(piece);
            p.prefix = w;
          });
        });
        // A part found malformed: the pieces not yet made are left alone.
        if (!checked) malformed = true;
      },
      [&](std::monostate&, std::size_t, PartPiece& p) {
        if (malformed) return;
        PartConverter& converter = p.converter.emplace(options, font, dialect, p.prefix);
        auto text = converter.run(p.piece);
        // An uncut part stays undeflated, and is left empty when unchanged because nothing of it
        // will be used. A cut piece is deflated even when unchanged: another piece may change, and
        // the entry is then joined from all of them.
        if (!text)
          p.out = std::unexpected(text.error());
        else if (p.piece.whole)
          p.out = DeflatedPiece{converter.changed ? std::move(*text) : std::string(), 0, 0};
        else
          p.out = deflate_piece(converter.changed ? *text : p.piece.text);
        // The swap gives the memory back at once; clear() would keep the capacity while the piece
        // waits for its turn.
        std::string().swap(p.piece.text);
      },
      [&](std::size_t k, PartPiece& p) {
        whole = k == 0 && p.piece.whole;
        outs.push_back(std::move(p.out));
        // Without a converter the piece was skipped after the part was found malformed. It has
        // nothing to add, and its output is never used.
        if (!p.converter) return;
        changed = changed || p.converter->changed;
        add_report(result.report, p.converter->report_);
        result.fonts_converted.merge(p.converter->fonts_converted_);
        result.fonts_left.merge(p.converter->fonts_left_);
        p.converter.reset();
      });
  // A fault in the part itself goes before any conversion error. Among those, the earliest in the
  // text is returned, whichever thread finished first.
  if (!checked) return Fail(checked.error());
  for (const auto& out : outs)
    if (!out) return Fail(out.error());
  // The report goes back even so: a part in which nothing changed may still name fonts that were
  // left alone.
  if (!changed) return result;
  // A part that was never cut holds its plain text here and is compressed as one stretch.
  // Otherwise the pieces are already deflated and only need joining.
  if (outs.size() == 1 && whole) {
    result.deflated = deflate_entry(std::span(&outs[0]->data, 1));
    return result;
  }
  std::vector<DeflatedPiece> deflated;
  deflated.reserve(outs.size());
  for (auto& out : outs) deflated.push_back(std::move(*out));
  result.deflated = join_deflated(deflated);
  return result;
}

bool is_text_part(std::string_view name) {
  if (name == "word/document.xml" || name == "word/footnotes.xml" || name == "word/endnotes.xml" ||
      name == "word/comments.xml")
    return true;
  for (std::string_view kind : {"word/header", "word/footer"}) {
    if (!name.starts_with(kind) || !name.ends_with(".xml")) continue;
    // The 4 is the length of ".xml": "word/header12.xml" has 17 characters, less 11 and 4 leaves
    // "12". No digits at all pass too, so "word/header.xml" counts as a text part.
    const std::string_view digits = name.substr(kind.size(), name.size() - kind.size() - 4);
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
  }
  return false;
}

// At least four hex digits, more when needed: U+0B15, U+1F600. Even eight digits fit the buffer.
std::string char_text(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// Every text part of the package converted in the dialect dialect_for gives it (none:
// not a text part), and the package written again with them and the replacements
// already made.
using DialectFor = std::function<const RunDialect*(std::string_view)>;
std::expected<DocumentReport, std::string> convert_parts(const ZipArchive& archive, const DialectFor& dialect_for,
                                                         const DocumentOptions& options, const std::string& font,
                                                         const ByteSink& sink,
                                                         std::vector<std::optional<DeflatedEntry>> replacements = {},
                                                         std::set<std::string> converted = {}) {
  DocumentReport report;
  report.target_font = font;
  std::set<std::string> left;
  // One slot for each entry, at the same index. A workbook passes its slots in with the styles
  // perhaps already replaced; the other callers pass none, and the slots are made here.
  replacements.resize(archive.entries.size());
  for (std::size_t i = 0; i < archive.entries.size(); ++i) {
    const ZipEntry& e = archive.entries[i];
    const RunDialect* dialect = dialect_for(e.name);
    // An entry without a dialect keeps the slot it came with, which is how a workbook's rewritten
    // styles survive this loop.
    if (!dialect) continue;
    auto part = convert_part(e, options, font, *dialect);
    if (!part) return Fail(std::string(e.name) + ": " + part.error());
    replacements[i] = std::move(part->deflated);
    add_report(report, part->report);
    converted.merge(part->fonts_converted);
    left.merge(part->fonts_left);
  }
  // A font converted in one place and left alone in another is reported as converted only. This
  // needs the names of all parts, so it comes after the loop.
  for (const std::string& name : converted) left.erase(name);
  report.fonts_converted.assign(converted.begin(), converted.end());
  report.fonts_left_alone.assign(left.begin(), left.end());
  // The sink gets its first byte only after every part has converted, so a document that fails to
  // convert writes nothing.
  if (auto out = write_zip_to(archive, replacements, sink); !out) return Fail(out.error());
  return report;
}

// A workbook: the cells' fonts read first, so that a shared string converts with the
// font of the cells that show it; towards Unicode the styles' legacy fonts are renamed.
std::expected<DocumentReport, std::string> convert_workbook(const ZipArchive& archive, const DocumentOptions& options,
                                                            const std::string& font, const ByteSink& sink) {
  WorkbookFonts fonts;
  std::vector<std::optional<DeflatedEntry>> replacements(archive.entries.size());
  std::set<std::string> renamed_fonts;
  for (std::size_t i = 0; i < archive.entries.size(); ++i) {
    const ZipEntry& e = archive.entries[i];
    if (e.name != "xl/styles.xml") continue;
    auto text = read_zip_entry(e);
    if (!text) return Fail(text.error());
    if (auto ok = read_workbook_styles(*text, fonts); !ok) return Fail("xl/styles.xml: " + ok.error());
    // Towards a legacy encoding the styles are only read, and the entry stays as it is.
    if (options.target != FontEncoding::Unicode) continue;
    std::vector<std::string> renamed;
    auto styles = rename_workbook_fonts(*text, options, font, renamed);
    if (!styles) return Fail("xl/styles.xml: " + styles.error());
    // The result is an optional inside an expected: an empty one means there is no new text, and
    // the slot then stays empty as well.
    if (*styles) replacements[i] = deflate_entry(std::span(&**styles, 1));
    renamed_fonts.insert(renamed.begin(), renamed.end());
  }
  // A loop of its own, because the package may hold the sheets before the styles, and fonts should
  // know the styles by the time the cells are read.
  for (const ZipEntry& e : archive.entries) {
    if (!is_worksheet_part(e.name)) continue;
    auto text = read_zip_entry(e);
    if (!text) return Fail(text.error());
    if (auto ok = read_sheet_cells(*text, fonts); !ok) return Fail(std::string(e.name) + ": " + ok.error());
  }
  // Two dialects over the same fonts: one for the shared string table, the other for text written
  // in the sheets. Both are locals here, which is enough because convert_parts is done with them
  // when it returns.
  const XlsxDialect shared(fonts, true), inline_strings(fonts, false);
  return convert_parts(
      archive,
      [&](std::string_view name) -> const RunDialect* {
        if (name == "xl/sharedStrings.xml") return &shared;
        return is_worksheet_part(name) ? &inline_strings : nullptr;
      },
      options, font, sink, std::move(replacements), std::move(renamed_fonts));
}

}  // namespace

// Looks at the first bytes only. A zip starts with a local file header, or with the end record
// when it is empty; the eight-byte signature is that of the compound files older Office programs
// write. Everything else, empty input included, counts as text.
InputKind sniff_input(std::string_view b) {
  if (b.starts_with(std::string_view("PK\x03\x04", 4)) || b.starts_with(std::string_view("PK\x05\x06", 4)))
    return InputKind::Zip;
  if (b.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return InputKind::CompoundFile;
  return InputKind::Text;
}

DocumentKind document_kind(std::string_view bytes) {
  if (sniff_input(bytes) != InputKind::Zip) return DocumentKind::Unknown;
  auto archive = read_zip(bytes);
  if (!archive) return DocumentKind::Unknown;
  const auto holds = [&](std::string_view name) {
    return std::any_of(archive->entries.begin(), archive->entries.end(),
                       [&](const ZipEntry& e) { return e.name == name; });
  };
  // Word is tested first, as in convert_document_to, so that a package holding several of these
  // names gets the same kind in both places.
  if (holds("word/document.xml")) return DocumentKind::Word;
  if (holds("ppt/presentation.xml")) return DocumentKind::Presentation;
  if (holds("xl/workbook.xml")) return DocumentKind::Workbook;
  return is_open_document(*archive) ? DocumentKind::OpenDocument : DocumentKind::Unknown;
}

std::string document_media_type(std::string_view bytes) {
  switch (document_kind(bytes)) {
    case DocumentKind::Presentation: return "application/vnd.openxmlformats-officedocument.presentationml.presentation";
    case DocumentKind::Workbook: return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    case DocumentKind::OpenDocument: {
      // Not checked for failure, since document_kind has just read the same bytes as an archive.
      const auto archive = read_zip(bytes);
      // An OpenDocument package states its own type in this entry; if the entry cannot be read,
      // the type is empty.
      for (const ZipEntry& e : archive->entries)
        if (e.name == "mimetype") return read_zip_entry(e).value_or("");
      break;
    }
    default: break;
  }
  return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
}

std::string document_extension(std::string_view bytes) {
  const std::string type = document_media_type(bytes);
  // The prefix is needed because the type of a .pptx ends in ".presentation" too. The other two
  // OpenDocument endings have no such double: a workbook's type ends in ".sheet".
  if (type.ends_with(".presentation") && type.starts_with("application/vnd.oasis")) return ".odp";
  if (type.ends_with(".spreadsheet")) return ".ods";
  if (type.ends_with(".text")) return ".odt";
  if (type.ends_with("presentationml.presentation")) return ".pptx";
  if (type.ends_with("spreadsheetml.sheet")) return ".xlsx";
  return ".docx";
}

bool may_be_document(std::string_view bytes) {
  // False only for a zip that reads well and is none of the known kinds. Text, a compound file or
  // a damaged zip passes here, and the conversion then says what is wrong with it.
  return sniff_input(bytes) != InputKind::Zip || !read_zip(bytes) || document_kind(bytes) != DocumentKind::Unknown;
}

std::expected<DocumentReport, std::string> convert_document_to(std::string_view bytes,
                                                               const DocumentOptions& options,
                                                               const ByteSink& sink) {
  const InputKind kind = sniff_input(bytes);
  if (kind == InputKind::CompoundFile) {
    // Office stores a password-protected document as a compound file with a stream of this name,
    // and such names are UTF-16. The needle is the raw bytes of the literal without its closing
    // zero: 17 units are 34 bytes, less 2 leaves 32.
    constexpr char16_t name[] = u"EncryptedPackage";
    const std::string_view needle(reinterpret_cast<const char*>(name), sizeof name - 2);
    if (bytes.find(needle) != std::string_view::npos)
      return Fail("the document is encrypted (password-protected); save it without a password first");
    return Fail(std::string(NOT_A_DOCX));
  }
  if (kind != InputKind::Zip) return Fail(std::string(NOT_A_DOCX));
  std::string font = options.target_font;
  if (font.empty()) {
    // Only text in Unicode can fall back on a default font: legacy codes show as the right letters
    // only in a font made for that encoding, so the caller has to name it.
    if (options.target != FontEncoding::Unicode)
      return Fail("converting a document to a legacy encoding needs the name of the legacy font to use");
    font = std::string(DEFAULT_DOCUMENT_FONT);
  }
  for (const std::string* name : {static_cast<const std::string*>(&font), &options.source_font}) {
    if (name->size() > MAX_DOCUMENT_FONT_NAME_BYTES)
      return Fail("a font name must have at most " + std::to_string(MAX_DOCUMENT_FONT_NAME_BYTES) + " bytes");
    // unsigned char matters: with a signed char, the bytes of a non-ASCII name would be negative
    // and taken for control characters.
    for (unsigned char c : *name)
      if (c < 0x20) return Fail("a font name holds a control character");
  }
  if (!is_valid_utf8(font)) return Fail("the font name is not valid UTF-8");

  auto archive = read_zip(bytes);
  if (!archive) return Fail(archive.error());
  const auto find = [&](std::string_view name) -> const ZipEntry* {
    for (const ZipEntry& e : archive->entries)
      if (e.name == name) return &e;
    return nullptr;
  };
  // The dialect is stored inside the function object, which lives until convert_parts returns, so
  // the pointer it gives out stays good that long.
  if (find("ppt/presentation.xml") && !find("word/document.xml"))
    return convert_parts(
        *archive, [dialect = PptxDialect()](std::string_view name) { return is_presentation_text_part(name) ? &dialect : nullptr; },
        options, font, sink);
  if (find("xl/workbook.xml") && !find("word/document.xml")) return convert_workbook(*archive, options, font, sink);
  if (is_open_document(*archive) && !find("word/document.xml"))
    return convert_open_document(*archive, options, font, sink);
  if (!find("word/document.xml"))
    return Fail("not a Word document, a presentation, a workbook or an OpenDocument file: the package has no "
                "word/document.xml, ppt/presentation.xml, xl/workbook.xml or OpenDocument mimetype; .doc files from Word 97\xE2\x80\x93" "2003: save them as .docx first");

  // Theme and styles are both optional, and without them the sheet stays as constructed. The theme
  // is read first because styles in this format can name a font through the theme.
  StyleSheet sheet;
  if (const ZipEntry* theme = find("word/theme/theme1.xml")) {
    auto text = read_zip_entry(*theme);
    if (!text) return Fail(text.error());
    if (auto ok = read_theme(*text, sheet); !ok) return Fail("word/theme/theme1.xml: " + ok.error());
  }
  if (const ZipEntry* styles = find("word/styles.xml")) {
    auto text = read_zip_entry(*styles);
    if (!text) return Fail(text.error());
    if (auto ok = read_styles(*text, sheet); !ok) return Fail("word/styles.xml: " + ok.error());
  }
  const DocxDialect dialect(sheet);
  return convert_parts(
      *archive, [&](std::string_view name) { return is_text_part(name) ? &dialect : nullptr; }, options, font, sink);
}

std::expected<DocumentConversion, std::string> convert_document(std::string_view bytes,
                                                                const DocumentOptions& options) {
  DocumentConversion result;
  // This sink never refuses a piece, so a failure here comes from the conversion, and the bytes
  // gathered so far are dropped with result.
  auto report = convert_document_to(bytes, options, [&](std::string_view piece) {
    result.bytes += piece;
    return true;
  });
  if (!report) return Fail(report.error());
  result.report = std::move(*report);
  return result;
}

std::expected<DocumentReport, DocumentWriteError> write_converted_document(std::string_view bytes,
                                                                          const std::string& out_path,
                                                                          const DocumentOptions& options) {
  std::optional<std::expected<DocumentReport, std::string>> converted;
  // Tells the two kinds of failure apart. When the file refuses a piece, the expression in the
  // sink sets this flag and yields false at once; the conversion then fails as well, but the error
  // is returned with writing set to true.
  bool refused = false;
  auto written = write_file_atomic(out_path, [&](const ByteSink& sink) {
    // A piece the file refused is the file's fault, not the document's.
    converted = convert_document_to(bytes, options,
                                    [&](std::string_view piece) { return sink(piece) || !(refused = true); });
    return converted->has_value();
  });
  if (!*converted && !refused) return std::unexpected(DocumentWriteError{converted->error(), false});
  if (!written) return std::unexpected(DocumentWriteError{written.error(), true});
  return std::move(**converted);
}

std::expected<DocumentReport, std::string> convert_document_file(const std::string& in_path,
                                                                 const std::string& out_path,
                                                                 const DocumentOptions& options) {
  // Checked before anything is read or written, so that the document cannot be overwritten by its
  // own copy.
  if (same_file(in_path, out_path)) return Fail("the converted copy cannot replace the document itself");
  auto bytes = read_whole_file(in_path);
  if (!bytes) return Fail("cannot read " + file_name_of(in_path) + ": " + bytes.error());
  auto written = write_converted_document(*bytes, out_path, options);
  // Only a failed write names the output file; a conversion error is about the document and is
  // passed on as it is.
  if (!written && written.error().writing)
    return Fail("cannot write " + file_name_of(out_path) + ": " + written.error().message);
  if (!written) return Fail(written.error().message);
  return std::move(*written);
}

std::string document_report_json(const DocumentReport& r) {
  // The ordered kind keeps the keys in the order they are set here; the plain one would sort them.
  nlohmann::ordered_json j;
  j["runs_converted"] = r.runs_converted;
  j["chars_converted"] = r.chars_converted;
  j["target_font"] = r.target_font;
  j["fonts_converted"] = r.fonts_converted;
  j["fonts_left_alone"] = r.fonts_left_alone;
  j["unrepresentable_count"] = r.unrepresentable_count;
  nlohmann::ordered_json chars = nlohmann::ordered_json::array();
  for (char32_t c : r.unrepresentable) chars.push_back(encode_utf8(c));
  j["unrepresentable"] = chars;
  // One line, with non-ASCII characters left as UTF-8. A font name taken from a document may hold
  // invalid UTF-8: replace puts U+FFFD there, where the default would throw.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Two runs of nine characters from font A to font B read "Converted 2 runs (9 characters) from A
// to B." The sentences on fonts left alone and on missing characters appear only when there is
// something to tell.
std::string document_report_summary(const DocumentReport& r) {
  auto join = [](const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) {
      if (!s.empty()) s += ", ";
      s += n;
    }
    return s;
  };
  std::string s = "Converted " + std::to_string(r.runs_converted) + " runs (" + std::to_string(r.chars_converted) +
                  " characters)";
  if (!r.fonts_converted.empty()) s += " from " + join(r.fonts_converted);
  s += " to " + r.target_font + ".";
  if (!r.fonts_left_alone.empty()) s += " Left alone: " + join(r.fonts_left_alone) + ".";
  // The number is the full count, while the list names a character once, as itself and its code,
  // like "X (U+0058)".
  if (r.unrepresentable_count > 0) {
    std::string chars;
    for (char32_t c : r.unrepresentable) {
      if (!chars.empty()) chars += ' ';
      chars.append(encode_utf8(c)).append(" (").append(char_text(c)).append(")");
    }
    s.append(" ").append(std::to_string(r.unrepresentable_count)).append(" characters the target font cannot show: ");
    s.append(chars).append(".");
  }
  return s;
}

}  // namespace quillmark
