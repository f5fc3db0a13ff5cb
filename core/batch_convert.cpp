// Batch conversion: one pass with its counts, and large texts in pieces on several
// threads.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/convert_scratch.hpp"
#include "core/font_check.hpp"
#include "core/ordered_pipeline.hpp"

namespace quillmark {

using namespace detail;

std::string unicode_to_akruti(std::string_view input, FontEncoding variant) {
  const std::size_t slot = variant_slot(variant);
  if (slot >= 4) return std::string(input);
  ScratchLease sc;
  decode(input, sc->first);
  to_visual(sc->first, sc->second);
  LegacyWrite written;
  visual_to_legacy(sc->second, slot, sc->bytes, written);
  return sc->bytes;
}

std::string akruti_to_unicode(std::string_view input, FontEncoding variant) {
  const std::size_t slot = variant_slot(variant);
  if (slot >= 4) return std::string(input);
  ScratchLease sc;
  const VisualRead visual = legacy_to_visual(input, slot, sc->wide);
  to_logical_utf8<WideText>(std::span<const Wide>(sc->wide.data(), visual.size), sc->bytes);
  return sc->bytes;
}

namespace {

// Each character once, where it first stands.
void keep_first_of_each(std::vector<char32_t>& chars) {
  std::unordered_set<char32_t> seen;
  std::erase_if(chars, [&](char32_t c) { return !seen.insert(c).second; });
}

// Same results as going through the public functions and counting afterwards,
// without decoding any text twice. The output is appended to out (the result's
// own output is left empty): a caller converting piece after piece hands in a
// buffer it already has, so that no piece needs fresh memory.
ConversionResult convert_with(Scratch& sc, std::string_view input, FontEncoding source, FontEncoding target,
                              std::string& out) {
  ConversionResult result;
  result.source_encoding = source;
  result.target_encoding = target;
  const std::size_t source_slot = variant_slot(source);
  const std::size_t target_slot = variant_slot(target);
  sc.first.clear();
  sc.second.clear();
  sc.bytes.clear();
  if (source_slot < 4 && target_slot >= 4) {
    // Legacy to Unicode: the reordering writes the output and counts as it goes.
    const VisualRead visual = legacy_to_visual(input, source_slot, sc.wide);
    result.input_chars = visual.chars;
    const LogicalCounts counts =
        to_logical_utf8<WideText>(std::span<const Wide>(sc.wide.data(), visual.size), sc.bytes);
    out.append(sc.bytes);
    result.output_chars = counts.chars;
    result.syllables_reordered = counts.signs;
    return result;
  }
  std::u32string& logical = source_slot >= 4 ? sc.first : sc.second;
  if (source_slot >= 4) {
    decode(input, logical);
    result.input_chars = logical.size();
  } else {
    const VisualRead visual = legacy_to_visual(input, source_slot, sc.wide);
    result.input_chars = visual.chars;
    to_logical_u32<WideText>(std::span<const Wide>(sc.wide.data(), visual.size), logical);
  }
  result.syllables_reordered = count_reordered_signs(logical);
  if (target_slot >= 4) {
    out.append(input);
    result.output_chars = logical.size();
  } else {
    std::u32string& visual = source_slot >= 4 ? sc.second : sc.first;
    visual.clear();
    sc.unsure_at.clear();
    sc.unsure_words.clear();
    to_visual(logical, visual, &sc.unsure_at);
    LegacyWrite written{.unsure_words = &sc.unsure_words};
    result.output_chars = visual_to_legacy(visual, target_slot, sc.bytes, written);
    find_unrepresentable(sc, logical, sc.unsure_at, sc.unsure_words, target_slot, target, result);
    out.append(sc.bytes);
  }
  return result;
}

// Counts of converted pieces add up to those of the whole text.
void add_counts(ConversionResult& total, const ConversionResult& piece) {
  total.input_chars += piece.input_chars;
  total.output_chars += piece.output_chars;
  total.syllables_reordered += piece.syllables_reordered;
  total.unrepresentable_count += piece.unrepresentable_count;
  // Repeats are dropped once all pieces are in (keep_first_of_each).
  total.unrepresentable.insert(total.unrepresentable.end(), piece.unrepresentable.begin(), piece.unrepresentable.end());
}

// A piece converted part by part, each part cut at a safe byte as the pieces are:
// the same output and counts as one conversion of the piece, while the wide and
// logical buffers stay small enough for the core's own cache. Appends to out.
constexpr std::size_t PART_BYTES = std::size_t{16} << 10;

ConversionResult convert_in_parts(Scratch& sc, std::string_view piece, FontEncoding source, FontEncoding target,
                                  std::string& out) {
  ConversionResult total;
  total.source_encoding = source;
  total.target_encoding = target;
  std::size_t from = 0;
  for (const std::size_t cut : safe_split_points(piece, source, PART_BYTES)) {
    add_counts(total, convert_with(sc, piece.substr(from, cut - from), source, target, out));
    from = cut;
  }
  add_counts(total, convert_with(sc, piece.substr(from), source, target, out));
  keep_first_of_each(total.unrepresentable);
  return total;
}

}  // namespace

ConversionResult convert_batch(std::string_view input, FontEncoding source, FontEncoding target) {
  ScratchLease sc;
  std::string output;
  ConversionResult result = convert_with(*sc, input, source, target, output);
  result.output = std::move(output);
  return result;
}

bool is_safe_split_byte(unsigned char byte, FontEncoding source) {
  // Per source: bit b of word b / 64 for each safe byte b.
  using Set = std::array<std::uint64_t, 2>;
  static const std::array<Set, 5> safe = [] {
    std::array<Set, 5> all{};
    for (FontEncoding e : {FontEncoding::Unicode, FontEncoding::Akruti99, FontEncoding::Akruti98,
                           FontEncoding::Akruti06, FontEncoding::Srilipi}) {
      Set& set = all[variant_slot(e)];
      for (const unsigned char b : {'\t', '\n', '\v', '\f', '\r', ' '}) set[b / 64] |= std::uint64_t{1} << (b % 64);
      for (const LegacyRow& row : get_table_for_variant(e)) {
        for (const char c : row.legacy) {
          const auto b = static_cast<unsigned char>(c);
          if (b < 0x80) set[b / 64] &= ~(std::uint64_t{1} << (b % 64));
        }
      }
    }
    return all;
  }();
  return byte < 0x80 && ((safe[variant_slot(source)][byte / 64] >> (byte % 64)) & 1) != 0;
}

std::vector<std::size_t> safe_split_points(std::string_view input, FontEncoding source, std::size_t piece_bytes) {
  std::vector<std::size_t> cuts;
  if (piece_bytes == 0) return cuts;
  const auto* d = reinterpret_cast<const unsigned char*>(input.data());
  std::size_t pos = piece_bytes;
  while (pos < input.size()) {
    while (pos < input.size() && !is_safe_split_byte(d[pos], source)) ++pos;
    if (pos >= input.size()) break;
    cuts.push_back(pos);
    pos = std::max(pos + 1, (pos / piece_bytes + 1) * piece_bytes);
  }
  return cuts;
}

ConversionResult convert_batch_pieces(std::string_view input, FontEncoding source, FontEncoding target,
                                      std::span<const std::size_t> cuts, unsigned threads,
                                      const std::function<void(std::string_view)>& sink) {
  std::vector<std::string_view> inputs;
  inputs.reserve(cuts.size() + 1);
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    if (cut <= from || cut >= input.size()) continue;  // not a cut of this text
    inputs.push_back(input.substr(from, cut - from));
    from = cut;
  }
  inputs.push_back(input.substr(from));
  const std::size_t count = inputs.size();

  ConversionResult total;
  total.source_encoding = source;
  total.target_encoding = target;

  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, PARALLEL_MAX_THREADS);

  // A piece converted and waiting for the sink; its output buffer is used again by
  // the piece converted into its slot next.
  struct Converted {
    ConversionResult result;
    std::string output;
  };
  const bool parallel = run_ordered_pipeline<Scratch, Converted>(
      count, threads,
      [&](Scratch& scratch, std::size_t k, Converted& piece) {
        piece.output.clear();
        piece.result = convert_in_parts(scratch, inputs[k], source, target, piece.output);
      },
      [&](std::size_t, Converted& piece) {
        add_counts(total, piece.result);
        sink(piece.output);
      });
  if (!parallel) {
    // One thread, or none to be had: convert in order here.
    ScratchLease scratch;
    std::string out;
    for (const std::string_view piece : inputs) {
      out.clear();
      add_counts(total, convert_in_parts(*scratch, piece, source, target, out));
      sink(out);
    }
  }
  keep_first_of_each(total.unrepresentable);
  return total;
}

ConversionResult convert_batch_parallel(std::string_view input, FontEncoding source, FontEncoding target,
                                        unsigned threads) {
  if (input.size() < PARALLEL_MIN_BYTES) return convert_batch(input, source, target);
  const std::vector<std::size_t> cuts = safe_split_points(input, source, PARALLEL_PIECE_BYTES);
  std::string output;
  const std::size_t first_input = cuts.empty() ? input.size() : cuts.front();
  ConversionResult result = convert_batch_pieces(input, source, target, cuts, threads, [&](std::string_view piece) {
    // Room for the whole output at the first piece's ratio and a little more, so that
    // the joined text is not copied over and over as it grows.
    if (output.empty()) {
      const double ratio = static_cast<double>(piece.size()) / static_cast<double>(first_input);
      output.reserve(static_cast<std::size_t>(ratio * 1.0625 * static_cast<double>(input.size())) + 64);
    }
    output += piece;
  });
  result.output = std::move(output);
  return result;
}
}  // namespace quillmark
