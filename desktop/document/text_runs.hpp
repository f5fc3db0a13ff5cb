#pragma once
// One part of an office document (a Word body, a header, a slide...) converted run by
// run: the text of consecutive runs of the source font converted as one and handed back
// to the runs it came from, each converted run given the target font in the properties
// its format keeps. What a format calls its paragraphs, runs and run properties, and how
// its run properties change, is its RunDialect's; the rest is shared.
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/document/docx_convert.hpp"
#include "desktop/document/docx_styles.hpp"
#include "desktop/document/xml_scan.hpp"

namespace quillmark {

// A piece of a part, with its own copy of its bytes: it starts at byte base of the part,
// inside the elements open there (outermost first).
struct Piece {
  std::string text;
  std::size_t base = 0;
  std::vector<std::string> open;
  bool whole = false;  // the piece is the whole part
};

using RawAttrs = std::vector<std::pair<std::string, std::string>>;  // raw name and value

// A stretch of an item's text: converted, or (Unicode to legacy) kept in the run's own
// font and properties.
struct TextSegment {
  std::size_t begin = 0, end = 0;
  bool convert = false;
  std::string out;
};

struct RunItem {
  bool slot = false;  // text that may convert; otherwise a barrier that ends a group
  std::size_t begin = 0, end = 0;
  std::string text;
  std::string_view tag;  // the text element's local name
  bool sym = false;
  std::string sym_font;
  std::vector<TextSegment> segments;  // once taken
};

// A child of a run's properties: its local name (the qualified one where the prefix is
// not the part's own) and its span in the piece.
struct RprChild {
  std::string_view local;
  std::size_t begin = 0, end = 0;
};

struct RunRecord {
  std::size_t open_end = 0;
  bool implicit = false;  // text straight in the paragraph, as a spreadsheet's plain strings are
  std::optional<std::size_t> rpr_begin, rpr_open_end, rpr_end;
  bool rpr_self_closing = false;
  std::vector<RprChild> children;
  std::vector<RunItem> items;
  bool converted = false;
  // What the dialects read from the properties.
  std::string style;           // Word: the character style
  FontAttrs direct;            // Word: w:rFonts
  ScriptProps props;           // Word: the script-dependent properties
  RawAttrs rfonts_other, lang_attrs;
  std::optional<std::string> latin;  // DrawingML: a:latin's typeface
};

struct ParaStyle {
  std::string style;         // Word: the paragraph style; a spreadsheet: the cell's format
  std::size_t ordinal = 0;   // paragraphs before it in the piece
};

// What a converted run's properties are made from.
struct RprEdit {
  const RunRecord& run;
  const ParaStyle& para;
  std::string_view part;
  const std::string& prefix;  // with its colon
  const std::string& font;    // the target font
  FontEncoding target;
  // The properties' own open tag as written (a self-closing one opened), or empty.
  std::string open_tag() const;
};

class RunDialect {
 public:
  virtual ~RunDialect() = default;
  virtual std::string_view ns() const = 0;
  virtual std::string_view usual_prefix() const = 0;  // with its colon: for a root that binds none
  virtual bool is_paragraph(std::string_view local) const { return local == "p"; }
  // Text straight in a paragraph, outside any run, that converts as a run of its own.
  virtual bool is_bare_text(std::string_view) const { return false; }
  // A start tag of the dialect's outside any paragraph: next is what the paragraphs after
  // it start from.
  virtual void observe(const XmlToken&, std::string_view, const std::string&, ParaStyle&) const {}
  virtual bool is_text(std::string_view local) const = 0;
  // An element between runs that ends the text on either side (a line break, a field).
  virtual bool breaks_between_runs(std::string_view) const { return false; }
  // A run's child that is neither text nor a barrier.
  virtual bool ignored_in_run(std::string_view) const { return false; }
  virtual bool is_symbol(std::string_view) const { return false; }
  // A child of the paragraph's properties (depth 2 below the paragraph).
  virtual void read_para(const XmlToken&, std::string_view, const std::string&, ParaStyle&) const {}
  virtual void read_rpr_child(const XmlToken&, std::string_view local, const std::string& prefix,
                              RunRecord& run) const = 0;
  // The run's font for its Latin-range text; empty when none is known.
  virtual std::string run_font(const RunRecord& run, const ParaStyle& para) const = 0;
  virtual std::string converted_rpr(const RprEdit& edit) const = 0;
  virtual std::string text_element(const std::string& prefix, std::string_view tag, std::string_view text) const = 0;
};

// Whether a font named so holds text of the source encoding: its name says so (or it is
// the font named as one), and it is no face of another script's legacy family.
bool is_document_source_font(const std::string& name, const DocumentOptions& options);

// A text element that keeps white space at its edges (xml:space), as Word and Excel read it.
std::string space_preserving_text(const std::string& prefix, std::string_view tag, std::string_view text);

// The prefix (with its colon) the root binds to namespace ns; fallback when it binds none.
std::string prefix_of(const XmlToken& root, std::string_view ns, std::string_view fallback);

// Where a child goes among its siblings in a schema's order: before the first sibling
// that ranks higher. rank gives a child's place.
template <typename Rank>
struct OrderedChildren {
  struct Child {
    std::string_view local;
    int rank;
    std::string text;
  };
  std::vector<Child> children;
  Rank rank;
  OrderedChildren(const RunRecord& r, std::string_view part, Rank rank_of) : rank(rank_of) {
    for (const RprChild& c : r.children)
      children.push_back({c.local, rank(c.local), std::string(part.substr(c.begin, c.end - c.begin))});
  }
  // Replaces the child of that name, or puts it where the order has it.
  void set(std::string_view local, std::string text) {
    for (Child& c : children)
      if (c.local == local) {
        c.text = std::move(text);
        return;
      }
    const int r = rank(local);
    auto at = children.begin();
    while (at != children.end() && at->rank <= r) ++at;
    children.insert(at, Child{local, r, std::move(text)});
  }
  std::string joined() const {
    std::string s;
    for (const Child& c : children) s += c.text;
    return s;
  }
};

class PartConverter {
 public:
  // prefix: the one the dialect's namespace has where the piece starts.
  PartConverter(const DocumentOptions& o, const std::string& font, const RunDialect& dialect, std::string prefix);
  ~PartConverter();
  PartConverter(const PartConverter&) = delete;
  PartConverter& operator=(const PartConverter&) = delete;

  // The piece of the part with its edits applied; changed tells whether there were any.
  std::expected<std::string, std::string> run(const Piece& piece);

  DocumentReport report_;
  std::set<std::string> fonts_converted_;
  std::set<std::string> fonts_left_;
  bool changed = false;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace quillmark
