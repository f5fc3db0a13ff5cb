#pragma once
// The composition state of the word being typed: Roman keys in, a KeyDelta out.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/encoding.hpp"
#include "core/lexicon.hpp"
#include "core/suggest.hpp"
#include "core/user_words.hpp"

namespace quillmark {

struct TypingConfig {
  bool enabled = false;
  InputLayout layout = InputLayout::Phonetic;
  FontEncoding encoding = FontEncoding::Unicode;
  bool odia_numerals = true;

  friend bool operator==(const TypingConfig&, const TypingConfig&) = default;
};

struct KeyDelta {
  bool handled = false;
  std::size_t backspaces = 0;
  std::string insert_text;
  std::string composed_preview;

  static KeyDelta pass_through() { return KeyDelta{}; }
  friend bool operator==(const KeyDelta&, const KeyDelta&) = default;
};

// The word being typed as the bar shows it.
struct LiveCandidates {
  std::string raw_word;                 // the Roman keys typed so far
  std::vector<std::string> candidates;  // its Unicode readings, the first the default
  std::size_t selected = 0;             // the one Tab has stepped to
  std::vector<bool> suggested;          // per candidate: a suggestion, not the layout's own
  friend bool operator==(const LiveCandidates&, const LiveCandidates&) = default;
};

class TypingSession {
 public:
  TypingConfig config;
  std::string raw_buffer;
  std::string rendered_buffer;
  std::vector<std::string> candidates_unicode;
  std::vector<bool> candidate_is_suggestion;  // beside candidates_unicode; empty: none is
  std::size_t selected_candidate = 0;
  // Word suggestions and learning. All off (the default), every candidate list and
  // every key's result is the phonetic layout's own.
  SuggestSettings suggest_settings;
  UserWords user_words;
  const Lexicon* lexicon = nullptr;  // null: the shipped lexicon

  explicit TypingSession(TypingConfig cfg = {});

  void reset();
  // Ends the word as the user left it: a candidate reached with Tab is learned for
  // this Roman word (when learning is on; a learned choice used again counts as
  // recently used), then the session forgets the word.
  void commit_word();
  void set_config(TypingConfig cfg);
  KeyDelta process_char(char32_t ch);
  KeyDelta process_backspace();
  KeyDelta process_tab_cycle();
  // Shift+Tab with suggestions on: the previous candidate, wrapping to the last.
  KeyDelta process_tab_back();
  LiveCandidates get_live_candidates() const;
  std::string refresh_candidates_and_render();
  static std::pair<std::size_t, std::string> compute_diff(std::string_view old_text, std::string_view new_text);

 private:
  // Moves the selection `forward` places round the list (Tab: 1; Shift+Tab: count - 1).
  KeyDelta step_candidate(std::size_t forward);
};

}  // namespace quillmark
