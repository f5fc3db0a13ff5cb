#pragma once
// The Odia words of a file for the personal dictionary to learn: a text file (UTF-8, or
// UTF-16 with its byte-order mark), or a document the converter reads, whose legacy-font
// runs are first converted to Unicode as the converter converts them.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "core/word_learning.hpp"

namespace quillmark {

// The largest file learned from: the document converter's own cap.
inline constexpr std::size_t MAX_LEARN_FILE_BYTES = std::size_t{64} << 20;

// The file's text, in the order it reads, a line feed between paragraphs, cells and the
// like so that no two words run together.
std::expected<std::string, std::string> document_text_for_words(std::string_view bytes);

// Its distinct Odia words (odia_words_of of that text).
std::expected<TextWords, std::string> document_words(std::string_view bytes);

}  // namespace quillmark
