#pragma once
// A small strict XML scanner for the parts of office documents: it walks a part tag by
// tag, checking well-formedness (nesting, quoting, references, one root, no document
// type declaration), and reports each tag and text with its byte span, so that edits
// can leave every other byte as it was.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

enum class XmlTokenKind { StartTag, EndTag, Text, End };

struct XmlAttribute {
  std::string_view name;
  std::string_view raw_value;  // between the quotes, references not yet decoded
};

struct XmlToken {
  XmlTokenKind kind = XmlTokenKind::End;
  std::size_t begin = 0;  // byte span in the part
  std::size_t end = 0;
  std::string_view name;  // qualified name of a tag
  bool self_closing = false;
  std::vector<XmlAttribute> attributes;
  std::string_view raw_text;  // text as written (references not decoded); CDATA content as is
  bool cdata = false;
};

class XmlScanner {
 public:
  explicit XmlScanner(std::string_view part) : s_(part), end_(part.size()) {}
  // A piece of a part already found well-formed, from begin to end, inside the elements
  // open there (outermost first). Its tokens keep their offsets in the whole part; End
  // comes at the piece's end.
  XmlScanner(std::string_view part, std::size_t begin, std::size_t end, std::vector<std::string_view> open)
      : s_(part), pos_(begin), end_(end), open_(std::move(open)), root_seen_(begin > 0), piece_(true) {}
  // A window of a part being read in chunks, which starts at byte base of the part: the
  // scan starts at begin, inside the elements open there, and checks the end of the part
  // at the window's end when last. Tokens keep their offsets in the window; messages
  // give offsets in the part.
  XmlScanner(std::string_view window, std::size_t base, std::size_t begin, std::vector<std::string_view> open,
             bool last)
      : s_(window), pos_(begin), end_(window.size()), open_(std::move(open)), base_(base),
        root_seen_(base + begin > 0), piece_(!last) {}
  // The next token; End once the root has closed and only trailing misc remains.
  std::expected<XmlToken, std::string> next();
  std::size_t depth() const { return open_.size(); }
  const std::vector<std::string_view>& open_elements() const { return open_; }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::vector<std::string_view> open_;
  std::size_t base_ = 0;
  bool root_seen_ = false;
  bool piece_ = false;
  bool closed_pending_ = false;  // a self-closing tag's implied end comes next
  std::string_view pending_name_;
  std::expected<XmlToken, std::string> fail(const std::string& what) const;
};

// Text or an attribute value with its references replaced; none for a bad reference.
std::optional<std::string> decode_xml_text(std::string_view raw);
// Text escaped for element content or a double-quoted attribute value.
std::string escape_xml(std::string_view text);

// The local part of a qualified name, and its prefix (empty for none).
std::string_view xml_local_name(std::string_view qname);
std::string_view xml_prefix(std::string_view qname);

// The value of the attribute with this qualified name, decoded.
std::optional<std::string> xml_attribute(const XmlToken& tag, std::string_view qname);

}  // namespace quillmark
