/*
 * Walks an XML part from left to right and hands out one tag or text per call, refusing malformed
 * input with the byte offset of the trouble. The calls share a position and a stack of open
 * element names; the stack matches end tags and tells content from what stands outside the root.
 * Names and raw text are views into the scanned bytes, which must outlive the tokens. The scan
 * only checks references; the caller has them replaced afterwards by the same decoder.
 */
#include "desktop/document/xml_scan.hpp"

#include "core/text.hpp"

namespace quillmark {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Names are tested byte by byte: any byte from 0x80 up passes, so UTF-8 letters are accepted
// without being decoded.
bool is_name_start(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}
bool is_name_char(unsigned char c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Leaves out what XML 1.0 forbids even as a reference: the other control characters, the
// surrogates, U+FFFE and U+FFFF.
bool is_xml_char(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Appends the character of one reference (text after '&' up to ';'); false if it is none.
bool decode_reference(std::string_view ref, std::string* out) {
  char32_t ch = 0;
  if (ref == "lt") ch = '<';
  else if (ref == "gt") ch = '>';
  else if (ref == "amp") ch = '&';
  else if (ref == "quot") ch = '"';
  else if (ref == "apos") ch = '\'';
  else if (ref.size() >= 2 && ref[0] == '#') {
    const bool hex = ref[1] == 'x';
    const std::string_view digits = ref.substr(hex ? 2 : 1);
    // Eight digits cannot overflow 32 bits: the most they give is FFFFFFFF in hex or 99999999 in
    // decimal, and is_xml_char then refuses what is no character. For '#x41' the loop makes 4,
    // then 4 * 16 + 1 = 65, which is 'A'.
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t v = 0;
    for (char d : digits) {
      int n = -1;
      if (d >= '0' && d <= '9') n = d - '0';
      else if (hex && d >= 'a' && d <= 'f') n = d - 'a' + 10;
      else if (hex && d >= 'A' && d <= 'F') n = d - 'A' + 10;
      if (n < 0) return false;
      v = v * (hex ? 16 : 10) + static_cast<std::uint32_t>(n);
    }
    ch = static_cast<char32_t>(v);
    if (!is_xml_char(ch)) return false;
  } else {
    return false;
  }
  if (out) append_utf8(*out, ch);
  return true;
}

// Decodes raw into out (when given); false at a bad reference or a stray '<'.
bool decode_into(std::string_view raw, std::string* out) {
  std::size_t i = 0;
  while (i < raw.size()) {
    const std::size_t amp = raw.find_first_of("&<", i);
    if (amp == std::string_view::npos) {
      if (out) out->append(raw.substr(i));
      break;
    }
    if (raw[amp] == '<') return false;
    if (out) out->append(raw.substr(i, amp - i));
    const std::size_t semi = raw.find(';', amp);
    // The longest reference that can pass, '&#x' and eight digits, has its ';' 11 bytes after the
    // '&', so this limit refuses no good one and catches a bare '&' whose next ';' is far away.
    if (semi == std::string_view::npos || semi - amp > 12) return false;
    if (!decode_reference(raw.substr(amp + 1, semi - amp - 1), out)) return false;
    // Going on after the ';' keeps decoded text from being decoded again: '&amp;lt;' gives '&lt;',
    // not '<'.
    i = semi + 1;
  }
  return true;
}

}  // namespace

std::optional<std::string> decode_xml_text(std::string_view raw) {
  std::string out;
  // A reference is longer than the UTF-8 it stands for, so the result never outgrows raw.
  out.reserve(raw.size());
  if (!decode_into(raw, &out)) return std::nullopt;
  return out;
}

std::string escape_xml(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    // The apostrophe stays as it is, so the result must not be put between single quotes. Existing
    // references are escaped again: '&lt;' becomes '&amp;lt;'.
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string_view xml_local_name(std::string_view qname) {
  const std::size_t c = qname.find(':');
  return c == std::string_view::npos ? qname : qname.substr(c + 1);
}
std::string_view xml_prefix(std::string_view qname) {
  const std::size_t c = qname.find(':');
  return c == std::string_view::npos ? std::string_view{} : qname.substr(0, c);
}

std::optional<std::string> xml_attribute(const XmlToken& tag, std::string_view qname) {
  for (const XmlAttribute& a : tag.attributes) {
    // A bad reference gives none, just like a missing attribute. In a tag that came from the
    // scanner the values have passed the check, so there none means missing.
    if (a.name == qname) return decode_xml_text(a.raw_value);
  }
  return std::nullopt;
}

std::expected<XmlToken, std::string> XmlScanner::fail(const std::string& what) const {
  // While a tag is being read pos_ stays at its '<', so a fault in an attribute is reported at the
  // start of the tag.
  return std::unexpected("malformed XML at byte " + std::to_string(base_ + pos_) + ": " + what);
}

std::expected<XmlToken, std::string> XmlScanner::next() {
  // Must come before the end checks: a self-closing tag may be the last thing in a piece or part,
  // and its name has to leave the stack first. The implied end has an empty span just after the
  // tag.
  if (closed_pending_) {
    closed_pending_ = false;
    XmlToken t;
    t.kind = XmlTokenKind::EndTag;
    t.begin = t.end = pos_;
    t.name = pending_name_;
    open_.pop_back();
    return t;
  }
  if (base_ + pos_ == 0 && s_.starts_with("\xEF\xBB\xBF")) pos_ = 3;  // a byte order mark
  for (;;) {
    // The end is tested only between tokens, so a piece should stop on a token boundary; a token
    // begun before it is reported whole. Open elements are no error here, as they may close later
    // in the part.
    if (piece_ && pos_ >= end_) return XmlToken{};
    if (pos_ >= s_.size()) {
      if (!open_.empty()) return fail(std::string(1, '\'').append(open_.back()).append("' is not closed"));
      if (!root_seen_) return fail("no root element");
      return XmlToken{};
    }
    const std::size_t start = pos_;
    if (s_[pos_] != '<') {
      std::size_t lt = s_.find('<', pos_);
      // Text also ends where the bytes end, so a window of a part must not cut a reference in two:
      // its first half would fail the check below.
      if (lt == std::string_view::npos) lt = s_.size();
      const std::string_view raw = s_.substr(pos_, lt - pos_);
      if (!decode_into(raw, nullptr)) return fail("bad character reference");
      if (raw.find("]]>") != std::string_view::npos) return fail("']]>' in text");
      pos_ = lt;
      if (open_.empty()) {
        for (char c : raw)
          if (!is_space(c)) return fail("text outside the root element");
        continue;
      }
      XmlToken t;
      t.kind = XmlTokenKind::Text;
      t.begin = start;
      t.end = lt;
      t.raw_text = raw;
      return t;
    }
    const std::string_view rest = s_.substr(pos_);
    if (rest.starts_with("<!--")) {
      const std::size_t e = s_.find("-->", pos_ + 4);
      if (e == std::string_view::npos) return fail("comment not closed");
      pos_ = e + 3;
      continue;
    }
    if (rest.starts_with("<?")) {
      const std::size_t e = s_.find("?>", pos_ + 2);
      if (e == std::string_view::npos) return fail("processing instruction not closed");
      // The byte after '<?xml' tells a declaration from another instruction whose target starts
      // the same, such as '<?xml-stylesheet', which may stand anywhere.
      const bool declaration = rest.starts_with("<?xml") && rest.size() > 5 && (is_space(rest[5]) || rest[5] == '?');
      if (declaration && base_ + pos_ != 0 && !(base_ + pos_ == 3 && s_.starts_with("\xEF\xBB\xBF")))
        return fail("XML declaration not at the start");
      pos_ = e + 2;
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      if (open_.empty()) return fail("CDATA outside the root element");
      const std::size_t e = s_.find("]]>", pos_ + 9);
      if (e == std::string_view::npos) return fail("CDATA section not closed");
      XmlToken t;
      t.kind = XmlTokenKind::Text;
      t.begin = start;
      t.end = e + 3;
      // The content starts after the nine bytes of '<![CDATA[', while begin and end take in the
      // markers. References have no meaning here, so a caller must look at cdata before decoding
      // raw_text.
      t.raw_text = s_.substr(pos_ + 9, e - pos_ - 9);
      t.cdata = true;
      pos_ = e + 3;
      return t;
    }
    // Comments and CDATA were dealt with above, so what is left is a declaration. With none
    // allowed, a document cannot define entities, and the five names decode_reference knows are
    // enough.
    if (rest.starts_with("<!")) return fail("document type declarations are not allowed");

    const bool closing = rest.size() > 1 && rest[1] == '/';
    std::size_t i = pos_ + (closing ? 2 : 1);
    const std::size_t name_at = i;
    if (i >= s_.size() || !is_name_start(static_cast<unsigned char>(s_[i]))) return fail("bad tag name");
    while (i < s_.size() && is_name_char(static_cast<unsigned char>(s_[i]))) ++i;
    XmlToken t;
    t.begin = start;
    t.name = s_.substr(name_at, i - name_at);
    if (closing) {
      while (i < s_.size() && is_space(s_[i])) ++i;
      if (i >= s_.size() || s_[i] != '>') return fail("bad end tag");
      // Names are compared as written, prefix included, so an end tag must use the same prefix as
      // its start tag.
      if (open_.empty() || open_.back() != t.name)
        return fail(std::string("end tag '").append(t.name).append("' does not match"));
      open_.pop_back();
      t.kind = XmlTokenKind::EndTag;
      pos_ = t.end = i + 1;
      return t;
    }
    if (open_.empty() && root_seen_) return fail("a second root element");
    for (;;) {
      // Remembers where the last name or value ended: if no white space is skipped and the tag
      // does not end, two attributes touch, as in a="1"b="2".
      const std::size_t before = i;
      while (i < s_.size() && is_space(s_[i])) ++i;
      if (i >= s_.size()) return fail("tag not closed");
      if (s_[i] == '>' || (s_[i] == '/' && i + 1 < s_.size() && s_[i + 1] == '>')) break;
      if (i == before) return fail("attributes must be separated by white space");
      const std::size_t an = i;
      if (!is_name_start(static_cast<unsigned char>(s_[i]))) return fail("bad attribute name");
      while (i < s_.size() && is_name_char(static_cast<unsigned char>(s_[i]))) ++i;
      const std::string_view aname = s_.substr(an, i - an);
      while (i < s_.size() && is_space(s_[i])) ++i;
      if (i >= s_.size() || s_[i] != '=') return fail("attribute without a value");
      ++i;
      while (i < s_.size() && is_space(s_[i])) ++i;
      if (i >= s_.size() || (s_[i] != '"' && s_[i] != '\'')) return fail("attribute value not quoted");
      const char q = s_[i];
      // Only the same quote ends the value, so the other kind may stand inside it. A '>' may too,
      // which is why a tag's end cannot be found by searching for '>'.
      const std::size_t e = s_.find(q, i + 1);
      if (e == std::string_view::npos) return fail("attribute value not closed");
      const std::string_view value = s_.substr(i + 1, e - i - 1);
      if (!decode_into(value, nullptr)) return fail("bad attribute value");
      for (const XmlAttribute& a : t.attributes)
        if (a.name == aname) return fail(std::string("repeated attribute '").append(aname).append("'"));
      t.attributes.push_back({aname, value});
      i = e + 1;
    }
    t.kind = XmlTokenKind::StartTag;
    t.self_closing = s_[i] == '/';
    pos_ = t.end = i + (t.self_closing ? 2 : 1);
    root_seen_ = true;
    // A self-closing element is pushed as well, so depth() counts it until the next call hands out
    // its implied end tag.
    open_.push_back(t.name);
    if (t.self_closing) {
      closed_pending_ = true;
      pending_name_ = t.name;
    }
    return t;
  }
}

}  // namespace quillmark
