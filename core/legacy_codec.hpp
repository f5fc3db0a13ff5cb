#pragma once
// The legacy codec: visual Odia to a font's glyph codes and back, through indexes
// of the glyph tables built once, and code page 1252, whose characters stand for
// the glyph bytes.
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/converter.hpp"
#include "core/odia_reorder.hpp"

namespace quillmark::detail {

// 0..3 for the legacy encodings, in the order of their tables; 4 for Unicode.
inline std::size_t variant_slot(FontEncoding v) {
  switch (v) {
    case FontEncoding::Akruti99: return 0;
    case FontEncoding::Akruti98: return 1;
    case FontEncoding::Akruti06: return 2;
    case FontEncoding::Srilipi: return 3;
    case FontEncoding::Unicode: break;
  }
  return 4;
}

// A buffer of wide elements that keeps its storage from call to call; grown
// without filling.
class WideBuffer {
 public:
  Wide* data() { return data_.get(); }
  std::size_t capacity() const { return capacity_; }
  // Keeps the first `keep` elements.
  void reserve(std::size_t n, std::size_t keep) {
    if (n <= capacity_) return;
    std::unique_ptr<Wide[]> grown(new Wide[n]);
    if (keep != 0) std::memcpy(grown.get(), data_.get(), keep * sizeof(Wide));
    data_ = std::move(grown);
    capacity_ = n;
  }
  void release() {
    data_.reset();
    capacity_ = 0;
  }

 private:
  std::unique_ptr<Wide[]> data_;
  std::size_t capacity_ = 0;
};

struct VisualRead {
  std::size_t chars = 0;  // characters read
  std::size_t size = 0;   // elements written
};

// Replaces out's contents with the wide visual text of legacy input in every form
// read: the private-use characters of a symbol font stand for their low byte.
VisualRead legacy_to_visual(std::string_view input, std::size_t slot, WideBuffer& out);

// What writing legacy text found.
struct LegacyWrite {
  bool no_byte = false;  // a character written as itself is no byte of the code page (stays set)
  // When given: the words (counted from 0 at the text's start; every ASCII white
  // space the target's glyph codes lack ends one) whose bytes might not read back as
  // the visual text written, in ascending order, each once: a character with no
  // byte, a glyph code that reads as something else alone, or one whose reading
  // could run on into the next. Every other word reads back exactly as written.
  std::vector<std::size_t>* unsure_words = nullptr;
};

// Appends to out; returns the number of characters written.
std::size_t visual_to_legacy(std::u32string_view visual, std::size_t slot, std::string& out, LegacyWrite& flags);

}  // namespace quillmark::detail
