/*
 * Converts the text of an OpenDocument package between Unicode and legacy glyph fonts by splicing
 * changes into its XML. convert_open_document loads content.xml and styles.xml, and read_styles
 * gathers the styles of both into one Sheet before any text is walked, since text in one part can
 * use common styles from the other. TextWalk then finds the font in force at each text node,
 * converts neighbouring nodes together and queues edits. Style edits follow, because they depend
 * on what the walk used or created. All edits are offsets into the XML as read, which stays
 * unchanged until they are sorted and applied at the end.
 */
#include "desktop/document/odf_convert.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/text.hpp"
#include "desktop/document/run_text.hpp"
#include "desktop/document/text_runs.hpp"
#include "desktop/document/xml_scan.hpp"

namespace quillmark {
namespace {

using Fail = std::unexpected<std::string>;

constexpr std::size_t CONTENT = 0, STYLES = 1;  // the two parts, by index

// The offsets point into the XML of the part numbered here, which for a common style may differ
// from the part whose text uses it. They stay unset for a style without text properties.
struct Style {
  std::size_t part = 0;
  std::string parent;
  std::optional<std::string> face;    // style:font-name
  std::optional<std::string> family;  // fo:font-family, which some writers give besides or instead
  std::optional<std::size_t> props_begin, props_end;  // the style:text-properties start tag
  // Kept with their entities unexpanded, so legacy_style can copy a value into a new tag without
  // escaping it again.
  std::map<std::string, std::string, std::less<>> props;  // its attributes, raw
  bool automatic = false;
};

using StyleKey = std::pair<std::string, std::string>;  // family and name; a default style has no name

// Replaces the bytes from begin up to end of the part's original XML; with begin equal to end it
// inserts.
struct Edit {
  std::size_t begin, end;
  std::string text;
};

// The edits and the other offsets here all count in xml, so xml must not change between
// read_styles and the final splice.
struct Part {
  std::string name;
  std::string xml;
  std::vector<Edit> edits;
  // Unset when the element is missing or self-closing, and then no font face is added to the part.
  std::optional<std::size_t> decls_open_end;  // where a font face can be declared
  std::set<std::string> faces;                // the faces it declares
  // Where styles of its own can go: into its automatic styles, else before its body.
  std::optional<std::size_t> automatic_begin, automatic_open_end, body_begin;
  bool automatic_self_closing = false;
  std::string added_styles;  // the text styles the legacy text is given
  // Keyed by the attribute text itself, so pieces of text that need equal properties share one
  // style.
  std::map<std::string, std::string> added_names;  // their properties to their names
};

// Filled by read_styles for both parts and only read afterwards. TextWalk and restyle keep
// pointers to its styles, which stay valid because a std::map does not move its elements.
struct Sheet {
  std::map<std::string, std::string> faces;  // face name to family
  // Automatic styles of each part, then the common styles: a part finds its own first.
  std::map<StyleKey, Style> automatic[2];
  // Shared by both parts, unlike automatic styles, whose names are local: P1 in content.xml and P1
  // in styles.xml may be different styles.
  std::map<StyleKey, Style> common;

  const Style* find(std::size_t part, const StyleKey& key) const {
    if (auto it = automatic[part].find(key); it != automatic[part].end()) return &it->second;
    if (auto it = common.find(key); it != common.end()) return &it->second;
    return nullptr;
  }
  // The chain of a style, nearest first, ending with its family's default.
  std::vector<const Style*> chain(std::size_t part, const std::string& family, std::string name) const {
    std::vector<const Style*> out;
    // The limit ends a chain whose parents form a loop. An unknown name also ends it, but the
    // family default below is still added.
    for (int i = 0; i < 32 && !name.empty(); ++i) {
      const Style* s = find(part, {family, name});
      if (!s) break;
      out.push_back(s);
      name = s->parent;
    }
    // Default styles are stored under an empty name, so an element that names no style still gets
    // its family's default.
    if (const Style* d = find(STYLES, {family, ""})) out.push_back(d);
    return out;
  }
  // A face that no part declares is taken to be the family name itself.
  std::string family_of(const std::string& face) const {
    const auto it = faces.find(face);
    return it == faces.end() ? face : it->second;
  }
  // The font a style names, if it names one.
  std::optional<std::string> font_of(const Style& s) const {
    if (s.face) return family_of(*s.face);
    if (s.family) return unquoted_family(*s.family);
    return std::nullopt;
  }
  static std::string unquoted_family(std::string s) {
    // The length check keeps a lone quote mark from counting as both the opening and the closing
    // one.
    if (s.size() >= 2 && (s.front() == '\'' || s.front() == '"') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
    return s;
  }
};

// Records styles, font faces and the offsets where new declarations can go. At a start tag, path
// holds the open ancestors with the parent last. Self-closing elements are pushed too, so the
// depth is right only as long as the scanner reports an end for them as well.
std::expected<void, std::string> read_styles(Part& part, std::size_t index, Sheet& sheet) {
  XmlScanner sc(part.xml);
  std::vector<std::string_view> path;
  Style* current = nullptr;
  for (;;) {
    auto t = sc.next();
    if (!t) return Fail(t.error());
    if (t->kind == XmlTokenKind::End) return {};
    if (t->kind == XmlTokenKind::EndTag) {
      if (!path.empty() && (path.back() == "style:style" || path.back() == "style:default-style")) current = nullptr;
      path.pop_back();
      continue;
    }
    if (t->kind != XmlTokenKind::StartTag) continue;
    const std::string_view name = t->name;
    const std::string_view container = path.size() >= 2 ? path[path.size() - 1] : std::string_view{};
    if (name == "office:font-face-decls") part.decls_open_end = t->self_closing ? std::nullopt : std::optional(t->end);
    if (name == "style:font-face") {
      const std::string face = xml_attribute(*t, "style:name").value_or("");
      part.faces.insert(face);
      // A family with spaces comes quoted.
      sheet.faces[face] = Sheet::unquoted_family(xml_attribute(*t, "svg:font-family").value_or(face));
    }
    if ((name == "style:style" || name == "style:default-style") &&
        (container == "office:styles" || container == "office:automatic-styles")) {
      const bool automatic = container == "office:automatic-styles";
      const StyleKey key{xml_attribute(*t, "style:family").value_or(""),
                         name == "style:style" ? xml_attribute(*t, "style:name").value_or("") : ""};
      auto& map = automatic ? sheet.automatic[index] : sheet.common;
      // Text properties met before this style's end tag are stored through this pointer. Later
      // insertions into the map leave it valid.
      current = &map[key];
      current->part = index;
      current->automatic = automatic;
      current->parent = xml_attribute(*t, "style:parent-style-name").value_or("");
    } else if (name == "style:text-properties" && current && !path.empty() &&
               (path.back() == "style:style" || path.back() == "style:default-style")) {
      current->face = xml_attribute(*t, "style:font-name");
      current->family = xml_attribute(*t, "fo:font-family");
      current->props_begin = t->begin;
      current->props_end = t->end;
      // Raw values, unlike the decoded face and family above.
      for (const XmlAttribute& a : t->attributes) current->props[std::string(a.name)] = std::string(a.raw_value);
    } else if (name == "office:automatic-styles" && path.size() == 1) {
      part.automatic_begin = t->begin;
      part.automatic_open_end = t->end;
      part.automatic_self_closing = t->self_closing;
    } else if (name == "office:body" && path.size() == 1) {
      part.body_begin = t->begin;
    }
    path.push_back(name);
  }
}

// The style an element gives the text inside it: its family and name.
std::optional<StyleKey> style_of(const XmlToken& t) {
  const std::string_view n = t.name;
  if (n == "text:span") return StyleKey{"text", xml_attribute(t, "text:style-name").value_or("")};
  if (n == "text:p" || n == "text:h") return StyleKey{"paragraph", xml_attribute(t, "text:style-name").value_or("")};
  if (n.starts_with("draw:")) {
    if (auto p = xml_attribute(t, "presentation:style-name")) return StyleKey{"presentation", *p};
    if (auto g = xml_attribute(t, "draw:style-name")) return StyleKey{"graphic", *g};
  }
  return std::nullopt;
}

// The offsets cover the text as it stands in the XML, while text holds it with references decoded,
// so the two lengths can differ: an escaped ampersand is five bytes there and one here.
struct TextNode {
  std::size_t begin, end;
  std::string text;
};

// Walks one part with a stack of open elements and collects text until something breaks its flow.
// The collected nodes are converted as one string and cut apart again, so a word split over
// several spans is converted with its neighbours in view while each piece goes back to its own
// place.
class TextWalk {
 public:
  TextWalk(Part& part, std::size_t index, const Sheet& sheet, const DocumentOptions& o, std::set<const Style*>& used,
           std::set<std::string>& converted, std::set<std::string>& left, DocumentReport& report)
      : part_(part), index_(index), sheet_(sheet), o_(o), used_(used), converted_(converted), left_(left),
        report_(report) {}

  std::expected<void, std::string> run() {
    XmlScanner sc(part_.xml);
    for (;;) {
      auto t = sc.next();
      if (!t) return Fail(t.error());
      if (t->kind == XmlTokenKind::End) break;
      if (t->kind == XmlTokenKind::StartTag) {
        const bool paragraph = t->name == "text:p" || t->name == "text:h";
        // Spans and links leave the group open; any other element closes it. Text before and after
        // a text:tab is therefore converted separately, while text that runs on into a span is
        // not.
        if (!paragraph && t->name != "text:span" && t->name != "text:a") flush();
        if (paragraph) flush();
        // table_style also moves the row and column position, so it has to see every table start
        // tag, in document order.
        stack_.push_back({std::string(t->name), t->name.starts_with("table:") ? table_style(*t) : style_of(*t),
                          paragraph});
      } else if (t->kind == XmlTokenKind::EndTag) {
        // The check comes before the pop because it needs the element that is ending. Spans and
        // links again leave the group open.
        const bool paragraph = !stack_.empty() && stack_.back().paragraph;
        if (paragraph || (stack_.back().name != "text:span" && stack_.back().name != "text:a")) flush();
        // Dropping an inner table makes the outer one current again, with its column position
        // intact.
        if (stack_.back().name == "table:table" && !tables_.empty()) tables_.pop_back();
        stack_.pop_back();
      } else if (in_paragraph()) {
        // CDATA contains no references, so an ampersand in it is literal and must not be decoded.
        auto text = t->cdata ? std::optional<std::string>(t->raw_text) : decode_xml_text(t->raw_text);
        if (!text) return Fail("malformed XML: bad reference");
        take({t->begin, t->end, std::move(*text)});
      }
    }
    flush();
    return {};
  }

 private:
  struct Open {
    std::string name;
    std::optional<StyleKey> style;
    bool paragraph;
  };
  // A table's default cell styles by column, and where its current row is.
  struct Table {
    std::vector<std::string> columns;
    std::string row_default;
    std::size_t column = 0;
  };
  // A stack, because a cell can hold another table; the last entry is the innermost.
  std::vector<Table> tables_;

  // A missing, zero or digitless count gives 1. Digits are taken only while the number is below
  // 1048576, so the result stays under 10485760 however long the attribute is.
  static std::size_t repeated(const XmlToken& t, const char* name) {
    const std::string v = xml_attribute(t, name).value_or("1");
    std::size_t n = 0;
    for (char c : v) n = c >= '0' && c <= '9' && n < (std::size_t{1} << 20) ? n * 10 + static_cast<std::size_t>(c - '0') : n;
    return std::max<std::size_t>(n, 1);
  }

  // A cell's style is its own, else its column's default, else its row's.
  std::optional<StyleKey> table_style(const XmlToken& t) {
    // Bounds the column list, since a short attribute can ask for a huge number of repeated
    // columns.
    constexpr std::size_t MAX_COLUMNS = std::size_t{1} << 14;
    const std::string_view n = t.name;
    if (n == "table:table") tables_.emplace_back();
    if (tables_.empty()) return std::nullopt;
    Table& table = tables_.back();
    if (n == "table:table-column") {
      const std::string style = xml_attribute(t, "table:default-cell-style-name").value_or("");
      for (std::size_t i = repeated(t, "table:number-columns-repeated"); i > 0 && table.columns.size() < MAX_COLUMNS; --i)
        table.columns.push_back(style);
    } else if (n == "table:table-row") {
      table.column = 0;
      table.row_default = xml_attribute(t, "table:default-cell-style-name").value_or("");
    } else if (n == "table:table-cell" || n == "table:covered-table-cell") {
      std::string style = xml_attribute(t, "table:style-name").value_or("");
      // With a first column element repeated twice and then a second one, columns 0 and 1 hold the
      // first style and column 2 the second. Cells beyond the list fall through to the row's
      // default.
      if (style.empty() && table.column < table.columns.size()) style = table.columns[table.column];
      if (style.empty()) style = table.row_default;
      // Moved only after the lookup, and by the cell's own repeat count: a first cell repeated
      // twice makes the next one look up column 2.
      table.column += repeated(t, "table:number-columns-repeated");
      return StyleKey{"table-cell", style};
    }
    return std::nullopt;
  }
  Part& part_;
  std::size_t index_;
  const Sheet& sheet_;
  const DocumentOptions& o_;
  std::set<const Style*>& used_;
  std::set<std::string>& converted_;
  std::set<std::string>& left_;
  DocumentReport& report_;
  std::vector<Open> stack_;
  std::vector<TextNode> group_;
  std::vector<const Style*> group_styles_;

  bool in_paragraph() const {
    return std::any_of(stack_.begin(), stack_.end(), [](const Open& o) { return o.paragraph; });
  }

  // The text's font and the styles it comes through, from the innermost element out.
  std::pair<std::string, std::vector<const Style*>> font_here() const {
    std::vector<const Style*> styles;
    std::optional<std::string> font;
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
      if (!it->style) continue;
      for (const Style* s : sheet_.chain(index_, it->style->first, it->style->second)) {
        styles.push_back(s);
        if (!font) font = sheet_.font_of(*s);
      }
    }
    return {font.value_or(""), styles};
  }

  void take(TextNode node) {
    auto [font, styles] = font_here();
    // For a Unicode source the script of the characters decides what is converted, so the font
    // test below is for legacy sources only.
    if (o_.source == FontEncoding::Unicode) return take_unicode(std::move(node), font, styles);
    // Text in another font ends the group, so source text on either side of it is not joined. Its
    // font is reported as left alone unless it is unnamed or the text is only white space.
    if (!is_document_source_font(font, o_)) {
      flush();
      if (!font.empty() && node.text.find_first_not_of(" \t\r\n") != std::string::npos) left_.insert(font);
      return;
    }
    converted_.insert(font);
    group_.push_back(std::move(node));
    // Held with the group and handed to used_ when the group is converted, so restyle knows which
    // styles the converted text depends on.
    group_styles_.insert(group_styles_.end(), styles.begin(), styles.end());
  }

  // Unicode to legacy: the Odia of the text converts, each stretch in a span of its own
  // whose style gives the legacy font and, for the glyph codes' Latin range, the size,
  // weight and slant the Odia had in the complex-script properties.
  struct Stretch {
    std::size_t begin, end;
    bool odia;
    std::string out;
    bool done = false;
  };
  struct Node {
    std::size_t begin, end;
    std::string text;
    std::string style;
    std::vector<Stretch> stretches;
  };
  std::vector<Node> nodes_;
  std::vector<std::pair<std::size_t, std::size_t>> odia_;  // node and stretch of the group

  void take_unicode(TextNode node, const std::string& font, const std::vector<const Style*>& styles) {
    // A node without Odia gets no edit and stays byte for byte as it was, but it ends the group
    // like any other break.
    if (!holds_odia(node.text)) {
      flush_unicode();
      if (!font.empty() && node.text.find_first_not_of(" \t\r\n") != std::string::npos) left_.insert(font);
      return;
    }
    // Text may reach no style that names a font, and the report then shows a placeholder instead
    // of an empty name.
    converted_.insert(font.empty() ? "(default)" : font);
    Node n{node.begin, node.end, std::move(node.text), legacy_style(styles), {}};
    for (const ScriptPiece& piece : script_pieces(n.text)) n.stretches.push_back({piece.begin, piece.end, piece.odia, {}});
    nodes_.push_back(std::move(n));
    const std::size_t k = nodes_.size() - 1;
    for (std::size_t i = 0; i < nodes_[k].stretches.size(); ++i) {
      if (nodes_[k].stretches[i].odia)
        odia_.push_back({k, i});
      else
        flush_unicode();
    }
  }

  // The name of the text style for legacy glyph codes under these styles, made once.
  std::string legacy_style(const std::vector<const Style*>& styles) {
    // The nearest style that sets the property wins, which works because font_here lists the
    // styles from the innermost outwards.
    const auto complex = [&](const char* name) -> std::optional<std::string> {
      for (const Style* s : styles)
        if (auto it = s->props.find(name); it != s->props.end()) return it->second;
      return std::nullopt;
    };
    std::string props = "style:font-name=\"" + escape_xml(o_.target_font) + "\"";
    // A complex size of 14pt becomes a Latin size of 14pt in the new style. A property that no
    // style sets is left out, so the text keeps what it inherits.
    for (const auto& [cs, latin] : {std::pair{"style:font-size-complex", "fo:font-size"},
                                    std::pair{"style:font-weight-complex", "fo:font-weight"},
                                    std::pair{"style:font-style-complex", "fo:font-style"}})
      if (auto v = complex(cs)) props += std::string(" ") + latin + "=\"" + *v + "\"";
    auto& name = part_.added_names[props];
    if (name.empty()) {
      for (std::size_t i = part_.added_names.size();; ++i) {
        name = "QuillmarkLegacy" + std::to_string(i);
        if (!sheet_.find(index_, {"text", name})) break;
      }
      // Only collected here. convert_open_document inserts the whole string into the part once the
      // walk is over.
      part_.added_styles += "<style:style style:name=\"" + name + "\" style:family=\"text\"><style:text-properties " +
                            props + "/></style:style>";
    }
    return name;
  }

  void flush_unicode() {
    if (!odia_.empty()) {
      std::string all;
      std::vector<std::size_t> cuts;
      for (const auto& [k, i] : odia_) {
        // A cut goes before every stretch but the first. Stretches of 6 and 9 bytes give 15 bytes
        // with one cut at 6, and the two outputs are matched by the same index below.
        if (!all.empty() || !cuts.empty()) cuts.push_back(all.size());
        const Stretch& st = nodes_[k].stretches[i];
        all.append(nodes_[k].text, st.begin, st.end - st.begin);
      }
      PiecesConverted c = convert_pieces(all, cuts, o_.source, o_.target);
      report_.chars_converted += c.input_chars;
      report_.runs_converted += odia_.size();
      report_.unrepresentable_count += c.unrepresentable_count;
      // The list names each character once, in the order first met, while the count above adds up
      // every group's total.
      for (char32_t ch : c.unrepresentable)
        if (std::find(report_.unrepresentable.begin(), report_.unrepresentable.end(), ch) == report_.unrepresentable.end())
          report_.unrepresentable.push_back(ch);
      for (std::size_t j = 0; j < odia_.size(); ++j) {
        Stretch& st = nodes_[odia_[j].first].stretches[odia_[j].second];
        st.out = std::move(c.outputs[j]);
        st.done = true;
      }
      odia_.clear();
    }
    // Every node whose Odia is all converted is written.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < nodes_.size(); ++k) {
      Node& n = nodes_[k];
      if (!std::all_of(n.stretches.begin(), n.stretches.end(), [](const Stretch& s) { return !s.odia || s.done; })) {
        if (kept != k) nodes_[kept] = std::move(n);
        ++kept;
        continue;
      }
      std::string e;
      for (const Stretch& st : n.stretches) {
        // The node's text was decoded, so the parts that do not convert have to be escaped again
        // on their way back.
        if (!st.odia) {
          e += escape_xml(std::string_view(n.text).substr(st.begin, st.end - st.begin));
        } else if (!st.out.empty()) {
          // A stretch whose conversion is empty writes no span at all.
          e += "<text:span text:style-name=\"" + n.style + "\">" + escape_xml(st.out) + "</text:span>";
        }
      }
      part_.edits.push_back({n.begin, n.end, std::move(e)});
    }
    nodes_.resize(kept);
  }

  void flush() {
    if (o_.source == FontEncoding::Unicode) return flush_unicode();
    if (group_.empty()) return;
    std::string all;
    std::vector<std::size_t> cuts;
    // Nodes of 4, 2 and 5 bytes are joined into 11 with cuts at 4 and 6. Each of the three outputs
    // then replaces the node with the same index, so the surrounding tags are untouched.
    for (const TextNode& n : group_) {
      if (&n != &group_.front()) cuts.push_back(all.size());
      all += n.text;
    }
    PiecesConverted c = convert_pieces(all, cuts, o_.source, o_.target);
    report_.chars_converted += c.input_chars;
    report_.runs_converted += group_.size();
    report_.unrepresentable_count += c.unrepresentable_count;
    for (std::size_t i = 0; i < group_.size(); ++i)
      part_.edits.push_back({group_[i].begin, group_[i].end, escape_xml(c.outputs[i])});
    // This branch runs only for a legacy source, so used_ stays empty when the source is Unicode.
    used_.insert(group_styles_.begin(), group_styles_.end());
    group_.clear();
    group_styles_.clear();
  }
};

// The text-properties start tag with the complex-script forms of size, weight and slant
// set from the Latin ones, and (when it names the source font) the target face for both.
std::string converted_properties(std::string_view tag_text, const XmlToken& tag, bool rename,
                                 const std::string& face) {
  // The tag is rebuilt from raw values in their original order, so attributes that nothing here
  // sets come out with the same value and need no escaping.
  std::vector<std::pair<std::string, std::string>> attrs;
  for (const XmlAttribute& a : tag.attributes) attrs.emplace_back(std::string(a.name), std::string(a.raw_value));
  const auto get = [&](std::string_view n) -> std::optional<std::string> {
    for (const auto& [k, v] : attrs)
      if (k == n) return v;
    return std::nullopt;
  };
  // An existing attribute is overwritten in place, because XML does not allow the same attribute
  // twice in a tag.
  const auto set = [&](const std::string& n, const std::string& v) {
    for (auto& [k, old] : attrs)
      if (k == n) {
        old = v;
        return;
      }
    attrs.emplace_back(n, v);
  };
  // The face names are set even if the tag had none, but a family attribute is changed only where
  // there is one. The language and country codes mark the text as Odia as used in India.
  if (rename) {
    set("style:font-name", escape_xml(face));
    set("style:font-name-complex", escape_xml(face));
    for (const char* family : {"fo:font-family", "style:font-family-complex"})
      if (get(family)) set(family, "&apos;" + escape_xml(face) + "&apos;");
    set("style:language-complex", "or");
    set("style:country-complex", "IN");
  }
  // Unicode Odia is complex script, so it follows the complex properties. A Latin size of 14pt
  // replaces a complex size of 10pt, and the text keeps the size its legacy form had.
  for (const auto& [latin, cs] : {std::pair{"fo:font-size", "style:font-size-complex"},
                                  std::pair{"fo:font-weight", "style:font-weight-complex"},
                                  std::pair{"fo:font-style", "style:font-style-complex"}})
    if (auto v = get(latin)) set(cs, *v);
  std::string out(1, '<');  // appended, not "<" + ...: GCC 12 warns of that falsely (-Wrestrict)
  out.append(tag.name);
  for (const auto& [k, v] : attrs) out += " " + k + "=\"" + v + "\"";
  // The ending follows the original tag: a self-closing one stays so, and an open one still
  // matches its end tag.
  return out + (tag_text.ends_with("/>") ? "/>" : ">");
}

// The family is put in quotes inside the attribute, written as entities, so that a name with
// spaces reads as one family.
std::string font_face(const std::string& font) {
  return "<style:font-face style:name=\"" + escape_xml(font) + "\" svg:font-family=\"&apos;" + escape_xml(font) +
         "&apos;\"/>";
}

}  // namespace

// The first entry named mimetype decides. The prefix covers text documents, spreadsheets and
// presentations alike, and an entry that cannot be read counts as no match.
bool is_open_document(const ZipArchive& archive) {
  for (const ZipEntry& e : archive.entries) {
    if (e.name != "mimetype") continue;
    auto text = read_zip_entry(e);
    return text && text->starts_with("application/vnd.oasis.opendocument.");
  }
  return false;
}

std::expected<DocumentReport, std::string> convert_open_document(const ZipArchive& archive,
                                                                 const DocumentOptions& options,
                                                                 const std::string& font, const ByteSink& sink) {
  Part parts[2];
  parts[CONTENT].name = "content.xml";
  parts[STYLES].name = "styles.xml";
  std::optional<std::size_t> entry_of[2];
  for (std::size_t i = 0; i < archive.entries.size(); ++i)
    for (std::size_t p = 0; p < 2; ++p)
      if (archive.entries[i].name == parts[p].name) {
        auto text = read_zip_entry(archive.entries[i]);
        if (!text) return Fail(text.error());
        // Checked before any scanning, so the offsets and decoded text that follow rest on valid
        // UTF-8.
        if (!is_valid_utf8(*text)) return Fail(parts[p].name + ": malformed XML: invalid UTF-8");
        parts[p].xml = std::move(*text);
        entry_of[p] = i;
      }
  // A package without styles.xml is accepted; that part is then skipped in each step below.
  if (!entry_of[CONTENT]) return Fail("not an OpenDocument file: the package has no content.xml");
  Sheet sheet;
  for (std::size_t p = 0; p < 2; ++p)
    if (entry_of[p])
      if (auto ok = read_styles(parts[p], p, sheet); !ok) return Fail(parts[p].name + ": " + ok.error());

  DocumentReport report;
  report.target_font = font;
  // Shared by both walks, because text in content.xml can use common styles whose tags lie in
  // styles.xml.
  std::set<const Style*> used;
  std::set<std::string> converted, left;
  for (std::size_t p = 0; p < 2; ++p) {
    if (!entry_of[p]) continue;
    TextWalk walk(parts[p], p, sheet, options, used, converted, left, report);
    if (auto ok = walk.run(); !ok) return Fail(parts[p].name + ": " + ok.error());
  }
  // Every style of the source font takes the target, and every style the converted text
  // comes through gets the complex-script forms of its properties.
  const auto restyle = [&](const Style& s) {
    const auto named = sheet.font_of(s);
    const bool rename = named && is_document_source_font(*named, options);
    // A style without a text properties tag has nothing to rewrite. One that names another font,
    // or none, is still rewritten if converted text comes through it, but only for its size,
    // weight and slant.
    if (!s.props_begin || (!rename && !used.contains(&s))) return;
    Part& part = parts[s.part];
    // The tag is scanned again to get its attributes in document order, which the sorted props map
    // does not keep.
    XmlScanner sc(std::string_view(part.xml).substr(0, *s.props_end), 0, *s.props_begin, {"x"}, false);
    auto tag = sc.next();
    if (!tag || tag->kind != XmlTokenKind::StartTag) return;
    const std::string_view text = std::string_view(part.xml).substr(*s.props_begin, *s.props_end - *s.props_begin);
    part.edits.push_back({*s.props_begin, *s.props_end, converted_properties(text, *tag, rename, font)});
    // Recording the face keeps a second renamed style in the same part from declaring it again.
    if (rename && !part.faces.contains(font) && part.decls_open_end) {
      part.edits.push_back({*part.decls_open_end, *part.decls_open_end, font_face(font)});
      part.faces.insert(font);
    }
  };
  // With a legacy target the existing styles stay as they are, since text that is not Odia still
  // uses them. The converted stretches have their own spans and styles instead.
  if (options.target != FontEncoding::Unicode) {
    // The styles made for the legacy text, and the legacy font's face.
    for (Part& part : parts) {
      if (part.added_styles.empty()) continue;
      // New styles go right after the opening tag of the automatic styles. A self-closing element
      // has no inside, so it is replaced by a full one, and where there is none a new one goes
      // before the body.
      if (part.automatic_open_end && !part.automatic_self_closing)
        part.edits.push_back({*part.automatic_open_end, *part.automatic_open_end, part.added_styles});
      else if (part.automatic_begin)
        part.edits.push_back({*part.automatic_begin, *part.automatic_open_end,
                              "<office:automatic-styles>" + part.added_styles + "</office:automatic-styles>"});
      else if (part.body_begin)
        part.edits.push_back({*part.body_begin, *part.body_begin,
                              "<office:automatic-styles>" + part.added_styles + "</office:automatic-styles>"});
      else
        return Fail(part.name + ": no place for the styles of the converted text");
      if (!part.faces.contains(font) && part.decls_open_end)
        part.edits.push_back({*part.decls_open_end, *part.decls_open_end, font_face(font)});
    }
  } else {
    // Goes through every style, not just the used ones, so a style that names the source font is
    // renamed even if no text has it yet.
    for (const auto& map : {&sheet.automatic[0], &sheet.automatic[1], &sheet.common})
      for (const auto& [key, style] : *map) restyle(style);
  }

  std::vector<std::optional<DeflatedEntry>> replacements(archive.entries.size());
  for (std::size_t p = 0; p < 2; ++p) {
    Part& part = parts[p];
    if (!entry_of[p] || part.edits.empty()) continue;
    // The splice below needs edits in ascending order that do not overlap. The stable sort keeps
    // insertions at the same offset in the order they were queued.
    std::stable_sort(part.edits.begin(), part.edits.end(),
                     [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    std::string out;
    std::size_t at = 0;
    for (const Edit& e : part.edits) {
      // For 100 bytes with an edit from 10 to 15 and an insertion at 40, this copies 0 to 10, the
      // first text, 15 to 40 and the second text; the tail from 40 is added after the loop.
      out.append(part.xml, at, e.begin - at);
      out += e.text;
      at = e.end;
    }
    out.append(part.xml, at);
    replacements[*entry_of[p]] = deflate_entry(std::span(&out, 1));
  }
  // A font with both converted and unconverted text is reported only as converted.
  for (const std::string& name : converted) left.erase(name);
  report.fonts_converted.assign(converted.begin(), converted.end());
  report.fonts_left_alone.assign(left.begin(), left.end());
  // The sink is first used here, so a malformed part or a missing place for styles fails before
  // any output is produced.
  if (auto out = write_zip_to(archive, replacements, sink); !out) return Fail(out.error());
  return report;
}

}  // namespace quillmark
