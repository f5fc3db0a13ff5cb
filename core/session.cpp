#include "core/session.hpp"

#include <algorithm>

#include "core/converter.hpp"
#include "core/phonetic.hpp"
#include "core/remington.hpp"
#include "core/text.hpp"

namespace quillmark {

TypingSession::TypingSession(TypingConfig cfg) : config(cfg) {}

void TypingSession::reset() {
  raw_buffer.clear();
  rendered_buffer.clear();
  candidates_unicode.clear();
  candidate_is_suggestion.clear();
  selected_candidate = 0;
}

void TypingSession::set_config(TypingConfig cfg) {
  config = cfg;
  reset();
}

namespace {

// Whether a typed character ends the word instead of joining it. In the phonetic
// layout punctuation that separates words must not respell the finished word (khaibi
// followed by ? would otherwise re-render as a different, non-dictionary word); on
// the Remington layout punctuation keys are letters, so only white space ends a word.
bool ends_word(InputLayout layout, char32_t ch) {
  if (layout == InputLayout::Phonetic) return is_word_boundary_char(ch);
  return is_white_space(ch);
}

}  // namespace

void TypingSession::commit_word() {
  if (suggest_settings.learn && !raw_buffer.empty() && selected_candidate < candidates_unicode.size()) {
    const std::string& chosen = candidates_unicode[selected_candidate];
    const std::string* learned = user_words.learned_for(raw_buffer);
    // A learned choice used again is kept as recently used, so the cap keeps it.
    if (selected_candidate > 0 || (learned != nullptr && *learned == chosen)) user_words.learn(raw_buffer, chosen);
  }
  reset();
}

KeyDelta TypingSession::process_char(char32_t ch) {
  if (!config.enabled) {
    reset();
    return KeyDelta::pass_through();
  }
  if (ends_word(config.layout, ch)) {
    commit_word();
    return KeyDelta::pass_through();
  }
  append_utf8(raw_buffer, ch);
  selected_candidate = 0;
  std::string new_rendered = refresh_candidates_and_render();
  auto [backspaces, insert_text] = compute_diff(rendered_buffer, new_rendered);
  rendered_buffer = new_rendered;
  return KeyDelta{true, backspaces, std::move(insert_text), std::move(new_rendered)};
}

KeyDelta TypingSession::process_backspace() {
  if (!config.enabled || raw_buffer.empty()) {
    reset();
    return KeyDelta::pass_through();
  }
  raw_buffer.resize(drop_last_scalar(raw_buffer).size());
  selected_candidate = 0;
  std::string new_rendered = refresh_candidates_and_render();
  auto [backspaces, insert_text] = compute_diff(rendered_buffer, new_rendered);
  rendered_buffer = new_rendered;
  return KeyDelta{true, backspaces, std::move(insert_text), std::move(new_rendered)};
}

KeyDelta TypingSession::process_tab_cycle() { return step_candidate(1); }

KeyDelta TypingSession::process_tab_back() {
  return step_candidate(candidates_unicode.empty() ? 0 : candidates_unicode.size() - 1);
}

KeyDelta TypingSession::step_candidate(std::size_t forward) {
  if (!config.enabled || raw_buffer.empty() || candidates_unicode.size() < 2) {
    reset();
    return KeyDelta::pass_through();
  }
  selected_candidate = (selected_candidate + forward) % candidates_unicode.size();
  std::string new_rendered = unicode_to_akruti(candidates_unicode[selected_candidate], config.encoding);
  auto [backspaces, insert_text] = compute_diff(rendered_buffer, new_rendered);
  rendered_buffer = new_rendered;
  return KeyDelta{true, backspaces, std::move(insert_text), std::move(new_rendered)};
}

LiveCandidates TypingSession::get_live_candidates() const {
  return {raw_buffer, candidates_unicode, selected_candidate, candidate_is_suggestion};
}

std::string TypingSession::refresh_candidates_and_render() {
  candidate_is_suggestion.clear();
  if (raw_buffer.empty()) {
    candidates_unicode.clear();
    selected_candidate = 0;
    return {};
  }
  std::string unicode;
  if (config.layout == InputLayout::Remington) {
    unicode = remington_to_unicode(raw_buffer);
    candidates_unicode.assign(1, unicode);
    selected_candidate = 0;
  } else {
    if (suggest_settings.suggest || suggest_settings.learn) {
      static const Lexicon NO_WORDS;
      const Lexicon& words = !suggest_settings.suggest ? NO_WORDS : lexicon ? *lexicon : shipped_lexicon();
      candidates_unicode =
          suggested_candidates(raw_buffer, config.odia_numerals, suggest_settings, words, user_words,
                               &candidate_is_suggestion);
    } else {
      candidates_unicode = generate_phonetic_candidates(raw_buffer, config.odia_numerals);
    }
    if (candidates_unicode.empty()) {
      unicode = phonetic_to_unicode(raw_buffer, config.odia_numerals);
    } else {
      unicode = candidates_unicode[std::min(selected_candidate, candidates_unicode.size() - 1)];
    }
  }
  return unicode_to_akruti(unicode, config.encoding);
}

std::pair<std::size_t, std::string> TypingSession::compute_diff(std::string_view old_text,
                                                               std::string_view new_text) {
  // Walk both texts scalar by scalar; the common prefix ends at the first differing
  // character, never in the middle of a multi-byte sequence.
  std::size_t old_pos = 0;
  std::size_t new_pos = 0;
  while (old_pos < old_text.size() && new_pos < new_text.size()) {
    std::size_t o = old_pos;
    std::size_t n = new_pos;
    if (next_scalar(old_text, o) != next_scalar(new_text, n)) break;
    old_pos = o;
    new_pos = n;
  }
  return {count_scalars(old_text.substr(old_pos)), std::string(new_text.substr(new_pos))};
}

}  // namespace quillmark
