/*
 * Converts text that formatting has cut into runs, and finds which stretches of Unicode text are
 * Odia. convert_pieces works in two passes: it first settles where each cut can stand without
 * changing the result, then converts the pieces between the settled cuts one by one and adds up
 * their counts. script_pieces groups characters into spans by script, then settles punctuation and
 * space by their neighbours. Nothing is kept between calls.
 */
#include "desktop/document/run_text.hpp"

#include <algorithm>

#include "core/converter.hpp"
#include "core/text.hpp"

namespace quillmark {
namespace {

// A word longer than this is not searched for a place to part it: its cut goes to the
// nearer word edge, so that a pathological run costs no more than its length.
constexpr std::size_t MAX_SEARCHED_WORD_BYTES = 4096;
// Each try costs two conversions of word parts; when the tries run out, the cut goes to the nearer
// word edge.
constexpr std::size_t MAX_TRIED_CUTS = 24;

struct Merger {
  PiecesConverted& into;
  void add(const ConversionResult& c) {
    into.input_chars += c.input_chars;
    into.unrepresentable_count += c.unrepresentable_count;
    for (char32_t ch : c.unrepresentable)
      if (std::find(into.unrepresentable.begin(), into.unrepresentable.end(), ch) == into.unrepresentable.end())
        into.unrepresentable.push_back(ch);
  }
};

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

PiecesConverted convert_pieces(std::string_view text, std::span<const std::size_t> cuts, FontEncoding source,
                               FontEncoding target) {
  const auto safe_at = [&](std::size_t i) { return is_safe_split_byte(static_cast<unsigned char>(text[i]), source); };
  const auto convert = [&](std::size_t a, std::size_t b) { return convert_batch(text.substr(a, b - a), source, target).output; };
  std::vector<std::size_t> placed;
  placed.reserve(cuts.size());
  std::size_t prev = 0;
  for (std::size_t cut : cuts) {
    // An earlier cut may have moved right past this one: with prev at 9, a cut at 7 becomes 9 and
    // leaves an empty piece.
    cut = std::clamp(cut, prev, text.size());
    // A cut with a safe byte on either side already stands at a word edge and needs no search.
    if (cut == prev || cut == text.size() || safe_at(cut) || safe_at(cut - 1)) {
      placed.push_back(prev = cut);
      continue;
    }
    // The word around the cut: conversion state never crosses a safe byte.
    std::size_t a = cut;
    while (a > prev && !safe_at(a - 1)) --a;
    std::size_t e = cut;
    while (e < text.size() && !safe_at(e)) ++e;
    // Character boundaries by distance from the cut, the later first on a tie: the
    // syllable stays with the run it starts in.
    std::vector<std::size_t> order;
    // With a at 3, the cut at 5, e at 9 and single-byte characters, the order begins 5, 6, 4, 7,
    // 3.
    std::size_t left = cut, right = cut;
    order.push_back(cut);
    while (left > a || right < e) {
      if (right < e) {
        do ++right;
        while (right < e && is_continuation(static_cast<unsigned char>(text[right])));
        order.push_back(right);
      }
      if (left > a) {
        do --left;
        while (left > a && is_continuation(static_cast<unsigned char>(text[left])));
        order.push_back(left);
      }
    }
    // The fallback when the word is too long or the tries are used up; at equal distance the
    // word's start wins.
    std::size_t chosen = cut - a <= e - cut ? a : e;
    if (e - a <= MAX_SEARCHED_WORD_BYTES) {
      const std::string whole = convert(a, e);
      std::size_t tried = 0;
      for (std::size_t p : order) {
        // An edge needs no trial: it lies next to a safe byte, at the previous cut or at the
        // text's end.
        if (p == a || p == e) {
          chosen = p;
          break;
        }
        if (++tried > MAX_TRIED_CUTS) break;
        // The two parts must give exactly what the word gives whole, or the joined outputs would
        // differ from one conversion.
        if (convert(a, p) + convert(p, e) == whole) {
          chosen = p;
          break;
        }
      }
    }
    placed.push_back(prev = chosen);
  }
  PiecesConverted out;
  out.outputs.reserve(placed.size() + 1);
  Merger merge{out};
  std::size_t from = 0;
  for (std::size_t i = 0; i <= placed.size(); ++i) {
    const std::size_t to = i < placed.size() ? placed[i] : text.size();
    if (to == from) {
      // An empty piece still takes a place, so that outputs match pieces by index.
      out.outputs.emplace_back();
      continue;
    }
    ConversionResult c = convert_batch(text.substr(from, to - from), source, target);
    merge.add(c);
    out.outputs.push_back(std::move(c.output));
    from = to;
  }
  return out;
}

namespace {

enum class Script : unsigned char { Odia, Neutral, Other };

Script script_of(char32_t c) {
  // Dandas, the zero-width joiner and non-joiner and the dotted circle count as Odia, though they
  // lie outside its block.
  if ((c >= 0x0B00 && c <= 0x0B7F) || c == 0x0964 || c == 0x0965 || c == 0x200C || c == 0x200D || c == 0x25CC)
    return Script::Odia;
  if (c < 0x80) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return alnum ? Script::Other : Script::Neutral;
  }
  if (is_white_space(c) || (c >= 0x2000 && c <= 0x206F) || (c >= 0xA0 && c <= 0xBF) || c == 0xD7 || c == 0xF7)
    return Script::Neutral;
  return Script::Other;
}

}  // namespace

// Looks for the Odia block alone, so a danda or joiner by itself does not count here.
bool holds_odia(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const char32_t c = next_scalar(s, i);
    if (c >= 0x0B00 && c <= 0x0B7F) return true;
  }
  return false;
}

std::vector<ScriptPiece> script_pieces(std::string_view text) {
  struct Span {
    std::size_t begin, end;
    Script script;
  };
  std::vector<Span> spans;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const Script s = script_of(next_scalar(text, i));
    if (!spans.empty() && spans.back().script == s)
      spans.back().end = i;
    else
      spans.push_back({at, i, s});
  }
  std::vector<ScriptPiece> out;
  // Without this a run of bare punctuation, with the run's edge on both sides, would count as
  // Odia.
  const bool any_odia = std::any_of(spans.begin(), spans.end(), [](const Span& s) { return s.script == Script::Odia; });
  for (std::size_t k = 0; k < spans.size(); ++k) {
    bool odia = spans[k].script == Script::Odia;
    if (spans[k].script == Script::Neutral && any_odia) {
      // Neighbouring spans differ in script, so a real neighbour of a Neutral span is not Neutral
      // and the value is free to mean the edge.
      const Script before = k > 0 ? spans[k - 1].script : Script::Neutral;  // Neutral: the run's edge
      const Script after = k + 1 < spans.size() ? spans[k + 1].script : Script::Neutral;
      odia = before != Script::Other && after != Script::Other;
    }
    // An Odia letter, a space and 12 give the spans Odia, Neutral, Other. The space faces Other,
    // so it joins 12, and the pieces are bytes 0 to 3 and 3 to 6.
    if (!out.empty() && out.back().odia == odia)
      out.back().end = spans[k].end;
    else
      out.push_back({spans[k].begin, spans[k].end, odia});
  }
  return out;
}

}  // namespace quillmark
