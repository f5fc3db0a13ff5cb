#pragma once
// Odia back to Roman: the spelling that the phonetic layout types as a given Odia word,
// read off the layout's own tables, so that a word taken from a document can go into the
// personal dictionary under a key the user can type.
#include <optional>
#include <string>
#include <string_view>

namespace quillmark {

// The Roman word that transliterate_single_word gives back as exactly this Odia word
// (NFC, in the forms the engine writes), checked by typing it; none when the tables
// cannot spell it (a letter the layout has no key for, a sign where none can stand).
// A break (`) or halant key (^) appears only where the plain letters would read
// otherwise.
std::optional<std::string> roman_spelling_of(std::string_view odia);

}  // namespace quillmark
