// Key sequences through a typing session, against a simulated application text: a delta
// may erase only what the session wrote for the current word, and afterwards the
// application shows exactly the session's rendering of that word.
//
// Input: one byte of configuration, then events. 0x01 Backspace, 0x02 Tab, 0x03 the word
// ends (reset), 0x04 the next byte is a new configuration, 0x05 the word is committed (a
// choice made with Tab is learned), 0x06 Shift+Tab; any other bytes are typed characters
// (UTF-8; invalid bytes type U+FFFD). Bits 0x20 and 0x40 of a configuration switch word
// suggestions with learning, and best-first, on (the shipped lexicon).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding.hpp"
#include "core/phonetic.hpp"
#include "core/session.hpp"
#include "core/suggest.hpp"
#include "core/text.hpp"
#include "fuzz/fuzz_check.hpp"

using namespace quillmark;

namespace {

TypingConfig config_from(std::uint8_t b) {
  TypingConfig c;
  c.enabled = (b & 0x80) == 0;  // mostly enabled
  c.layout = (b & 1) ? InputLayout::Remington : InputLayout::Phonetic;
  c.encoding = ALL_FONT_ENCODINGS[(b >> 1) % ALL_FONT_ENCODINGS.size()];
  c.odia_numerals = (b & 0x10) == 0;
  return c;
}

SuggestSettings suggest_from(std::uint8_t b) { return {(b & 0x20) != 0, (b & 0x20) != 0, (b & 0x40) != 0}; }

// A candidate list as the session keeps it: none empty, no two equal, within its cap.
bool well_formed(const std::vector<std::string>& list, bool suggesting) {
  if (list.size() > (suggesting ? MAX_SUGGESTED_CANDIDATES : MAX_PHONETIC_CANDIDATES)) return false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].empty()) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (list[i] == list[j]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  TypingSession s(config_from(data[0]));
  s.suggest_settings = suggest_from(data[0]);
  std::u32string app;
  std::size_t word_start = 0;

  for (std::size_t pos = 1; pos < in.size();) {
    const auto b = static_cast<unsigned char>(in[pos]);
    if (b == 0x03) {
      s.reset();
      word_start = app.size();
      ++pos;
      continue;
    }
    if (b == 0x05) {
      s.commit_word();
      QM_FUZZ_CHECK(s.raw_buffer.empty());
      word_start = app.size();
      ++pos;
      continue;
    }
    if (b == 0x04) {
      const std::uint8_t next = pos + 1 < in.size() ? static_cast<unsigned char>(in[pos + 1]) : 0;
      s.set_config(config_from(next));
      s.suggest_settings = suggest_from(next);
      QM_FUZZ_CHECK(s.raw_buffer.empty() && s.rendered_buffer.empty());
      word_start = app.size();
      pos += 2;
      continue;
    }
    enum { Char, Bs, Tab } kind = Char;
    char32_t typed = 0;
    KeyDelta d;
    if (b == 0x01) {
      kind = Bs;
      ++pos;
      d = s.process_backspace();
    } else if (b == 0x02 || b == 0x06) {
      kind = Tab;
      ++pos;
      d = b == 0x02 ? s.process_tab_cycle() : s.process_tab_back();
    } else {
      typed = next_scalar(in, pos);
      d = s.process_char(typed);
    }
    QM_FUZZ_CHECK(is_valid_utf8(d.insert_text) && is_valid_utf8(d.composed_preview));
    if (d.handled) {
      QM_FUZZ_CHECK(s.config.enabled);
      QM_FUZZ_CHECK(d.backspaces <= app.size() - word_start);
      app.resize(app.size() - d.backspaces);
      app += decode_utf8(d.insert_text);
      QM_FUZZ_CHECK(app.substr(word_start) == decode_utf8(s.rendered_buffer));
      QM_FUZZ_CHECK(d.composed_preview == s.rendered_buffer);
    } else {
      // The key reaches the application, which acts on it itself.
      QM_FUZZ_CHECK(d.backspaces == 0 && d.insert_text.empty());
      if (kind == Char) app.push_back(typed);
      if (kind == Bs && !app.empty()) app.pop_back();
      if (kind == Tab) app.push_back(U'\t');
      word_start = app.size();
      QM_FUZZ_CHECK(s.raw_buffer.empty());
    }
    const LiveCandidates live = s.get_live_candidates();
    QM_FUZZ_CHECK(live.candidates.empty() || live.selected < live.candidates.size());
    QM_FUZZ_CHECK(live.suggested.empty() || live.suggested.size() == live.candidates.size());
    QM_FUZZ_CHECK(well_formed(live.candidates, s.suggest_settings.suggest || s.suggest_settings.learn));
  }
  return 0;
}
