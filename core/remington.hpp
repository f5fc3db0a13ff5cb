#pragma once
// The Odia Remington typewriter layout: keys in typewriter order, Unicode out.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark {

struct RemingtonKey {
  char32_t key;
  std::string_view output;  // UTF-8, possibly a private-use marker
};

// 73 rows in ASCII order of the key.
extern const std::array<RemingtonKey, 73> REMINGTON_KEYMAP;

std::optional<std::string_view> remington_key_to_visual(char32_t ch);
std::string remington_to_unicode(std::string_view input);

}  // namespace quillmark
