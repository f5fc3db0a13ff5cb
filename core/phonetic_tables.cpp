// The phonetic tables, row for row; the order of rows is significant (the
// first matching row wins). Generated from the code points of each row;
// tests/core/phonetic_test.cpp checks them.
#include "core/phonetic.hpp"

namespace quillmark {

// clang-format off
constinit const std::array<PhoneticRule, 10> PHONETIC_MODIFIERS = {{
    {"MM", "\u0B01"},  // 1 ଁ
    {".N", "\u0B01"},  // 2 ଁ
    {".n", "\u0B02"},  // 3 ଂ
    {".m", "\u0B02"},  // 4 ଂ
    {"||", "\u0965"},  // 5 ॥
    {"|", "\u0964"},  // 6 ।
    {"~", "\u0B01"},  // 7 ଁ
    {"M", "\u0B02"},  // 8 ଂ
    {"H", "\u0B03"},  // 9 ଃ
    {"'", "\u0B3D"},  // 10 ଽ
}};

constinit const std::array<PhoneticRule, 67> PHONETIC_CONSONANTS = {{
    {"ksh", "\u0B15\u0B4D\u0B37"},  // 1 କ୍ଷ
    {"Ksh", "\u0B15\u0B4D\u0B37"},  // 2 କ୍ଷ
    {"KSH", "\u0B15\u0B4D\u0B37"},  // 3 କ୍ଷ
    {"chh", "\u0B1B"},  // 4 ଛ
    {"Chh", "\u0B1B"},  // 5 ଛ
    {"CHH", "\u0B1B"},  // 6 ଛ
    {"gy", "\u0B1C\u0B4D\u0B1E"},  // 7 ଜ୍ଞ
    {"Gy", "\u0B1C\u0B4D\u0B1E"},  // 8 ଜ୍ଞ
    {"GY", "\u0B1C\u0B4D\u0B1E"},  // 9 ଜ୍ଞ
    {"jn", "\u0B1C\u0B4D\u0B1E"},  // 10 ଜ୍ଞ
    {"kh", "\u0B16"},  // 11 ଖ
    {"Kh", "\u0B16"},  // 12 ଖ
    {"KH", "\u0B16"},  // 13 ଖ
    {"gh", "\u0B18"},  // 14 ଘ
    {"Gh", "\u0B18"},  // 15 ଘ
    {"GH", "\u0B18"},  // 16 ଘ
    {"ch", "\u0B1A"},  // 17 ଚ
    {"Ch", "\u0B1A"},  // 18 ଚ
    {"CH", "\u0B1A"},  // 19 ଚ
    {"jh", "\u0B1D"},  // 20 ଝ
    {"Jh", "\u0B1D"},  // 21 ଝ
    {"JH", "\u0B1D"},  // 22 ଝ
    {"Th", "\u0B20"},  // 23 ଠ
    {"TH", "\u0B20"},  // 24 ଠ
    {"Dh", "\u0B22"},  // 25 ଢ
    {"DH", "\u0B22"},  // 26 ଢ
    {"th", "\u0B25"},  // 27 ଥ
    {"dh", "\u0B27"},  // 28 ଧ
    {"ph", "\u0B2B"},  // 29 ଫ
    {"Ph", "\u0B2B"},  // 30 ଫ
    {"PH", "\u0B2B"},  // 31 ଫ
    {"bh", "\u0B2D"},  // 32 ଭ
    {"Bh", "\u0B2D"},  // 33 ଭ
    {"BH", "\u0B2D"},  // 34 ଭ
    {"sh", "\u0B36"},  // 35 ଶ
    {"Sh", "\u0B37"},  // 36 ଷ
    {"SH", "\u0B37"},  // 37 ଷ
    {".D", "\u0B21\u0B3C"},  // 38 ଡ଼
    {".dh", "\u0B22\u0B3C"},  // 39 ଢ଼
    {"Ddh", "\u0B22\u0B3C"},  // 40 ଢ଼
    {"Dd", "\u0B21\u0B3C"},  // 41 ଡ଼
    {"k", "\u0B15"},  // 42 କ
    {"g", "\u0B17"},  // 43 ଗ
    {"c", "\u0B1A"},  // 44 ଚ
    {"j", "\u0B1C"},  // 45 ଜ
    {"T", "\u0B1F"},  // 46 ଟ
    {"D", "\u0B21"},  // 47 ଡ
    {"N", "\u0B23"},  // 48 ଣ
    {"t", "\u0B24"},  // 49 ତ
    {"d", "\u0B26"},  // 50 ଦ
    {"n", "\u0B28"},  // 51 ନ
    {"p", "\u0B2A"},  // 52 ପ
    {"f", "\u0B2B"},  // 53 ଫ
    {"b", "\u0B2C"},  // 54 ବ
    {"v", "\u0B2C"},  // 55 ବ
    {"m", "\u0B2E"},  // 56 ମ
    {"y", "\u0B2F"},  // 57 ଯ
    {"Y", "\u0B5F"},  // 58 ୟ
    {"r", "\u0B30"},  // 59 ର
    {"l", "\u0B32"},  // 60 ଲ
    {"L", "\u0B33"},  // 61 ଳ
    {"w", "\u0B71"},  // 62 ୱ
    {"W", "\u0B71"},  // 63 ୱ
    {"S", "\u0B37"},  // 64 ଷ
    {"s", "\u0B38"},  // 65 ସ
    {"h", "\u0B39"},  // 66 ହ
    {"x", "\u0B15\u0B4D\u0B37"},  // 67 କ୍ଷ
}};

constinit const std::array<PhoneticVowelRule, 20> PHONETIC_VOWELS = {{
    {"aa", "\u0B06", "\u0B3E"},  // 1 ଆ ା
    {"aA", "\u0B06", "\u0B3E"},  // 2 ଆ ା
    {"Aa", "\u0B06", "\u0B3E"},  // 3 ଆ ା
    {"ii", "\u0B08", "\u0B40"},  // 4 ଈ ୀ
    {"ee", "\u0B08", "\u0B40"},  // 5 ଈ ୀ
    {"uu", "\u0B0A", "\u0B42"},  // 6 ଊ ୂ
    {"oo", "\u0B0A", "\u0B42"},  // 7 ଊ ୂ
    {"ai", "\u0B10", "\u0B48"},  // 8 ଐ ୈ
    {"au", "\u0B14", "\u0B4C"},  // 9 ଔ ୌ
    {"A", "\u0B06", "\u0B3E"},  // 10 ଆ ା
    {"I", "\u0B08", "\u0B40"},  // 11 ଈ ୀ
    {"U", "\u0B0A", "\u0B42"},  // 12 ଊ ୂ
    {"R", "\u0B0B", "\u0B43"},  // 13 ଋ ୃ
    {"E", "\u0B10", "\u0B48"},  // 14 ଐ ୈ
    {"O", "\u0B14", "\u0B4C"},  // 15 ଔ ୌ
    {"a", "\u0B05", ""},  // 16 ଅ 
    {"i", "\u0B07", "\u0B3F"},  // 17 ଇ ି
    {"u", "\u0B09", "\u0B41"},  // 18 ଉ ୁ
    {"e", "\u0B0F", "\u0B47"},  // 19 ଏ େ
    {"o", "\u0B13", "\u0B4B"},  // 20 ଓ ୋ
}};

constinit const std::array<PhoneticDictionaryEntry, 72> PHONETIC_DICTIONARY = {{
    {"mun", 5, {"\u0B2E\u0B41\u0B01", "\u0B2E\u0B41\u0B28", "\u0B2E\u0B42\u0B28", "\u0B2E\u0B41\u0B23", "\u0B2E\u0B41\u0B28\u0B4D"}},  // 1 ମୁଁ, ମୁନ, ମୂନ, ମୁଣ, ମୁନ୍
    {"mu", 3, {"\u0B2E\u0B41", "\u0B2E\u0B41\u0B01", "\u0B2E\u0B42"}},  // 2 ମୁ, ମୁଁ, ମୂ
    {"muna", 4, {"\u0B2E\u0B41\u0B28", "\u0B2E\u0B41\u0B01", "\u0B2E\u0B42\u0B28", "\u0B2E\u0B41\u0B28\u0B3E"}},  // 3 ମୁନ, ମୁଁ, ମୂନ, ମୁନା
    {"han", 4, {"\u0B39\u0B01", "\u0B39\u0B28", "\u0B39\u0B23", "\u0B39\u0B3E\u0B28"}},  // 4 ହଁ, ହନ, ହଣ, ହାନ
    {"haan", 3, {"\u0B39\u0B01", "\u0B39\u0B3E\u0B28", "\u0B39\u0B3E\u0B01"}},  // 5 ହଁ, ହାନ, ହାଁ
    {"gaan", 3, {"\u0B17\u0B3E\u0B01", "\u0B17\u0B3E\u0B28", "\u0B17\u0B3E\u0B23"}},  // 6 ଗାଁ, ଗାନ, ଗାଣ
    {"naan", 3, {"\u0B28\u0B3E\u0B01", "\u0B28\u0B3E\u0B28", "\u0B28\u0B3E\u0B23"}},  // 7 ନାଁ, ନାନ, ନାଣ
    {"paain", 3, {"\u0B2A\u0B3E\u0B07\u0B01", "\u0B2A\u0B3E\u0B07\u0B28", "\u0B2A\u0B3E\u0B07\u0B23"}},  // 8 ପାଇଁ, ପାଇନ, ପାଇଣ
    {"pain", 3, {"\u0B2A\u0B3E\u0B07\u0B01", "\u0B2A\u0B48\u0B28", "\u0B2A\u0B3E\u0B07\u0B28"}},  // 9 ପାଇଁ, ପୈନ, ପାଇନ
    {"kaahinki", 2, {"\u0B15\u0B3E\u0B39\u0B3F\u0B01\u0B15\u0B3F", "\u0B15\u0B3E\u0B39\u0B3F\u0B19\u0B4D\u0B15\u0B3F"}},  // 10 କାହିଁକି, କାହିଙ୍କି
    {"kahinki", 2, {"\u0B15\u0B3E\u0B39\u0B3F\u0B01\u0B15\u0B3F", "\u0B15\u0B39\u0B3F\u0B19\u0B4D\u0B15\u0B3F"}},  // 11 କାହିଁକି, କହିଙ୍କି
    {"odia", 3, {"\u0B13\u0B21\u0B3C\u0B3F\u0B06", "\u0B13\u0B26\u0B3F\u0B06", "\u0B13\u0B21\u0B3F\u0B06"}},  // 12 ଓଡ଼ିଆ, ଓଦିଆ, ଓଡିଆ
    {"odisha", 3, {"\u0B13\u0B21\u0B3C\u0B3F\u0B36\u0B3E", "\u0B13\u0B26\u0B3F\u0B36\u0B3E", "\u0B13\u0B21\u0B3F\u0B36\u0B3E"}},  // 13 ଓଡ଼ିଶା, ଓଦିଶା, ଓଡିଶା
    {"utkala", 2, {"\u0B09\u0B24\u0B4D\u0B15\u0B33", "\u0B09\u0B24\u0B4D\u0B15\u0B32"}},  // 14 ଉତ୍କଳ, ଉତ୍କଲ
    {"kala", 4, {"\u0B15\u0B33", "\u0B15\u0B32", "\u0B15\u0B3E\u0B33", "\u0B15\u0B33\u0B3E"}},  // 15 କଳ, କଲ, କାଳ, କଳା
    {"mati", 4, {"\u0B2E\u0B3E\u0B1F\u0B3F", "\u0B2E\u0B24\u0B3F", "\u0B2E\u0B3E\u0B24\u0B3F", "\u0B2E\u0B1F\u0B3F"}},  // 16 ମାଟି, ମତି, ମାତି, ମଟି
    {"maati", 2, {"\u0B2E\u0B3E\u0B1F\u0B3F", "\u0B2E\u0B3E\u0B24\u0B3F"}},  // 17 ମାଟି, ମାତି
    {"pani", 3, {"\u0B2A\u0B3E\u0B23\u0B3F", "\u0B2A\u0B3E\u0B28\u0B3F", "\u0B2A\u0B23\u0B3F"}},  // 18 ପାଣି, ପାନି, ପଣି
    {"paani", 2, {"\u0B2A\u0B3E\u0B23\u0B3F", "\u0B2A\u0B3E\u0B28\u0B3F"}},  // 19 ପାଣି, ପାନି
    {"bada", 4, {"\u0B2C\u0B21\u0B3C", "\u0B2C\u0B26", "\u0B2C\u0B3E\u0B26", "\u0B2C\u0B21"}},  // 20 ବଡ଼, ବଦ, ବାଦ, ବଡ
    {"kan", 4, {"\u0B15\u0B23", "\u0B15\u0B01", "\u0B15\u0B3E\u0B28", "\u0B15\u0B28"}},  // 21 କଣ, କଁ, କାନ, କନ
    {"kaNa", 2, {"\u0B15\u0B23", "\u0B15\u0B3E\u0B23"}},  // 22 କଣ, କାଣ
    {"kana", 3, {"\u0B15\u0B23", "\u0B15\u0B28", "\u0B15\u0B3E\u0B28"}},  // 23 କଣ, କନ, କାନ
    {"aaji", 2, {"\u0B06\u0B1C\u0B3F", "\u0B05\u0B1C\u0B3F"}},  // 24 ଆଜି, ଅଜି
    {"aji", 2, {"\u0B06\u0B1C\u0B3F", "\u0B05\u0B1C\u0B3F"}},  // 25 ଆଜି, ଅଜି
    {"Aji", 2, {"\u0B06\u0B1C\u0B3F", "\u0B05\u0B1C\u0B3F"}},  // 26 ଆଜି, ଅଜି
    {"khaibi", 3, {"\u0B16\u0B3E\u0B07\u0B2C\u0B3F", "\u0B16\u0B3E\u0B08\u0B2C\u0B3F", "\u0B16\u0B48\u0B2C\u0B3F"}},  // 27 ଖାଇବି, ଖାଈବି, ଖୈବି
    {"khaaibi", 2, {"\u0B16\u0B3E\u0B07\u0B2C\u0B3F", "\u0B16\u0B3E\u0B08\u0B2C\u0B3F"}},  // 28 ଖାଇବି, ଖାଈବି
    {"khaIbi", 2, {"\u0B16\u0B3E\u0B07\u0B2C\u0B3F", "\u0B16\u0B3E\u0B08\u0B2C\u0B3F"}},  // 29 ଖାଇବି, ଖାଈବି
    {"khaaIbi", 2, {"\u0B16\u0B3E\u0B07\u0B2C\u0B3F", "\u0B16\u0B3E\u0B08\u0B2C\u0B3F"}},  // 30 ଖାଇବି, ଖାଈବି
    {"khAibi", 2, {"\u0B16\u0B3E\u0B07\u0B2C\u0B3F", "\u0B16\u0B3E\u0B08\u0B2C\u0B3F"}},  // 31 ଖାଇବି, ଖାଈବି
    {"khAIbi", 2, {"\u0B16\u0B3E\u0B07\u0B2C\u0B3F", "\u0B16\u0B3E\u0B08\u0B2C\u0B3F"}},  // 32 ଖାଇବି, ଖାଈବି
    {"khaiba", 3, {"\u0B16\u0B3E\u0B07\u0B2C\u0B3E", "\u0B16\u0B3E\u0B07\u0B2C", "\u0B16\u0B3E\u0B08\u0B2C\u0B3E"}},  // 33 ଖାଇବା, ଖାଇବ, ଖାଈବା
    {"khaaiba", 3, {"\u0B16\u0B3E\u0B07\u0B2C\u0B3E", "\u0B16\u0B3E\u0B07\u0B2C", "\u0B16\u0B3E\u0B08\u0B2C\u0B3E"}},  // 34 ଖାଇବା, ଖାଇବ, ଖାଈବା
    {"paibi", 3, {"\u0B2A\u0B3E\u0B07\u0B2C\u0B3F", "\u0B2A\u0B3E\u0B08\u0B2C\u0B3F", "\u0B2A\u0B48\u0B2C\u0B3F"}},  // 35 ପାଇବି, ପାଈବି, ପୈବି
    {"paaibi", 2, {"\u0B2A\u0B3E\u0B07\u0B2C\u0B3F", "\u0B2A\u0B3E\u0B08\u0B2C\u0B3F"}},  // 36 ପାଇବି, ପାଈବି
    {"paiba", 2, {"\u0B2A\u0B3E\u0B07\u0B2C\u0B3E", "\u0B2A\u0B3E\u0B07\u0B2C"}},  // 37 ପାଇବା, ପାଇବ
    {"jaibi", 3, {"\u0B2F\u0B3E\u0B07\u0B2C\u0B3F", "\u0B2F\u0B3F\u0B2C", "\u0B2F\u0B3E\u0B08\u0B2C\u0B3F"}},  // 38 ଯାଇବି, ଯିବ, ଯାଈବି
    {"jaaibi", 2, {"\u0B2F\u0B3E\u0B07\u0B2C\u0B3F", "\u0B2F\u0B3E\u0B08\u0B2C\u0B3F"}},  // 39 ଯାଇବି, ଯାଈବି
    {"jaiba", 2, {"\u0B2F\u0B3E\u0B07\u0B2C\u0B3E", "\u0B2F\u0B3F\u0B2C\u0B3E"}},  // 40 ଯାଇବା, ଯିବା
    {"bhai", 3, {"\u0B2D\u0B3E\u0B07", "\u0B2D\u0B3E\u0B08", "\u0B2D\u0B48"}},  // 41 ଭାଇ, ଭାଈ, ଭୈ
    {"bhaai", 2, {"\u0B2D\u0B3E\u0B07", "\u0B2D\u0B3E\u0B08"}},  // 42 ଭାଇ, ଭାଈ
    {"gai", 3, {"\u0B17\u0B3E\u0B08", "\u0B17\u0B3E\u0B07", "\u0B17\u0B48"}},  // 43 ଗାଈ, ଗାଇ, ଗୈ
    {"gaai", 2, {"\u0B17\u0B3E\u0B08", "\u0B17\u0B3E\u0B07"}},  // 44 ଗାଈ, ଗାଇ
    {"nai", 3, {"\u0B28\u0B08", "\u0B28\u0B3E\u0B07", "\u0B28\u0B48"}},  // 45 ନଈ, ନାଇ, ନୈ
    {"naai", 2, {"\u0B28\u0B08", "\u0B28\u0B3E\u0B07"}},  // 46 ନଈ, ନାଇ
    {"doi", 2, {"\u0B26\u0B39\u0B3F", "\u0B26\u0B4B\u0B07"}},  // 47 ଦହି, ଦୋଇ
    {"boita", 2, {"\u0B2C\u0B4B\u0B07\u0B24", "\u0B2C\u0B48\u0B24"}},  // 48 ବୋଇତ, ବୈତ
    {"koili", 2, {"\u0B15\u0B4B\u0B07\u0B32\u0B3F", "\u0B15\u0B48\u0B32\u0B3F"}},  // 49 କୋଇଲି, କୈଲି
    {"soibi", 2, {"\u0B36\u0B4B\u0B07\u0B2C\u0B3F", "\u0B38\u0B4B\u0B07\u0B2C\u0B3F"}},  // 50 ଶୋଇବି, ସୋଇବି
    {"shoibi", 2, {"\u0B36\u0B4B\u0B07\u0B2C\u0B3F", "\u0B38\u0B4B\u0B07\u0B2C\u0B3F"}},  // 51 ଶୋଇବି, ସୋଇବି
    {"sikhaibi", 2, {"\u0B36\u0B3F\u0B16\u0B3E\u0B07\u0B2C\u0B3F", "\u0B38\u0B3F\u0B16\u0B3E\u0B07\u0B2C\u0B3F"}},  // 52 ଶିଖାଇବି, ସିଖାଇବି
    {"shikhaibi", 2, {"\u0B36\u0B3F\u0B16\u0B3E\u0B07\u0B2C\u0B3F", "\u0B38\u0B3F\u0B16\u0B3E\u0B07\u0B2C\u0B3F"}},  // 53 ଶିଖାଇବି, ସିଖାଇବି
    {"deibi", 2, {"\u0B26\u0B47\u0B07\u0B2C\u0B3F", "\u0B26\u0B47\u0B08\u0B2C\u0B3F"}},  // 54 ଦେଇବି, ଦେଈବି
    {"neibi", 2, {"\u0B28\u0B47\u0B07\u0B2C\u0B3F", "\u0B28\u0B47\u0B08\u0B2C\u0B3F"}},  // 55 ନେଇବି, ନେଈବି
    {"mausi", 3, {"\u0B2E\u0B3E\u0B09\u0B38\u0B40", "\u0B2E\u0B3E\u0B09\u0B38\u0B3F", "\u0B2E\u0B4C\u0B38\u0B40"}},  // 56 ମାଉସୀ, ମାଉସି, ମୌସୀ
    {"maausi", 2, {"\u0B2E\u0B3E\u0B09\u0B38\u0B40", "\u0B2E\u0B3E\u0B09\u0B38\u0B3F"}},  // 57 ମାଉସୀ, ମାଉସି
    {"mausa", 2, {"\u0B2E\u0B09\u0B38\u0B3E", "\u0B2E\u0B3E\u0B09\u0B38\u0B3E"}},  // 58 ମଉସା, ମାଉସା
    {"bhauja", 2, {"\u0B2D\u0B3E\u0B09\u0B1C", "\u0B2D\u0B4C\u0B1C"}},  // 59 ଭାଉଜ, ଭୌଜ
    {"bhaauja", 2, {"\u0B2D\u0B3E\u0B09\u0B1C", "\u0B2D\u0B4C\u0B1C"}},  // 60 ଭାଉଜ, ଭୌଜ
    {"chaula", 3, {"\u0B1A\u0B3E\u0B09\u0B33", "\u0B1A\u0B3E\u0B09\u0B32", "\u0B1A\u0B4C\u0B33"}},  // 61 ଚାଉଳ, ଚାଉଲ, ଚୌଳ
    {"chaaula", 2, {"\u0B1A\u0B3E\u0B09\u0B33", "\u0B1A\u0B3E\u0B09\u0B32"}},  // 62 ଚାଉଳ, ଚାଉଲ
    {"baula", 3, {"\u0B2C\u0B09\u0B33", "\u0B2C\u0B3E\u0B09\u0B33", "\u0B2C\u0B4C\u0B33"}},  // 63 ବଉଳ, ବାଉଳ, ବୌଳ
    {"hau", 3, {"\u0B39\u0B09", "\u0B39\u0B3E\u0B09", "\u0B39\u0B4C"}},  // 64 ହଉ, ହାଉ, ହୌ
    {"haau", 2, {"\u0B39\u0B3E\u0B09", "\u0B39\u0B09"}},  // 65 ହାଉ, ହଉ
    {"khau", 3, {"\u0B16\u0B3E\u0B09", "\u0B16\u0B09", "\u0B16\u0B4C"}},  // 66 ଖାଉ, ଖଉ, ଖୌ
    {"khaau", 2, {"\u0B16\u0B3E\u0B09", "\u0B16\u0B4C"}},  // 67 ଖାଉ, ଖୌ
    {"jau", 3, {"\u0B2F\u0B3E\u0B09", "\u0B2F\u0B09", "\u0B2F\u0B4C"}},  // 68 ଯାଉ, ଯଉ, ଯୌ
    {"jaau", 2, {"\u0B2F\u0B3E\u0B09", "\u0B2F\u0B4C"}},  // 69 ଯାଉ, ଯୌ
    {"pau", 3, {"\u0B2A\u0B3E\u0B09", "\u0B2A\u0B09", "\u0B2A\u0B4C"}},  // 70 ପାଉ, ପଉ, ପୌ
    {"paau", 2, {"\u0B2A\u0B3E\u0B09", "\u0B2A\u0B4C"}},  // 71 ପାଉ, ପୌ
    {"bou", 2, {"\u0B2C\u0B4B\u0B09", "\u0B2C\u0B4C"}},  // 72 ବୋଉ, ବୌ
}};

constinit const std::array<PhoneticRewrite, 11> VOWEL_HIATUS_PAIRS = {{
    {"aaI", "aai"},
    {"AI", "Ai"},
    {"aI", "aai"},
    {"eI", "ei"},
    {"oI", "oi"},
    {"uI", "ui"},
    {"aaU", "aau"},
    {"AU", "Au"},
    {"aU", "aau"},
    {"eU", "eu"},
    {"oU", "ou"},
}};

constinit const std::array<PhoneticRewrite, 22> VOWEL_HIATUS_SUFFIXES = {{
    {"aibaku", "aaibaku"},
    {"aichhanti", "aaichhanti"},
    {"aichanti", "aaichhanti"},
    {"aithila", "aaithila"},
    {"aithili", "aaithili"},
    {"aithilu", "aaithilu"},
    {"aithile", "aaithile"},
    {"aithiba", "aaithiba"},
    {"aithibi", "aaithibi"},
    {"aichhi", "aaichhi"},
    {"aichhu", "aaichhu"},
    {"aichi", "aaichhi"},
    {"aichu", "aaichhu"},
    {"aiche", "aaichhe"},
    {"aibi", "aaibi"},
    {"aiba", "aaiba"},
    {"aibu", "aaibu"},
    {"aibe", "aaibe"},
    {"aila", "aaila"},
    {"aili", "aaili"},
    {"ailu", "aailu"},
    {"aile", "aaile"},
}};
// clang-format on

}  // namespace quillmark
