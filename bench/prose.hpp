#pragma once
// Generated Odia prose for the conversion benchmarks: words of many shapes (conjuncts,
// repha, pre-base vowel signs, nukta, candrabindu), commas, dandas, question marks and
// line breaks, drawn from a fixed seed so that every run reads the same text.
#include <cstddef>
#include <random>
#include <string>
#include <string_view>

#include "core/converter.hpp"

namespace quillmark::bench {

inline std::string odia_prose(std::size_t bytes) {
  static constexpr std::string_view WORDS[] = {
      "ମୁଁ", "ଆଜି", "କଣ", "ଖାଇବି", "ଓଡ଼ିଆ", "ଭାଷା", "ଓ", "ସାହିତ୍ୟ", "ଓଡ଼ିଶା", "ଉତ୍କଳ", "ପାଣି", "ବଡ଼",
      "କଳା", "କର୍ମ", "ଧର୍ମ", "ସୂର୍ଯ୍ୟ", "ଶିକ୍ଷା", "ବିଦ୍ୟାଳୟ", "ସ୍ତ୍ରୀ", "କୋଣାର୍କ", "ମନ୍ଦିର", "ଗୌରବ", "ଦେଶ",
      "ପ୍ରେମ", "ଭୈରବ", "ଲୋକ", "କୃଷ୍ଣ", "ସଂସ୍କୃତି", "ରାଜ୍ୟ", "ନଦୀ", "ମହାନଦୀ", "ଜଗନ୍ନାଥ", "ପୁରୀ", "କଟକ",
      "ଭୁବନେଶ୍ୱର", "ଶ୍ରୀ", "ଦୁଃଖ", "ଅନ୍ଧାର", "ଆଲୋକ", "ୟୁଗ", "ଋଷି", "ଔଷଧ", "ଐତିହ୍ୟ", "କେବେ", "ତୁମେ",
      "ଯାଉଛ", "ଘରକୁ", "ଫେରିବା", "ପରେ", "ଚିଠି", "ଲେଖିବି", "୨୦୨୬", "ବର୍ଷ", "ନୂଆ"};
  std::mt19937 rng(1936);
  std::uniform_int_distribution<std::size_t> word(0, std::size(WORDS) - 1);
  std::uniform_int_distribution<int> mark(0, 99);
  std::string out;
  out.reserve(bytes + 64);
  int in_line = 0;
  while (out.size() < bytes) {
    out += WORDS[word(rng)];
    const int m = mark(rng);
    ++in_line;
    if (in_line >= 14 && m < 30) {
      out += "।\n";
      in_line = 0;
    } else if (m < 6) {
      out += ", ";
    } else if (m < 8) {
      out += "? ";
    } else {
      out += ' ';
    }
  }
  out.resize(bytes);
  // End on a whole character: cut back to the last white space.
  out.resize(out.find_last_of(" \n") + 1);
  return out;
}

// The same prose in a legacy encoding, about `bytes` long (legacy text is shorter
// than its Unicode source, so more prose is converted and cut at a line end).
inline std::string legacy_prose(std::size_t bytes, FontEncoding encoding) {
  std::string out = convert_batch(odia_prose(bytes * 5 / 2), FontEncoding::Unicode, encoding).output;
  if (out.size() > bytes) out.resize(out.rfind('\n', bytes) + 1);
  return out;
}

}  // namespace quillmark::bench
