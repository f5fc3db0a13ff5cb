/*
 * Converts the text of a Word package from one encoding to another and writes a new package.
 * convert_document_to checks the input and options, reads the theme and styles into one
 * StyleSheet, then sends each text part through convert_part. There cut_part reads and checks the
 * XML and queues pieces, while threads run one PartConverter per piece: it gathers neighbouring
 * text into groups, converts each group and splices the edits into the original bytes. Results are
 * put together in part order, and nothing reaches the output until all parts have been converted.
 * The remaining functions wrap this for memory and files and format the report.
 */
#include "desktop/document/docx_convert.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <map>
#include <optional>
#include <set>

#include "core/converter.hpp"
#include "core/text.hpp"
#include "desktop/document/file_io.hpp"
#include "desktop/document/xml_scan.hpp"
#include "desktop/document/zip_archive.hpp"
#include "desktop/fonts/font_names.hpp"

namespace quillmark {
namespace {

constexpr std::string_view W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// The literal is split because a hex escape takes in every hex digit that follows: \x93 directly
// before 2003 would be read as one number.
constexpr std::string_view NOT_A_DOCX =
    "not a Word document (.docx); .doc files from Word 97\xE2\x80\x93" "2003: save them as .docx first";

using Fail = std::unexpected<std::string>;

// ---------- fonts and styles ----------

struct FontAttrs {
  // A value left unset lets the font search go on to the next level; one that is set ends it.
  std::optional<std::string> ascii, ascii_theme, hansi, hansi_theme;
};

// Holds one style's own settings only. What it inherits is found through based_on, where an empty
// string ends the chain.
struct StyleDef {
  std::string based_on;
  FontAttrs fonts;
};

// Filled from the theme and styles parts before any conversion starts and only read afterwards,
// which is why the worker threads can share it without a lock.
struct StyleSheet {
  std::map<std::string, StyleDef, std::less<>> styles;
  FontAttrs defaults;
  std::string default_paragraph;
  std::string default_character;
  std::string major_latin, minor_latin;
};

// The prefix the part binds to the WordprocessingML namespace on its root, with its colon.
std::string w_prefix_of(const XmlToken& root) {
  // The first matching declaration wins. A plain xmlns gives an empty prefix and xmlns:x gives
  // "x:", so callers can put the result straight before a local name.
  for (const XmlAttribute& a : root.attributes) {
    if (decode_xml_text(a.raw_value).value_or("") != W_NS) continue;
    if (a.name == "xmlns") return "";
    if (xml_prefix(a.name) == "xmlns") return std::string(xml_local_name(a.name)) + ":";
  }
  return "w:";
}

FontAttrs font_attrs(const XmlToken& t, const std::string& w) {
  return {xml_attribute(t, w + "ascii"), xml_attribute(t, w + "asciiTheme"), xml_attribute(t, w + "hAnsi"),
          xml_attribute(t, w + "hAnsiTheme")};
}

std::expected<void, std::string> read_theme(std::string_view part, StyleSheet& sheet) {
  XmlScanner sc(part);
  std::string_view in_font;
  for (;;) {
    auto t = sc.next();
    if (!t) return Fail(t.error());
    if (t->kind == XmlTokenKind::End) return {};
    if (t->kind != XmlTokenKind::StartTag) continue;
    const std::string_view local = xml_local_name(t->name);
    if (local == "majorFont" || local == "minorFont") in_font = local;
    if (local == "latin" && !in_font.empty()) {
      std::string& slot = in_font == "majorFont" ? sheet.major_latin : sheet.minor_latin;
      // Keeps the first typeface that is not empty; a later latin element cannot replace it.
      if (slot.empty()) slot = xml_attribute(*t, "typeface").value_or("");
    }
  }
}

std::expected<void, std::string> read_styles(std::string_view part, StyleSheet& sheet) {
  XmlScanner sc(part);
  std::string w = "w:";
  std::vector<std::string_view> path;  // local names of the open elements
  std::string style_id;
  for (;;) {
    auto t = sc.next();
    if (!t) return Fail(t.error());
    if (t->kind == XmlTokenKind::End) return {};
    if (t->kind == XmlTokenKind::EndTag) {
      path.pop_back();
      continue;
    }
    if (t->kind != XmlTokenKind::StartTag) continue;
    if (path.empty()) w = w_prefix_of(*t);
    // Elements with another prefix get an empty name: they keep the depth right but match none of
    // the tests below.
    const std::string_view local = xml_prefix(t->name) == std::string_view(w).substr(0, w.size() ? w.size() - 1 : 0)
                                       ? xml_local_name(t->name)
                                       : std::string_view{};
    // path does not yet hold the current tag, so for styles/style/rPr/rFonts d is 3, path[1] is
    // the style and path[2] the rPr. The fixed depths keep out rFonts in other places, such as the
    // conditional formatting of a table style, which lies one level deeper.
    const std::size_t d = path.size();
    if (local == "style" && d == 1) {
      style_id = xml_attribute(*t, w + "styleId").value_or("");
      const std::string type = xml_attribute(*t, w + "type").value_or("paragraph");
      const std::string def = xml_attribute(*t, w + "default").value_or("");
      sheet.styles[style_id];
      if (def == "1" || def == "true" || def == "on") {
        if (type == "paragraph") sheet.default_paragraph = style_id;
        if (type == "character") sheet.default_character = style_id;
      }
    } else if (local == "basedOn" && d == 2 && path[1] == "style") {
      sheet.styles[style_id].based_on = xml_attribute(*t, w + "val").value_or("");
    } else if (local == "rFonts" && d == 3 && path[1] == "style" && path[2] == "rPr") {
      sheet.styles[style_id].fonts = font_attrs(*t, w);
    } else if (local == "rFonts" && d == 4 && path[1] == "docDefaults" && path[3] == "rPr") {
      sheet.defaults = font_attrs(*t, w);
    }
    // Pushed for self-closing elements as well, so this relies on the scanner reporting an end tag
    // for those too; otherwise the depths would drift.
    path.push_back(local);
  }
}

// A theme reference beats a plain name on the same element. If the theme gave no typeface, the
// reference itself is returned, minorHAnsi for example, so the search still stops at this level.
std::optional<std::string> pick(const FontAttrs& f, bool ascii, const StyleSheet& sheet) {
  const auto& theme = ascii ? f.ascii_theme : f.hansi_theme;
  if (theme) {
    const std::string& name = theme->starts_with("major") ? sheet.major_latin : sheet.minor_latin;
    return name.empty() ? *theme : name;
  }
  return ascii ? f.ascii : f.hansi;
}

// The run's font for text in the ASCII range: its own, else its character style's
// chain, else its paragraph style's chain, else the document defaults.
std::string effective_font(const FontAttrs& direct, const std::string& run_style, const std::string& para_style,
                           const StyleSheet& sheet) {
  std::vector<const FontAttrs*> levels{&direct};
  auto chain = [&](std::string id) {
    // The limit of 32 steps ends a basedOn chain that loops back on itself. An id without a style
    // ends the chain at once.
    for (int i = 0; i < 32 && !id.empty(); ++i) {
      const auto it = sheet.styles.find(id);
      if (it == sheet.styles.end()) break;
      levels.push_back(&it->second.fonts);
      id = it->second.based_on;
    }
  };
  chain(run_style.empty() ? sheet.default_character : run_style);
  chain(para_style.empty() ? sheet.default_paragraph : para_style);
  levels.push_back(&sheet.defaults);
  // The ascii name is looked for through all levels before hAnsi is tried at any of them: an ascii
  // font in the document defaults beats an hAnsi font set on the run itself.
  for (bool ascii : {true, false}) {
    for (const FontAttrs* f : levels)
      if (auto name = pick(*f, ascii, sheet)) return *name;
  }
  return {};
}

// ---------- one part ----------

struct Edit {
  // Byte offsets into the piece's text, with end exclusive. When begin equals end, the text is
  // inserted and nothing is removed.
  std::size_t begin, end;
  std::string text;
};

// A child of a run as the grouping sees it. For a slot, begin and end span the whole element with
// its tags, because the element is replaced as a unit.
struct Item {
  bool slot = false;  // text to convert; otherwise a barrier that ends a group
  std::size_t begin = 0, end = 0;
  std::string text;
  bool sym = false;
  std::string sym_font;
};

// Remembers where a run's property elements stand. Whether the run needs a new font is known only
// when its group is flushed, and by then the scanner has long passed those tags.
struct RunRecord {
  std::size_t open_end = 0;
  std::optional<std::size_t> rpr_begin, rpr_open_end, rpr_end;
  bool rpr_self_closing = false;
  std::optional<std::size_t> rstyle_end;
  std::optional<std::size_t> rfonts_begin, rfonts_end;
  std::vector<std::pair<std::string, std::string>> rfonts_other;  // attributes kept, raw
  FontAttrs direct;
  std::string style;
  std::vector<Item> items;
  bool converted = false;
};

// Indices rather than pointers: the vector of runs grows while a group is waiting, which may move
// its elements.
struct SlotRef {
  std::size_t run, item;
};

// The state of one open paragraph. Paragraphs can nest, as with a text box inside a run, so each
// has its own runs, depths and waiting group, and the outer one carries on where it stopped once
// the inner one closes.
struct ParaCtx {
  std::size_t depth = 0;
  std::string style;
  std::vector<RunRecord> runs;
  std::optional<std::size_t> open_run;  // index into runs while a run is open
  std::size_t run_depth = 0;
  std::vector<SlotRef> group;
  // The w:t being read.
  bool in_t = false, t_bad = false;
  std::size_t t_begin = 0;
  std::string t_raw;
  bool in_rpr = false;
};

// Looks for a character of the Odia block, U+0B00 to U+0B7F. With a Unicode source this test, not
// the font name, picks the runs to convert.
bool has_odia(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const char32_t c = next_scalar(s, i);
    if (c >= 0x0B00 && c <= 0x0B7F) return true;
  }
  return false;
}

// Symbol-charset fonts keep their glyph codes as U+F020-U+F0FF; a glyph code is its low byte.
std::string pua_to_glyph_codes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    // U+F041, for example, has the low byte 41 and becomes the letter A. Characters outside the
    // range pass through unchanged.
    const char32_t c = next_scalar(s, i);
    append_utf8(out, c >= 0xF020 && c <= 0xF0FF ? cp1252_char_for_byte(static_cast<unsigned char>(c & 0xFF)) : c);
  }
  return out;
}

// Reads one to four hex digits. F0B7 and 00B7 both give the byte B7. F010 is reduced to 10, which
// lies below 20 and is refused, and so is 0141, which is above FF and outside F000 to F0FF.
// start_tag turns a refused symbol into a barrier.
std::optional<char32_t> sym_glyph(std::string_view hex) {
  if (hex.empty() || hex.size() > 4) return std::nullopt;
  unsigned v = 0;
  for (char d : hex) {
    int n = -1;
    if (d >= '0' && d <= '9') n = d - '0';
    else if (d >= 'a' && d <= 'f') n = d - 'a' + 10;
    else if (d >= 'A' && d <= 'F') n = d - 'A' + 10;
    if (n < 0) return std::nullopt;
    v = v * 16 + static_cast<unsigned>(n);
  }
  if (v >= 0xF000 && v <= 0xF0FF) v &= 0xFF;
  if (v < 0x20 || v > 0xFF) return std::nullopt;
  return cp1252_char_for_byte(static_cast<unsigned char>(v));
}

// Adds one report's counts and characters to another's, keeping first-seen order.
void add_unrepresentable(DocumentReport& into, std::size_t count, const std::vector<char32_t>& chars) {
  // The count adds up occurrences, while the list holds each character once.
  into.unrepresentable_count += count;
  for (char32_t c : chars)
    if (std::find(into.unrepresentable.begin(), into.unrepresentable.end(), c) == into.unrepresentable.end())
      into.unrepresentable.push_back(c);
}
void add_report(DocumentReport& into, const DocumentReport& from) {
  into.runs_converted += from.runs_converted;
  into.chars_converted += from.chars_converted;
  add_unrepresentable(into, from.unrepresentable_count, from.unrepresentable);
}

// A piece of a part, with its own copy of its bytes: it starts at byte base of the part,
// inside the elements open there (outermost first).
struct Piece {
  std::string text;
  std::size_t base = 0;
  std::vector<std::string> open;
  bool whole = false;  // the piece is the whole part
};

// Copies the names, because the views may point into a buffer whose bytes cut_part is about to
// shift.
std::vector<std::string> owned(const std::vector<std::string_view>& names) {
  return {names.begin(), names.end()};
}

// Reads the part in chunks, checks it and cuts it into pieces of about piece_bytes, each
// after a paragraph that is inside no other, so that every piece converts on its own.
// Each piece goes to on_piece as soon as it is found, with the part's WordprocessingML
// prefix; only the piece being cut and the bytes read past it are held. A damaged entry
// is reported before invalid UTF-8, and that before malformed XML, wherever they are.
std::expected<void, std::string> cut_part(ZipEntryReader& reader, std::size_t piece_bytes,
                                          const std::function<void(Piece&&, const std::string& w)>& on_piece) {
  constexpr std::size_t CHUNK_BYTES = std::size_t{256} << 10;
  std::string buf;               // the part from byte base on
  std::size_t base = 0;
  std::size_t utf8_end = 0;      // buf is valid UTF-8 up to here: the end of a whole character
  std::optional<std::string> bad_utf8;
  bool last = false;
  std::string w = "w:", p_tag = "w:p";
  std::vector<std::string> piece_open;   // open at buf[0], where the piece being cut starts
  std::size_t resume = 0;                // where a scan starts again: after a paragraph inside no other
  std::vector<std::string> resume_open;  // open there
  for (;;) {
    if (!last) {
      // Asks for at least as many new bytes as the tail that will be scanned again. A paragraph
      // longer than a chunk thus doubles the window each time, and the repeated scans stay in
      // proportion to its length.
      auto done = reader.read(buf, std::max(CHUNK_BYTES, buf.size() - resume));
      if (!done) return Fail(done.error());
      last = *done;
    }
    if (bad_utf8) {
      // Only the rest of the entry's check is left.
      buf.clear();
      if (last) return Fail(*bad_utf8);
      continue;
    }
    std::size_t upto = buf.size();
    // A chunk may end inside a character: of a three-byte Odia letter perhaps only two bytes have
    // arrived. Trailing non-ASCII bytes are therefore held back until the next read shows what
    // follows them.
    if (!last)
      while (upto > utf8_end && static_cast<unsigned char>(buf[upto - 1]) >= 0x80) --upto;
    if (const auto bad = first_invalid_utf8(std::string_view(buf).substr(utf8_end, upto - utf8_end))) {
      bad_utf8 = "malformed XML: invalid UTF-8 at byte " + std::to_string(base + utf8_end + *bad);
      continue;
    }
    utf8_end = upto;
    const bool all = last && upto == buf.size();
    std::vector<std::string_view> resume_views(resume_open.begin(), resume_open.end());
    // Starts at resume with the elements open there, not at the start of the piece, so that
    // finished paragraphs are not scanned twice.
    XmlScanner sc(std::string_view(buf).substr(0, upto), base, resume, std::move(resume_views), all);
    std::size_t paragraphs_open = 0;
    std::size_t piece_start = 0;
    std::size_t new_resume = resume;
    std::vector<std::string_view> new_resume_open;
    bool resumed = false;
    std::optional<std::string> error;
    for (;;) {
      auto t = sc.next();
      if (!t) {
        // In an unfinished window the error may only be a token cut off by the window's end, so it
        // is reported on the last window alone. A real error turns up again there, since no scan
        // resumes beyond it.
        error = t.error();
        break;
      }
      if (t->kind == XmlTokenKind::End) break;
      if (t->kind == XmlTokenKind::StartTag) {
        // Only a scan from the very beginning meets the root. Later scans start below it and keep
        // the prefix already found.
        if (sc.depth() == 1) {
          w = w_prefix_of(*t);
          p_tag = w + "p";
        }
        // Nested paragraphs are counted too, so a cut can come only where the count falls back to
        // 0. Starting from 0 is right because each scan begins outside any paragraph.
        if (t->name == p_tag) ++paragraphs_open;
      } else if (t->kind == XmlTokenKind::EndTag && t->name == p_tag && --paragraphs_open == 0) {
        new_resume = t->end;
        new_resume_open = sc.open_elements();
        resumed = true;
        // The size is checked only at such a paragraph end, so pieces overshoot. With a limit of
        // 1024 KiB and paragraphs of 600 KiB, the cut comes after the second one, at 1200 KiB.
        if (t->end - piece_start >= piece_bytes) {
          on_piece({buf.substr(piece_start, t->end - piece_start), base + piece_start, std::move(piece_open)}, w);
          piece_start = t->end;
          piece_open = owned(sc.open_elements());
        }
      }
    }
    if (all) {
      if (error) return Fail(*error);
      // Whatever follows the last cut becomes the final piece, even if it is only closing tags.
      // The sum is 0 only when no cut was made, and then the piece is the whole part.
      on_piece({buf.substr(piece_start), base + piece_start, std::move(piece_open), base + piece_start == 0}, w);
      return {};
    }
    // The window ended (or a token was cut off by it): read on from the last paragraph.
    if (resumed) {
      resume = new_resume;
      // The names may be views into buf or into the old resume_open, so they are copied before
      // either one changes.
      resume_open = owned(new_resume_open);
    }
    // Drops the bytes already handed on and shifts the offsets by the same amount, so that they
    // stay relative to the new front of buf. resume and utf8_end are never below piece_start, so
    // neither can wrap.
    buf.erase(0, piece_start);
    base += piece_start;
    resume -= piece_start;
    utf8_end -= piece_start;
  }
}

// Walks one piece and notes edits against its bytes instead of building a tree. start_tag and
// end_tag fill the run records, end_run sorts a run's items into groups, flush converts a group
// and end_para sets the fonts. convert_part makes a new object for each piece, because the report
// and the font sets only ever grow.
class PartConverter {
 public:
  PartConverter(const DocumentOptions& o, const std::string& font, const StyleSheet& sheet, std::string w)
      : o_(o), font_(font), sheet_(sheet), w_(std::move(w)) {}

  // The piece of the part with its edits applied; changed tells whether there were any.
  std::expected<std::string, std::string> run(const Piece& piece);

  DocumentReport report_;
  std::set<std::string> fonts_converted_;
  std::set<std::string> fonts_left_;
  bool changed = false;

 private:
  // Options, font and sheet are held by reference and must outlive the converter. The prefix is a
  // copy because the root tag may replace it.
  const DocumentOptions& o_;
  const std::string& font_;
  const StyleSheet& sheet_;
  std::string w_;
  std::vector<ParaCtx> paras_;
  std::vector<Edit> edits_;

  bool is_w(std::string_view qname, std::string_view local) const {
    // The length test is needed: "w:pPr" starts with "w:" and ends with "r", and would otherwise
    // pass for a run.
    return qname.size() == w_.size() + local.size() && qname.starts_with(w_) && qname.ends_with(local);
  }
  bool is_source_font(const std::string& name) const {
    // The font named in the options is accepted in addition to the fonts recognised by name, not
    // in place of them.
    if (!o_.source_font.empty() && ascii_iequals(name, o_.source_font)) return true;
    return corresponding_encoding(classify_font_by_name(name)) == o_.source &&
           classify_font_by_name(name) != SystemFontCategory::OdiaUnicode;
  }
  bool legacy_source() const { return o_.source != FontEncoding::Unicode; }

  void start_tag(const XmlToken& t, std::size_t depth);
  void end_tag(const XmlToken& t, std::size_t depth);
  void end_run(ParaCtx& p);
  void flush(ParaCtx& p);
  void end_para(ParaCtx& p);
  std::string rfonts_element(const RunRecord& r) const;
};

void PartConverter::start_tag(const XmlToken& t, std::size_t depth) {
  if (depth == 1) w_ = w_prefix_of(t);
  // A self-closing paragraph has no runs, so no context is opened for it. If it sits inside
  // another paragraph, its end tag does not close the outer one, because the depths differ.
  if (is_w(t.name, "p") && !t.self_closing) {
    paras_.push_back(ParaCtx{});
    paras_.back().depth = depth;
    return;
  }
  if (paras_.empty()) return;
  ParaCtx& p = paras_.back();
  if (!p.open_run) {
    // Runs are accepted at any depth, so those inside a hyperlink count. pStyle must lie exactly
    // two levels below the paragraph, which leaves out the former style recorded by a tracked
    // change.
    if (is_w(t.name, "r") && !t.self_closing) {
      p.runs.push_back(RunRecord{});
      p.runs.back().open_end = t.end;
      p.open_run = p.runs.size() - 1;
      p.run_depth = depth;
    } else if (is_w(t.name, "pStyle") && depth == p.depth + 2) {
      p.style = xml_attribute(t, w_ + "val").value_or("");
    }
    return;
  }
  RunRecord& r = p.runs[*p.open_run];
  if (p.in_t) {
    // An element inside w:t could not be rebuilt from plain text, so this w:t becomes a barrier
    // and stays as it is.
    p.t_bad = true;
    return;
  }
  if (depth == p.run_depth + 1) {
    if (is_w(t.name, "rPr")) {
      r.rpr_begin = t.begin;
      r.rpr_open_end = t.end;
      r.rpr_self_closing = t.self_closing;
      p.in_rpr = true;
    } else if (is_w(t.name, "t")) {
      p.in_t = true;
      p.t_bad = false;
      p.t_begin = t.begin;
      p.t_raw.clear();
    } else if (is_w(t.name, "sym")) {
      Item it;
      it.sym = true;
      it.begin = t.begin;
      it.end = t.end;
      it.sym_font = xml_attribute(t, w_ + "font").value_or("");
      const auto glyph = sym_glyph(xml_attribute(t, w_ + "char").value_or(""));
      it.slot = glyph.has_value();
      if (glyph) append_utf8(it.text, *glyph);
      r.items.push_back(std::move(it));
    } else if (!is_w(t.name, "lastRenderedPageBreak")) {
      // Tabs, breaks, drawings and the like stand between texts on the page, so they end the
      // group. lastRenderedPageBreak only records an earlier layout, and a word may continue
      // across it.
      r.items.push_back(Item{});
    }
  } else if (p.in_rpr && depth == p.run_depth + 2) {
    // This depth means a direct child of rPr. Former properties kept in an rPrChange lie deeper
    // and are ignored.
    if (is_w(t.name, "rStyle")) {
      r.style = xml_attribute(t, w_ + "val").value_or("");
      r.rstyle_end = t.end;  // finished at its end tag
    } else if (is_w(t.name, "rFonts")) {
      r.rfonts_begin = t.begin;
      r.direct = font_attrs(t, w_);
      for (const XmlAttribute& a : t.attributes) {
        const std::string_view n = a.name;
        if (n == w_ + "ascii" || n == w_ + "hAnsi" || n == w_ + "eastAsia" || n == w_ + "cs" ||
            n == w_ + "asciiTheme" || n == w_ + "hAnsiTheme" || n == w_ + "eastAsiaTheme" || n == w_ + "cstheme")
          continue;
        // Attributes that name no font, such as w:hint, are kept in raw form and so can be written
        // back without escaping them again.
        r.rfonts_other.emplace_back(std::string(a.name), std::string(a.raw_value));
      }
    }
  }
}

void PartConverter::end_tag(const XmlToken& t, std::size_t depth) {
  // depth: of the element being closed
  if (paras_.empty()) return;
  ParaCtx& p = paras_.back();
  if (is_w(t.name, "p") && depth == p.depth && !p.open_run) {
    end_para(p);
    paras_.pop_back();
    return;
  }
  if (!p.open_run) return;
  RunRecord& r = p.runs[*p.open_run];
  // Elements nested in a run may close at greater depths; only the end tag at the run's own depth
  // finishes it.
  if (depth == p.run_depth) {
    end_run(p);
    return;
  }
  if (depth == p.run_depth + 1) {
    if (p.in_t) {
      p.in_t = false;
      Item it;
      it.begin = p.t_begin;
      it.end = t.end;
      it.slot = !p.t_bad;
      it.text = std::move(p.t_raw);
      r.items.push_back(std::move(it));
    }
    if (p.in_rpr) {
      p.in_rpr = false;
      r.rpr_end = t.end;
    }
  } else if (p.in_rpr && depth == p.run_depth + 2) {
    if (is_w(t.name, "rStyle")) r.rstyle_end = t.end;
    if (is_w(t.name, "rFonts")) r.rfonts_end = t.end;
  }
}

// Decides which items of the closed run join the waiting group. The group stays open at the end of
// the run, so a word spread over several runs is still converted in one go.
void PartConverter::end_run(ParaCtx& p) {
  RunRecord& r = p.runs[*p.open_run];
  const std::size_t index = *p.open_run;
  p.open_run.reset();
  const std::string name = effective_font(r.direct, r.style, p.style, sheet_);
  bool has_text = false;
  bool candidate = false;
  for (const Item& it : r.items) has_text = has_text || (!it.sym && !it.text.empty());
  // With a legacy source the same bytes mean different letters in different fonts, so the font
  // name decides. With a Unicode source the text speaks for itself, and one Odia character in a
  // slot is enough.
  if (legacy_source()) {
    candidate = is_source_font(name);
  } else {
    for (const Item& it : r.items) candidate = candidate || (!it.sym && it.slot && has_odia(it.text));
  }
  if (has_text && !candidate && !name.empty()) fonts_left_.insert(name);
  for (std::size_t i = 0; i < r.items.size(); ++i) {
    Item& it = r.items[i];
    // A symbol names its own font and is judged by that, not by the run's font. With a Unicode
    // source symbols are not taken and act as barriers.
    bool take = it.slot && (it.sym ? legacy_source() && is_source_font(it.sym_font) : candidate);
    if (take && it.sym) fonts_converted_.insert(it.sym_font);
    if (take && !it.sym && legacy_source()) it.text = pua_to_glyph_codes(it.text);
    if (take) {
      p.group.push_back({index, i});
    } else {
      flush(p);
    }
  }
  // With a Unicode source a run can qualify although no level names a font; it is then listed as
  // "(default)".
  if (candidate && has_text) fonts_converted_.insert(name.empty() ? "(default)" : name);
}

bool is_cut_byte(unsigned char b, FontEncoding source) { return is_safe_split_byte(b, source); }

// Converts the group's text as one and hands it back to its slots: only at the safe
// cuts between slots does a slot start a new piece; the slots within a piece are
// joined into the first of them.
void PartConverter::flush(ParaCtx& p) {
  if (p.group.empty()) return;
  std::string all;
  std::vector<std::size_t> offsets;
  for (const SlotRef& s : p.group) {
    offsets.push_back(all.size());
    all += p.runs[s.run].items[s.item].text;
  }
  std::vector<std::string> out(p.group.size());
  // Slots of 3, 0 and 4 bytes have the offsets 0, 3 and 3. If a cut is allowed at 3, slot 0 gets
  // the first piece, and the second, starting at slot 1, passes over that empty slot and goes into
  // slot 2. If not, the text of all 7 bytes goes into slot 0 and slot 2 is emptied.
  std::size_t piece_start = 0;
  std::size_t piece_slot = 0;
  auto emit = [&](std::size_t end, std::size_t next_slot) {
    if (end > piece_start) {
      // The piece's text goes into its first slot that has any.
      std::size_t target = piece_slot;
      while (target + 1 < next_slot && offsets[target] == offsets[target + 1]) ++target;
      const ConversionResult c = convert_batch(std::string_view(all).substr(piece_start, end - piece_start),
                                               o_.source, o_.target);
      out[target] = c.output;
      report_.chars_converted += c.input_chars;
      add_unrepresentable(report_, c.unrepresentable_count, c.unrepresentable);
    }
    piece_start = end;
    piece_slot = next_slot;
  };
  for (std::size_t i = 1; i < p.group.size(); ++i) {
    const std::size_t at = offsets[i];
    // A boundary at the start of the piece or at the end of the text would cut off nothing. Past
    // this test at is above 0, so the byte before it can be read; a suitable byte on either side
    // is enough to cut.
    if (at == piece_start || at == all.size()) continue;
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(all[k]); };
    if (is_cut_byte(b(at), o_.source) || is_cut_byte(b(at - 1), o_.source)) emit(at, i);
  }
  emit(all.size(), p.group.size());

  for (std::size_t i = 0; i < p.group.size(); ++i) {
    RunRecord& r = p.runs[p.group[i].run];
    const Item& it = r.items[p.group[i].item];
    // A run may have slots in several groups, for example when a tab divides it, but is counted
    // once. It is marked even if its text comes out the same, because it takes the new font all
    // the same.
    if (!r.converted) {
      r.converted = true;
      ++report_.runs_converted;
    }
    // Text that did not change keeps its original bytes. A symbol is rewritten in any case, since
    // its w:sym has to become a w:t.
    if (!it.sym && out[i] == it.text) continue;
    std::string e;
    const std::string_view text = out[i];
    const std::string tag = w_ + "t";
    if (text.empty()) {
      e = "<" + tag + "/>";
    } else {
      // Without xml:space="preserve" Word drops white space at the edges of a w:t, and words in
      // neighbouring runs would run together.
      const bool edge_space = is_white_space(*first_scalar(text)) || text.back() == ' ' || text.back() == '\t' ||
                              text.back() == '\n';
      e = "<" + tag + (edge_space ? " xml:space=\"preserve\">" : ">") + escape_xml(text) + "</" + tag + ">";
    }
    edits_.push_back({it.begin, it.end, std::move(e)});
  }
  p.group.clear();
}

// Gives the target font to all four kinds of text. The theme attributes are left out, because a
// theme reference would win over the plain name.
std::string PartConverter::rfonts_element(const RunRecord& r) const {
  std::string e = "<" + w_ + "rFonts";
  for (const auto& [n, v] : r.rfonts_other) e += " " + n + "=\"" + v + "\"";
  const std::string f = escape_xml(font_);
  for (std::string_view a : {"ascii", "hAnsi", "eastAsia", "cs"}) e += " " + w_ + std::string(a) + "=\"" + f + "\"";
  return e + "/>";
}

void PartConverter::end_para(ParaCtx& p) {
  // Must come before the loop: flushing the last group is what marks its runs as converted.
  flush(p);
  for (const RunRecord& r : p.runs) {
    if (!r.converted) continue;
    const std::string fonts = rfonts_element(r);
    const std::string rpr = w_ + "rPr";
    // Replaces an existing rFonts; failing that, opens up a self-closing rPr, inserts into an
    // ordinary one, or adds an rPr straight after the run's start tag. The schema puts rPr first
    // in a run and rStyle first in rPr, which fixes the places for insertion.
    if (r.rfonts_begin && r.rfonts_end) {
      edits_.push_back({*r.rfonts_begin, *r.rfonts_end, fonts});
    } else if (r.rpr_begin && r.rpr_self_closing) {
      edits_.push_back({*r.rpr_begin, *r.rpr_open_end, "<" + rpr + ">" + fonts + "</" + rpr + ">"});
    } else if (r.rpr_begin) {
      const std::size_t at = r.rstyle_end.value_or(*r.rpr_open_end);
      edits_.push_back({at, at, fonts});
    } else {
      edits_.push_back({r.open_end, r.open_end, "<" + rpr + ">" + fonts + "</" + rpr + ">"});
    }
  }
}

std::expected<std::string, std::string> PartConverter::run(const Piece& piece) {
  const std::string_view part = piece.text;
  // The final false allows the text to end with elements still open, as it does in a piece cut
  // from the middle of a part.
  XmlScanner sc(part, piece.base, 0, std::vector<std::string_view>(piece.open.begin(), piece.open.end()), false);
  for (;;) {
    auto t = sc.next();
    if (!t) return Fail(t.error());
    if (t->kind == XmlTokenKind::End) break;
    if (t->kind == XmlTokenKind::StartTag) {
      start_tag(*t, sc.depth());
    } else if (t->kind == XmlTokenKind::EndTag) {
      // The scanner has already left the element, so the element's own depth is one more than the
      // scanner now reports.
      end_tag(*t, sc.depth() + 1);
    } else if (!paras_.empty() && paras_.back().in_t) {
      ParaCtx& p = paras_.back();
      // CDATA is literal: "&amp;" in it means those five characters and must not be decoded.
      if (t->cdata) {
        p.t_raw += t->raw_text;
      } else {
        auto text = decode_xml_text(t->raw_text);
        if (!text) return Fail("malformed XML: bad reference");
        p.t_raw += *text;
      }
    }
  }
  changed = !edits_.empty();
  // Edits arrive out of order: fonts are noted after the texts, and an inner paragraph before the
  // outer one. At the same begin, an insertion has the smaller end and goes first, so a new rPr at
  // 120 to 120 lands before the w:t replaced from 120 to 150.
  std::stable_sort(edits_.begin(), edits_.end(),
                   [](const Edit& a, const Edit& b) { return a.begin != b.begin ? a.begin < b.begin : a.end < b.end; });
  const std::size_t size = part.size();
  std::string out;
  out.reserve(size + size / 4);
  std::size_t at = 0;
  for (const Edit& e : edits_) {
    // Copies the bytes between two edits as they are. Edits must not overlap, or the length
    // e.begin - at would wrap.
    out.append(part.substr(at, e.begin - at));
    out += e.text;
    at = e.end;
  }
  out.append(part.substr(at));
  std::vector<Edit>().swap(edits_);  // the report stays; the edits are done with
  return out;
}

// Pieces of this size let a large part convert on several threads.
constexpr std::size_t PART_PIECE_BYTES = std::size_t{1} << 20;

struct PartResult {
  std::optional<DeflatedEntry> deflated;  // none when nothing changed
  DocumentReport report;
  std::set<std::string> fonts_converted, fonts_left;
};

// The part converted piece by piece on up to PARALLEL_MAX_THREADS threads, which take
// each piece while the rest is still being read and checked. The reading waits while
// pieces are queued for every thread, so that the unpacked part is never held whole.
std::expected<PartResult, std::string> convert_part(const ZipEntry& entry, const DocumentOptions& options,
                                                   const std::string& font, const StyleSheet& sheet) {
  ZipEntryReader reader(entry);
  std::mutex m;
  std::condition_variable ready, taken;
  std::deque<std::pair<Piece, std::string>> pieces;  // with the prefix; the text dropped once taken
  // Deques, because adding at the back leaves references to earlier elements valid: a worker keeps
  // using its worker and out entries without the lock while the reader adds more. The three deques
  // grow together under the lock, so one index fits all.
  std::deque<std::optional<PartConverter>> workers;
  // What each piece gives, deflated at once so that the converted part is never held
  // whole: the whole part alone waits, to be deflated for size below.
  std::deque<std::expected<DeflatedPiece, std::string>> outs;
  std::size_t next = 0;
  bool done = false;
  auto work = [&] {
    for (;;) {
      std::unique_lock lock(m);
      // done alone does not stop a thread: it returns only when no piece is left to take.
      ready.wait(lock, [&] { return next < pieces.size() || done; });
      if (next >= pieces.size()) return;
      const std::size_t i = next++;
      Piece piece = std::move(pieces[i].first);
      const std::string& w = pieces[i].second;
      std::optional<PartConverter>& worker = workers[i];
      auto& out = outs[i];
      worker.emplace(options, font, sheet, w);
      // The shared deques have been indexed by now, so the slow conversion can run without the
      // lock.
      lock.unlock();
      taken.notify_one();
      auto text = worker->run(piece);
      if (!text)
        out = std::unexpected(text.error());
      else if (piece.whole)
        out = DeflatedPiece{worker->changed ? std::move(*text) : std::string(), 0, 0};
      else
        out = deflate_piece(worker->changed ? *text : piece.text);
    }
  };
  // hardware_concurrency may return 0, hence the floor of 1. The calling thread is included, so a
  // count of 8 starts 7 pool threads.
  const unsigned threads = std::min(std::max(1u, std::thread::hardware_concurrency()), PARALLEL_MAX_THREADS);
  std::expected<void, std::string> checked;
  {
    // Leaving this block joins the pool, so the code after it can read the results without the
    // lock.
    std::vector<std::jthread> pool;
    // Small parts are one piece: no thread is started for them.
    if (entry.uncompressed_size > PART_PIECE_BYTES)
      for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    checked = cut_part(reader, PART_PIECE_BYTES, [&](Piece&& piece, const std::string& w) {
      std::unique_lock lock(m);
      // Holds the reader back while as many pieces are queued as the pool has threads. With an
      // empty pool nobody would take a piece and the wait would never end, so the pieces stay
      // queued for the work() call below.
      if (!pool.empty()) taken.wait(lock, [&] { return pieces.size() - next < pool.size(); });
      pieces.emplace_back(std::move(piece), w);
      workers.emplace_back();
      outs.emplace_back(std::unexpected(std::string("not converted")));
      ready.notify_one();
    });
    {
      std::lock_guard lock(m);
      // Set under the lock; otherwise a worker could test the condition just before the change and
      // then sleep through the notification.
      done = true;
      // A part found malformed: the pieces not yet taken are left alone.
      if (!checked) next = pieces.size();
    }
    ready.notify_all();
    // Having finished reading, this thread helps to empty the queue. Without a pool it converts
    // everything itself.
    work();
  }
  if (!checked) return Fail(checked.error());
  const std::size_t n = pieces.size();
  PartResult result;
  bool changed = false;
  // Goes by part order, not by which thread finished first, so the order of the listed characters
  // and the choice among several errors do not depend on timing.
  for (std::size_t i = 0; i < n; ++i) {
    if (!outs[i]) return Fail(outs[i].error());
    changed = changed || workers[i]->changed;
    add_report(result.report, workers[i]->report_);
    result.fonts_converted.merge(workers[i]->fonts_converted_);
    result.fonts_left.merge(workers[i]->fonts_left_);
  }
  if (!changed) return result;
  // The piece's text has been moved away, but whole is a plain bool and keeps its value through
  // the move.
  if (n == 1 && pieces[0].first.whole) {
    result.deflated = deflate_entry(std::span(&outs[0]->data, 1));
    return result;
  }
  std::vector<DeflatedPiece> deflated;
  deflated.reserve(n);
  for (std::size_t i = 0; i < n; ++i) deflated.push_back(std::move(*outs[i]));
  result.deflated = join_deflated(deflated);
  return result;
}

bool is_text_part(std::string_view name) {
  if (name == "word/document.xml" || name == "word/footnotes.xml" || name == "word/endnotes.xml" ||
      name == "word/comments.xml")
    return true;
  for (std::string_view kind : {"word/header", "word/footer"}) {
    if (!name.starts_with(kind) || !name.ends_with(".xml")) continue;
    // The 4 is the length of ".xml". "word/header12.xml" leaves "12"; "word/header.xml" leaves
    // nothing, which all_of accepts as well.
    const std::string_view digits = name.substr(kind.size(), name.size() - kind.size() - 4);
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
  }
  return false;
}

std::string char_text(char32_t c) {
  char buf[16];
  // Pads to four digits, so 0xB15 gives "U+0B15". Even eight digits need only 11 bytes with the
  // closing zero.
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

}  // namespace

InputKind sniff_input(std::string_view b) {
  // The lengths are given so that exactly four bytes are compared. The second signature is that of
  // an archive without entries.
  if (b.starts_with(std::string_view("PK\x03\x04", 4)) || b.starts_with(std::string_view("PK\x05\x06", 4)))
    return InputKind::Zip;
  // Old .doc files and password-protected .docx files both come in this container;
  // convert_document_to tells them apart.
  if (b.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return InputKind::CompoundFile;
  return InputKind::Text;
}

std::expected<DocumentReport, std::string> convert_document_to(std::string_view bytes,
                                                               const DocumentOptions& options,
                                                               const ByteSink& sink) {
  const InputKind kind = sniff_input(bytes);
  if (kind == InputKind::CompoundFile) {
    constexpr char16_t name[] = u"EncryptedPackage";
    // Stream names in a compound file are UTF-16, so the search is for the 32 bytes of the 16
    // characters; the 2 taken off are the closing zero.
    const std::string_view needle(reinterpret_cast<const char*>(name), sizeof name - 2);
    if (bytes.find(needle) != std::string_view::npos)
      return Fail("the document is encrypted (password-protected); save it without a password first");
    return Fail(std::string(NOT_A_DOCX));
  }
  if (kind != InputKind::Zip) return Fail(std::string(NOT_A_DOCX));
  std::string font = options.target_font;
  // Text in a legacy encoding is readable only in a font made for it, so a default exists for a
  // Unicode target alone.
  if (font.empty()) {
    if (options.target != FontEncoding::Unicode)
      return Fail("converting a document to a legacy encoding needs the name of the legacy font to use");
    font = std::string(DEFAULT_DOCUMENT_FONT);
  }
  for (const std::string* name : {static_cast<const std::string*>(&font), &options.source_font}) {
    if (name->size() > MAX_DOCUMENT_FONT_NAME_BYTES)
      return Fail("a font name must have at most " + std::to_string(MAX_DOCUMENT_FONT_NAME_BYTES) + " bytes");
    for (unsigned char c : *name)
      if (c < 0x20) return Fail("a font name holds a control character");
  }
  // Only the target font is written into the XML. The source font is merely compared with names
  // and needs no such check.
  if (!is_valid_utf8(font)) return Fail("the font name is not valid UTF-8");

  auto archive = read_zip(bytes);
  if (!archive) return Fail(archive.error());
  const auto find = [&](std::string_view name) -> const ZipEntry* {
    for (const ZipEntry& e : archive->entries)
      if (e.name == name) return &e;
    return nullptr;
  };
  if (!find("word/document.xml"))
    return Fail("not a Word document: the package has no word/document.xml; .doc files from Word 97\xE2\x80\x93"
                "2003: save them as .docx first");

  // Both parts may be absent. The sheet then stays empty, and effective_font finds only what the
  // runs set directly.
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

  DocumentConversion result;
  result.report.target_font = font;
  std::set<std::string> converted, left;
  // Runs parallel to the archive's entries by index; an empty place marks an entry with nothing to
  // replace.
  std::vector<std::optional<DeflatedEntry>> replacements(archive->entries.size());
  for (std::size_t i = 0; i < archive->entries.size(); ++i) {
    const ZipEntry& e = archive->entries[i];
    if (!is_text_part(e.name)) continue;
    auto part = convert_part(e, options, font, sheet);
    if (!part) return Fail(std::string(e.name) + ": " + part.error());
    replacements[i] = std::move(part->deflated);
    add_report(result.report, part->report);
    converted.merge(part->fonts_converted);
    left.merge(part->fonts_left);
  }
  result.report.fonts_converted.assign(converted.begin(), converted.end());
  result.report.fonts_left_alone.assign(left.begin(), left.end());
  // The first use of sink: an error in the document or the options has returned before any output
  // is produced.
  if (auto out = write_zip_to(*archive, replacements, sink); !out) return Fail(out.error());
  return std::move(result.report);
}

std::expected<DocumentConversion, std::string> convert_document(std::string_view bytes,
                                                                const DocumentOptions& options) {
  DocumentConversion result;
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
  // Checked before anything is read or written, so the source document is never the file being
  // replaced.
  if (same_file(in_path, out_path)) return Fail("the converted copy cannot replace the document itself");
  auto bytes = read_whole_file(in_path);
  if (!bytes) return Fail("cannot read " + file_name_of(in_path) + ": " + bytes.error());
  auto written = write_converted_document(*bytes, out_path, options);
  // The writing flag tells a failure of the output file from one of the document, whose message
  // already stands on its own.
  if (!written && written.error().writing)
    return Fail("cannot write " + file_name_of(out_path) + ": " + written.error().message);
  if (!written) return Fail(written.error().message);
  return std::move(*written);
}

std::string document_report_json(const DocumentReport& r) {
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
  // By default dump throws on invalid UTF-8; replace puts U+FFFD there instead, so an odd font
  // name cannot make the report fail. The -1 keeps it on one line.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string document_report_summary(const DocumentReport& r) {
  auto join = [](const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) {
      if (!s.empty()) s += ", ";
      s += n;
    }
    return s;
  };
  // Two runs of 15 characters in all, from fonts A and B to C, give "Converted 2 runs (15
  // characters) from A, B to C."
  std::string s = "Converted " + std::to_string(r.runs_converted) + " runs (" + std::to_string(r.chars_converted) +
                  " characters)";
  if (!r.fonts_converted.empty()) s += " from " + join(r.fonts_converted);
  s += " to " + r.target_font + ".";
  if (!r.fonts_left_alone.empty()) s += " Left alone: " + join(r.fonts_left_alone) + ".";
  // The number counts occurrences and the list shows distinct characters, so 5 may stand before a
  // list of only 2.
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
