/*
 * Rewrites an XML part, or a piece of one, so that text in the source encoding is converted where
 * it stands and the bytes around the edits are copied unchanged. run scans the tokens, while
 * start_tag and end_tag follow open paragraphs and runs by depth and gather text into items.
 * end_run decides which items convert and queues their segments, flush converts the queue as one
 * string, and end_para turns the results into byte edits, which run sorts and splices in. The
 * dialect answers what differs between formats; fonts and counts collect in the owner.
 */
#include "desktop/document/text_runs.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "core/converter.hpp"
#include "core/text.hpp"
#include "desktop/document/run_text.hpp"
#include "desktop/document/xml_scan.hpp"
#include "desktop/fonts/font_names.hpp"

namespace quillmark {
namespace {

using Fail = std::unexpected<std::string>;

// Replaces bytes begin to end of the piece being read; with begin equal to end it inserts.
struct Edit {
  std::size_t begin, end;
  std::string text;
};

// Indices and not pointers, since runs and items may still be added, and their vectors
// reallocated, while a group waits.
struct SlotRef {
  std::size_t run, item, segment;
};

// One open paragraph. They stack, because a run may hold a text box with paragraphs of its own,
// and the outer run goes on once the inner paragraph has ended.
struct ParaCtx {
  std::size_t depth = 0;
  ParaStyle para;
  std::vector<RunRecord> runs;
  std::optional<std::size_t> open_run;  // index into runs while a run is open
  std::size_t run_depth = 0;
  // Segments waiting to be converted as one text. They may come from several runs, so a syllable
  // split by formatting still converts whole.
  std::vector<SlotRef> group;
  // The w:t or w:delText being read.
  bool in_t = false, t_bad = false;
  std::size_t t_begin = 0;
  std::string_view t_tag;
  std::string t_raw;
  bool in_rpr = false;
};

// Symbol-charset fonts keep their glyph codes as U+F020-U+F0FF; a glyph code is its low byte.
std::string pua_to_glyph_codes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const char32_t c = next_scalar(s, i);
    append_utf8(out, c >= 0xF020 && c <= 0xF0FF ? cp1252_char_for_byte(static_cast<unsigned char>(c & 0xFF)) : c);
  }
  return out;
}

// Reads a symbol's code of one to four hex digits: F0B7 and 00B7 both give byte B7. F010 comes out
// below 20 hex and 2022 above FF, so both give nothing and the symbol is left as it is.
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

void add_unrepresentable(DocumentReport& into, std::size_t count, const std::vector<char32_t>& chars) {
  into.unrepresentable_count += count;
  for (char32_t c : chars)
    if (std::find(into.unrepresentable.begin(), into.unrepresentable.end(), c) == into.unrepresentable.end())
      into.unrepresentable.push_back(c);
}

}  // namespace

// Searches the root's namespace declarations: xmlns:w bound to ns gives w with its colon, a
// default declaration gives an empty prefix. The first match in attribute order wins.
std::string prefix_of(const XmlToken& root, std::string_view ns, std::string_view fallback) {
  for (const XmlAttribute& a : root.attributes) {
    if (decode_xml_text(a.raw_value).value_or("") != ns) continue;
    if (a.name == "xmlns") return "";
    if (xml_prefix(a.name) == "xmlns") return std::string(xml_local_name(a.name)) + ":";
  }
  return std::string(fallback);
}

std::string space_preserving_text(const std::string& prefix, std::string_view tag_local, std::string_view text) {
  const std::string tag = prefix + std::string(tag_local);
  if (text.empty()) return "<" + tag + "/>";
  const bool edge_space =
      is_white_space(*first_scalar(text)) || text.back() == ' ' || text.back() == '\t' || text.back() == '\n';
  return "<" + tag + (edge_space ? " xml:space=\"preserve\">" : ">") + escape_xml(text) + "</" + tag + ">";
}

// Gives the run's own opening tag with its attributes, ready to take children: a self-closing one
// loses its slash and the white space before it. Empty when the run has no properties.
std::string RprEdit::open_tag() const {
  if (!run.rpr_begin) return {};
  std::string_view tag = part.substr(*run.rpr_begin, *run.rpr_open_end - *run.rpr_begin);
  if (!run.rpr_self_closing) return std::string(tag);
  tag.remove_suffix(2);  // "/>"
  while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t' || tag.back() == '\n' || tag.back() == '\r'))
    tag.remove_suffix(1);
  return std::string(tag) + ">";
}

// A font named in the options matches whatever its category. Otherwise the name must classify to
// the source encoding, and neither an Odia Unicode font nor a face named for another script
// passes.
bool is_document_source_font(const std::string& name, const DocumentOptions& o) {
  if (!o.source_font.empty() && ascii_iequals(name, o.source_font)) return true;
  const SystemFontCategory c = classify_font_by_name(name);
  return c != SystemFontCategory::OdiaUnicode && corresponding_encoding(c) == o.source &&
         !names_other_script_face(name);
}

// Lives from one call of run to the next, so that a part may come in pieces: the prefix, the
// pending paragraph style and the paragraph count carry over. Recorded offsets count from the
// start of the piece in hand, so a paragraph has to begin and end in the same piece.
struct PartConverter::State {
  PartConverter& owner;
  const DocumentOptions& o_;
  const std::string& font_;
  const RunDialect& d_;
  std::string w_;  // the prefix of the dialect's namespace, with its colon
  std::string_view part_;
  std::vector<ParaCtx> paras_;
  std::vector<Edit> edits_;
  ParaStyle next_para_;
  std::size_t paragraphs_ = 0;

  bool is_w(std::string_view qname, std::string_view local) const {
    return qname.size() == w_.size() + local.size() && qname.starts_with(w_) && qname.ends_with(local);
  }
  std::string_view w_local(std::string_view qname) const {
    return qname.starts_with(w_) ? qname.substr(w_.size()) : qname;
  }
  bool ours(std::string_view qname) const {
    return w_.empty() ? xml_prefix(qname).empty() : qname.starts_with(w_) && xml_prefix(qname).size() + 1 == w_.size();
  }
  bool legacy_source() const { return o_.source != FontEncoding::Unicode; }

  void start_tag(const XmlToken& t, std::size_t depth);
  void end_tag(const XmlToken& t, std::size_t depth);
  void end_run(ParaCtx& p);
  void flush(ParaCtx& p);
  void end_para(ParaCtx& p);
};

void PartConverter::State::start_tag(const XmlToken& t, std::size_t depth) {
  // The root settles the prefix; a piece that starts below it uses the one given to the
  // constructor or found earlier.
  if (depth == 1) w_ = prefix_of(t, d_.ns(), d_.usual_prefix());
  // Inside a run's text or properties nothing else begins, not even a paragraph: edits
  // there would fall inside the text's or the properties' own.
  if (!paras_.empty() && paras_.back().open_run && (paras_.back().in_t || paras_.back().in_rpr)) {
    ParaCtx& p = paras_.back();
    RunRecord& r = p.runs[*p.open_run];
    if (p.in_t) {
      // Text with an element inside is given up: its item gets no slot, and its bytes stay.
      p.t_bad = true;
    } else if (depth == p.run_depth + 2) {
      const std::string_view local = w_local(t.name);
      r.children.push_back({local, t.begin, t.end});
      d_.read_rpr_child(t, local, w_, r);
    }
    return;
  }
  const bool own = ours(t.name);
  if (own && d_.is_paragraph(w_local(t.name)) && !t.self_closing) {
    paras_.push_back(ParaCtx{});
    paras_.back().depth = depth;
    paras_.back().para = next_para_;
    paras_.back().para.ordinal = paragraphs_++;
    return;
  }
  if (paras_.empty()) {
    if (own) d_.observe(t, w_local(t.name), w_, next_para_);
    return;
  }
  ParaCtx& p = paras_.back();
  if (!p.open_run && own && depth == p.depth + 1 && d_.is_bare_text(w_local(t.name))) {
    // A run of its own around the text, which then reads as a run's.
    p.runs.push_back(RunRecord{});
    p.runs.back().open_end = t.begin;
    p.runs.back().implicit = true;
    p.open_run = p.runs.size() - 1;
    // Treats the paragraph as the run, so that the text lies one level below it like a real run's:
    // with the paragraph at depth 3 and the text at 4, run_depth is 3.
    p.run_depth = depth - 1;
  }
  if (!p.open_run) {
    if (is_w(t.name, "r") && !t.self_closing) {
      p.runs.push_back(RunRecord{});
      p.runs.back().open_end = t.end;
      p.open_run = p.runs.size() - 1;
      p.run_depth = depth;
    } else if (depth == p.depth + 2 && ours(t.name)) {
      // Two levels down is where the children of the paragraph's properties stand; children of
      // other elements in the paragraph come here too.
      d_.read_para(t, w_local(t.name), w_, p.para);
    } else if (depth == p.depth + 1 && ours(t.name) && d_.breaks_between_runs(w_local(t.name))) {
      // Text on the two sides of such an element must not convert as one.
      flush(p);
    }
    return;
  }
  RunRecord& r = p.runs[*p.open_run];
  if (depth == p.run_depth + 1) {
    const std::string_view local = ours(t.name) ? w_local(t.name) : std::string_view{};
    if (local == "rPr") {
      r.rpr_begin = t.begin;
      r.rpr_open_end = t.end;
      r.rpr_self_closing = t.self_closing;
      p.in_rpr = true;
    } else if (!local.empty() && d_.is_text(local)) {
      p.in_t = true;
      p.t_bad = false;
      p.t_begin = t.begin;
      p.t_tag = local;
      p.t_raw.clear();
    } else if (!local.empty() && d_.is_symbol(local)) {
      RunItem it;
      it.sym = true;
      it.begin = t.begin;
      it.end = t.end;
      it.tag = "t";
      it.sym_font = xml_attribute(t, w_ + "font").value_or("");
      const auto glyph = sym_glyph(xml_attribute(t, w_ + "char").value_or(""));
      it.slot = glyph.has_value();
      if (glyph) append_utf8(it.text, *glyph);
      r.items.push_back(std::move(it));
    } else if (local.empty() || !d_.ignored_in_run(local)) {
      // A blank item has no slot, so end_run leaves it in place and parts the text around it.
      // Elements that the dialect ignores add no item and let the text join across them.
      r.items.push_back(RunItem{});
    }
  }
}

void PartConverter::State::end_tag(const XmlToken& t, std::size_t depth) {
  // depth: of the element being closed
  if (paras_.empty()) return;
  ParaCtx& p = paras_.back();
  if (ours(t.name) && d_.is_paragraph(w_local(t.name)) && depth == p.depth && !p.open_run) {
    end_para(p);
    paras_.pop_back();
    return;
  }
  if (!p.open_run) return;
  RunRecord& r = p.runs[*p.open_run];
  if (depth == p.run_depth) {
    end_run(p);
    return;
  }
  if (depth == p.run_depth + 1) {
    if (p.in_t) {
      p.in_t = false;
      RunItem it;
      it.begin = p.t_begin;
      it.end = t.end;
      it.slot = !p.t_bad;
      it.tag = p.t_tag;
      it.text = std::move(p.t_raw);
      r.items.push_back(std::move(it));
      // Bare text has no run element to close, so its run ends with it.
      if (r.implicit) end_run(p);
      return;
    }
    if (p.in_rpr) {
      p.in_rpr = false;
      r.rpr_end = t.end;
    }
  } else if (p.in_rpr && depth == p.run_depth + 2 && !r.children.empty()) {
    // The child was recorded with its opening tag alone; its range now reaches the end of the
    // element, content included.
    r.children.back().end = t.end;
  }
}
// Settles by the run's font, or from Unicode by the presence of Odia, whether its text converts,
// and queues the segments that do. The group stays open when the run closes, so that the next
// run's text can join it; an item or segment that is kept flushes it first.
void PartConverter::State::end_run(ParaCtx& p) {
  RunRecord& r = p.runs[*p.open_run];
  const std::size_t index = *p.open_run;
  p.open_run.reset();
  const std::string name = d_.run_font(r, p.para);
  bool has_text = false, candidate = false;
  for (const RunItem& it : r.items) has_text = has_text || (!it.sym && !it.text.empty());
  if (legacy_source()) {
    candidate = is_document_source_font(name, o_);
  } else {
    for (const RunItem& it : r.items) candidate = candidate || (!it.sym && it.slot && holds_odia(it.text));
  }
  if (has_text && !candidate && !name.empty()) owner.fonts_left_.insert(name);
  for (std::size_t i = 0; i < r.items.size(); ++i) {
    RunItem& it = r.items[i];
    // A symbol names its own font, so it is judged apart from the run's, and it converts from
    // legacy encodings alone.
    const bool take = it.slot && (it.sym ? legacy_source() && is_document_source_font(it.sym_font, o_) : candidate);
    if (!take) {
      flush(p);
      continue;
    }
    if (it.sym) owner.fonts_converted_.insert(it.sym_font);
    if (legacy_source()) {
      if (!it.sym) it.text = pua_to_glyph_codes(it.text);
      it.segments.push_back({0, it.text.size(), true, {}});
    } else {
      // Latin words, digits and other scripts in an Odia run keep their own font.
      for (const ScriptPiece& s : script_pieces(it.text)) it.segments.push_back({s.begin, s.end, s.odia, {}});
    }
    for (std::size_t k = 0; k < it.segments.size(); ++k) {
      if (it.segments[k].convert)
        p.group.push_back({index, i, k});
      else
        flush(p);
    }
  }
  if (candidate && has_text) owner.fonts_converted_.insert(name.empty() ? "(default)" : name);
}

// Converts the group's text as one and hands each run back the output of its own text.
void PartConverter::State::flush(ParaCtx& p) {
  if (p.group.empty()) return;
  std::string all;
  std::vector<std::size_t> cuts;
  const auto segment = [&](const SlotRef& s) -> TextSegment& { return p.runs[s.run].items[s.item].segments[s.segment]; };
  for (const SlotRef& s : p.group) {
    if (!all.empty() || !cuts.empty()) cuts.push_back(all.size());
    const RunItem& it = p.runs[s.run].items[s.item];
    const TextSegment& seg = segment(s);
    all.append(it.text, seg.begin, seg.end - seg.begin);
  }
  PiecesConverted c = convert_pieces(all, cuts, o_.source, o_.target);
  owner.report_.chars_converted += c.input_chars;
  add_unrepresentable(owner.report_, c.unrepresentable_count, c.unrepresentable);
  for (std::size_t i = 0; i < p.group.size(); ++i) {
    segment(p.group[i]).out = std::move(c.outputs[i]);
    RunRecord& r = p.runs[p.group[i].run];
    if (!r.converted) {
      r.converted = true;
      ++owner.report_.runs_converted;
    }
  }
  p.group.clear();
}

// Turns the runs that received output into edits; the others keep their bytes. This waits for the
// paragraph's end because a run's output may arrive after the run has closed, when a later one
// completes the group.
void PartConverter::State::end_para(ParaCtx& p) {
  flush(p);
  for (const RunRecord& r : p.runs) {
    if (!r.converted) continue;
    const std::string rpr = d_.converted_rpr(RprEdit{r, p.para, part_, w_, font_, o_.target});
    const std::string kept_rpr =
        r.rpr_begin ? std::string(part_.substr(*r.rpr_begin, *r.rpr_end - *r.rpr_begin)) : std::string();
    if (r.implicit) {
      // Bare text keeps the paragraph's font unless the dialect gives it one: then each
      // stretch goes into a run.
      for (const RunItem& it : r.items) {
        if (it.segments.empty()) continue;
        std::string e;
        for (const TextSegment& s : it.segments) {
          const std::string t = d_.text_element(w_, it.tag, s.convert ? std::string_view(s.out)
                                                                      : std::string_view(it.text).substr(s.begin, s.end - s.begin));
          e += rpr.empty() ? t : "<" + w_ + "r>" + (s.convert ? rpr : std::string()) + t + "</" + w_ + "r>";
        }
        edits_.push_back({it.begin, it.end, std::move(e)});
      }
      continue;
    }
    if (r.rpr_begin)
      edits_.push_back({*r.rpr_begin, *r.rpr_end, rpr});
    else
      edits_.push_back({r.open_end, r.open_end, rpr});
    // Text kept in the run's own properties goes into a run of its own.
    const std::string next_run = "</" + w_ + "r><" + w_ + "r>";
    // Tells which properties the text being written stands under, and carries over from item to
    // item. For an Odia word followed by 12, the word stays in this run, which is then closed, and
    // a second run opens with the old properties for 12; Odia in a later item opens a third.
    bool converted_props = true;
    for (const RunItem& it : r.items) {
      if (it.segments.empty()) continue;
      const TextSegment& first = it.segments[0];
      if (!it.sym && converted_props && it.segments.size() == 1 && first.convert && first.out == it.text) continue;
      std::string e;
      for (const TextSegment& s : it.segments) {
        if (s.convert != converted_props) {
          e += next_run + (s.convert ? rpr : kept_rpr);
          converted_props = s.convert;
        }
        e += d_.text_element(w_, it.tag, s.convert ? std::string_view(s.out)
                                         : std::string_view(it.text).substr(s.begin, s.end - s.begin));
      }
      edits_.push_back({it.begin, it.end, std::move(e)});
    }
  }
}

// The options, the font name and the dialect are held by reference and must outlive the converter.
PartConverter::PartConverter(const DocumentOptions& o, const std::string& font, const RunDialect& dialect,
                             std::string prefix)
    : s_(std::make_unique<State>(State{*this, o, font, dialect, std::move(prefix), {}, {}, {}, {}, 0})) {}
PartConverter::~PartConverter() = default;

std::expected<std::string, std::string> PartConverter::run(const Piece& piece) {
  State& s = *s_;
  const std::string_view part = piece.text;
  s.part_ = part;
  XmlScanner sc(part, piece.base, 0, std::vector<std::string_view>(piece.open.begin(), piece.open.end()), false);
  for (;;) {
    auto t = sc.next();
    if (!t) return Fail(t.error());
    if (t->kind == XmlTokenKind::End) break;
    if (t->kind == XmlTokenKind::StartTag) {
      s.start_tag(*t, sc.depth());
    } else if (t->kind == XmlTokenKind::EndTag) {
      s.end_tag(*t, sc.depth() + 1);
    } else if (!s.paras_.empty() && s.paras_.back().in_t) {
      ParaCtx& p = s.paras_.back();
      if (t->cdata) {
        p.t_raw += t->raw_text;
      } else {
        auto text = decode_xml_text(t->raw_text);
        if (!text) return Fail("malformed XML: bad reference");
        p.t_raw += *text;
      }
    }
  }
  // When false, the piece comes back byte for byte.
  changed = !s.edits_.empty();
  // Edits arrive out of order, since a nested paragraph ends before the one around it. At equal
  // starts the shorter goes first, so properties inserted after a run's opening tag precede the
  // text that begins at the same byte.
  std::stable_sort(s.edits_.begin(), s.edits_.end(),
                   [](const Edit& a, const Edit& b) { return a.begin != b.begin ? a.begin < b.begin : a.end < b.end; });
  std::string out;
  out.reserve(part.size() + part.size() / 4);
  std::size_t at = 0;
  for (const Edit& e : s.edits_) {
    // Relies on edits that do not overlap, or this length would wrap. start_tag sees to that by
    // opening nothing inside a run's text or properties.
    out.append(part.substr(at, e.begin - at));
    out += e.text;
    at = e.end;
  }
  out.append(part.substr(at));
  std::vector<Edit>().swap(s.edits_);  // the report stays; the edits are done with
  return out;
}

}  // namespace quillmark
