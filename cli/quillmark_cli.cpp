// quillmark-cli: the typing and conversion engine on the command line.
// Nothing is written before the input has been read and found valid, so a failure
// never leaves half an output behind; a large conversion, which cannot fail from then
// on, is written piece by piece as its pieces are done, so that it is never held whole.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdio>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_io.hpp"
#include "core/converter.hpp"
#include "core/encoding.hpp"
#include "core/phonetic.hpp"
#include "core/remington.hpp"
#include "core/session.hpp"
#include "core/suggest.hpp"
#include "core/text.hpp"
#include "desktop/document/docx_convert.hpp"
#include "desktop/document/file_io.hpp"
#include "desktop/document/document_words.hpp"
#include "desktop/document/folder_convert.hpp"

namespace quillmark::cli {
namespace {

constexpr std::string_view USAGE =
    "usage: quillmark-cli COMMAND [OPTIONS] [ARGUMENT]\n"
    "\n"
    "Commands:\n"
    "  phonetic [--no-digits] [TEXT]      Roman phonetic text to Odia Unicode\n"
    "  candidates [--no-digits] [--suggest [--best-first]] WORD\n"
    "                                     the alternative renderings of one word, as a JSON array\n"
    "  remington [TEXT]                   Remington typewriter keys to Odia Unicode\n"
    "  convert --from ENC --to ENC [--json] [--bytes] [FILE]\n"
    "                                     convert a text from one encoding to another\n"
    "  convert --from ENC --to ENC [--font NAME] [--source-font NAME] [--json] IN.docx -o OUT.docx\n"
    "                                     convert a document's text (.docx, .pptx, .xlsx, .odt,\n"
    "                                     .ods, .odp), keeping its formatting; the report goes to\n"
    "                                     standard error (--json: standard output)\n"
    "  convert --from ENC --to ENC [--font NAME] [--source-font NAME] [--bytes] [--json] DIR -o OUTDIR\n"
    "                                     convert every document and text file under DIR into the\n"
    "                                     same tree under OUTDIR, on all cores; a summary follows\n"
    "  learn [FILE]                       the Odia words of a text file or document that the\n"
    "                                     shipped lexicon lacks, as roman<TAB>odia lines for a\n"
    "                                     personal dictionary; the counts go to standard error\n"
    "  keys [--layout phonetic|remington] [--encoding ENC] [--no-digits] [--suggest [--best-first]]\n"
    "                                     type a JSON array of key events read from standard\n"
    "                                     input; prints one JSON result per event and line\n"
    "\n"
    "Without TEXT or FILE the input is all of standard input. Input and output are UTF-8;\n"
    "with --bytes, legacy input and output are 8-bit, one byte a glyph (code page 1252).\n"
    "convert warns on standard error of characters the target font cannot show.\n"
    "Encodings (ENC): unicode, akruti99, akruti98, akruti06, srilipi.\n"
    "Key events: a one-character string, \"<BS>\", \"<TAB>\" or \"<RESET>\".\n"
    "--no-digits keeps ASCII digits instead of writing Odia digits.\n"
    "--suggest adds words of the shipped lexicon that the word spells loosely, as typing does\n"
    "with \"Suggest words\" on (nothing learned); --best-first puts the best one first.\n"
    "A document (.docx, .pptx, .xlsx, .odt, .ods, .odp) is recognised by its content.\n"
    "Its converted runs get --font NAME (from Unicode: required, the legacy font to use; to\n"
    "Unicode: default \"Nirmala UI\"); runs in --source-font NAME convert besides those whose\n"
    "font names the source encoding.\n";

// What a command hands back to main: the exit code (0 done, 1 failed, 2 wrong usage) and the text
// for each standard stream. Commands return their text instead of printing it; the large
// conversion is the exception, since it writes its output itself and leaves out empty.
struct Outcome {
  int exit_code = 0;
  std::string out;
  std::string err;
};

Outcome usage_error(const std::string& message) {
  return {2, {}, "quillmark-cli: " + message + "\n\n" + std::string(USAGE)};
}

Outcome failure(const std::string& message) { return {1, {}, "quillmark-cli: " + message + "\n"}; }

enum class Command { Phonetic, Candidates, Remington, Convert, Keys, Learn };

// One row of the table that parse works from. The argument limits count only what is left after
// options and their values are taken away.
struct CommandInfo {
  std::string_view name;
  Command command;
  std::vector<std::string_view> options;  // options that take a value end with '='
  std::size_t min_args;
  std::size_t max_args;
};

const std::vector<CommandInfo>& commands() {
  static const std::vector<CommandInfo> list = {
      {"phonetic", Command::Phonetic, {"--no-digits"}, 0, 1},
      {"candidates", Command::Candidates, {"--no-digits", "--suggest", "--best-first"}, 1, 1},
      {"remington", Command::Remington, {}, 0, 1},
      {"convert", Command::Convert, {"--from=", "--to=", "--json", "--bytes", "-o=", "--font=", "--source-font="}, 0, 1},
      {"learn", Command::Learn, {}, 0, 1},
      {"keys", Command::Keys, {"--layout=", "--encoding=", "--no-digits", "--suggest", "--best-first"}, 0, 0},
  };
  return list;
}

struct Invocation {
  Command command = Command::Phonetic;
  bool no_digits = false;
  bool json = false;
  bool bytes = false;  // legacy text read and written as 8-bit bytes
  SuggestSettings suggest;  // learning stays off: the shipped lexicon only
  std::optional<FontEncoding> from;
  std::optional<FontEncoding> to;
  FontEncoding encoding = FontEncoding::Unicode;
  InputLayout layout = InputLayout::Phonetic;
  std::optional<std::string> output;
  std::optional<std::string> font;
  std::optional<std::string> source_font;
  std::vector<std::string> args;
};

// Either a parsed invocation, or the outcome to report instead (help or a usage error).
std::expected<Invocation, Outcome> parse(const std::vector<std::string>& argv) {
  if (argv.empty()) return std::unexpected(usage_error("no command given"));
  for (const std::string& a : argv) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") return std::unexpected(Outcome{0, std::string(USAGE), {}});
  }
  if (argv[0] == "help") return std::unexpected(Outcome{0, std::string(USAGE), {}});

  const CommandInfo* info = nullptr;
  for (const CommandInfo& c : commands()) {
    if (c.name == argv[0]) info = &c;
  }
  if (info == nullptr) return std::unexpected(usage_error("unknown command '" + argv[0] + "'"));

  Invocation inv;
  inv.command = info->command;
  bool options_done = false;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (options_done || a.size() < 2 || !a.starts_with("-")) {
      inv.args.push_back(a);
      continue;
    }
    if (a == "--") {
      options_done = true;
      continue;
    }
    // --name or --name=value or --name value
    const std::size_t eq = a.find('=');
    const std::string name = a.substr(0, eq);
    std::optional<std::string> value;
    if (eq != std::string::npos) value = a.substr(eq + 1);
    bool takes_value = false;
    bool known = false;
    for (std::string_view o : info->options) {
      if (o == name) known = true;
      if (o.ends_with('=') && o.substr(0, o.size() - 1) == name) known = takes_value = true;
    }
    if (!known) return std::unexpected(usage_error("unknown option '" + name + "' for " + std::string(info->name)));
    if (!takes_value) {
      if (value) return std::unexpected(usage_error("option '" + name + "' takes no value"));
      if (name == "--no-digits") inv.no_digits = true;
      if (name == "--json") inv.json = true;
      if (name == "--bytes") inv.bytes = true;
      if (name == "--suggest") inv.suggest.suggest = true;
      if (name == "--best-first") inv.suggest.best_first = true;
      continue;
    }
    if (!value) {
      if (i + 1 >= argv.size()) return std::unexpected(usage_error("option '" + name + "' needs a value"));
      value = argv[++i];
    }
    if (name == "-o" || name == "--font" || name == "--source-font") {
      (name == "-o" ? inv.output : name == "--font" ? inv.font : inv.source_font) = *value;
      continue;
    }
    if (name == "--layout") {
      const auto layout = parse_input_layout(*value);
      if (!layout)
        return std::unexpected(usage_error("unknown layout '" + *value + "' (expected phonetic or remington)"));
      inv.layout = *layout;
      continue;
    }
    const auto enc = parse_font_encoding(*value);
    if (!enc) {
      return std::unexpected(usage_error("unknown encoding '" + *value +
                                         "' (expected unicode, akruti99, akruti98, akruti06 or srilipi)"));
    }
    if (name == "--from") inv.from = enc;
    if (name == "--to") inv.to = enc;
    if (name == "--encoding") inv.encoding = *enc;
  }

  if (inv.args.size() < info->min_args)
    return std::unexpected(usage_error(std::string(info->name) + " needs a WORD"));
  if (inv.args.size() > info->max_args)
    return std::unexpected(usage_error("too many arguments for " + std::string(info->name)));
  if (inv.command == Command::Convert && (!inv.from || !inv.to))
    return std::unexpected(usage_error("convert needs both --from and --to"));
  if (inv.suggest.best_first && !inv.suggest.suggest)
    return std::unexpected(usage_error("--best-first needs --suggest"));
  return inv;
}

// The text to work on: the argument when there is one, else all of standard input
// (or the named file for convert). Invalid UTF-8 is refused, naming where it starts,
// except in a Word document, which convert takes as it is.
std::expected<std::string, Outcome> read_input(const Invocation& inv) {
  std::string text;
  std::string source;
  if (inv.command == Command::Convert || inv.command == Command::Learn) {
    if (inv.args.empty() || inv.args[0] == "-") {
      auto in = read_stdin();
      if (!in) return std::unexpected(failure("cannot read standard input: " + in.error()));
      text = std::move(*in);
      source = "standard input";
    } else {
      auto in = read_file(inv.args[0]);
      if (!in) return std::unexpected(failure("cannot read '" + inv.args[0] + "': " + in.error()));
      text = std::move(*in);
      source = "'" + inv.args[0] + "'";
    }
  } else if (!inv.args.empty()) {
    text = inv.args[0];
    source = inv.command == Command::Candidates ? "WORD" : "TEXT";
  } else {
    auto in = read_stdin();
    if (!in) return std::unexpected(failure("cannot read standard input: " + in.error()));
    text = std::move(*in);
    source = "standard input";
  }
  // A file to learn from is read as the settings window reads it: text in any of its
  // encodings, or a document.
  if (inv.command == Command::Learn) return text;
  if (inv.command == Command::Convert && sniff_input(text) != InputKind::Text) return text;
  // -o and the font options are for documents: text is told so before its bytes are looked at.
  if (inv.command == Command::Convert && (inv.output || inv.font || inv.source_font))
    return std::unexpected(failure(source + " is not a Word document (.docx); -o, --font and --source-font are for "
                                            "documents, and text is converted to standard output"));
  const bool legacy_input = inv.command == Command::Convert && inv.from != FontEncoding::Unicode;
  if (legacy_input && inv.bytes) return legacy_text_from_bytes(text);
  if (const auto bad = first_invalid_utf8(text)) {
    return std::unexpected(failure("invalid UTF-8 in " + source + " at byte offset " + std::to_string(*bad) +
                                   (legacy_input ? " (8-bit legacy text is read with --bytes)" : "")));
  }
  return text;
}

std::string compact(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The key events as read: a string's text, or for any other value what kind it is.
struct KeyEvent {
  std::string text;
  // A view of a string literal in EventReader, so it stays valid after the reader is gone.
  std::string_view kind;  // empty for a string
};

// Reads the event array without building a tree of it. Values nested inside an event are
// only counted, never kept: any depth of nesting costs a counter, neither stack nor memory.
// Events after the first one that is no string are not kept either, since typing stops there;
// the rest of the input is still read so that malformed JSON anywhere is reported as such.
class EventReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Strings in input order, followed by at most one entry that is no string, which is then the
  // last.
  std::vector<KeyEvent> events;
  std::string_view top_kind;  // the kind of the whole input when it is no array
  std::string error;

  bool null() override { return value("null"); }
  bool boolean(bool) override { return value("a boolean"); }
  bool number_integer(number_integer_t) override { return value("a number"); }
  bool number_unsigned(number_unsigned_t) override { return value("a number"); }
  bool number_float(number_float_t, const string_t&) override { return value("a number"); }
  bool binary(binary_t&) override { return value("binary data"); }
  bool string(string_t& s) override {
    // Depth 1 is directly inside the outer array, the only place where a string is an event. Its
    // text is moved out of the parser, not copied.
    if (depth_ == 1 && keeping()) {
      events.push_back({std::move(s), {}});
      return true;
    }
    // At depth 0 this names the kind of the whole input; anywhere else the string is dropped.
    return value("a string");
  }
  // Keys occur only inside objects and are never events. Returning true tells the parser to go on.
  bool key(string_t&) override { return true; }
  bool start_object(std::size_t) override { return open("an object"); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override {
    // The first array is the list of events and not an event, so it only raises the depth and
    // leaves top_kind empty.
    if (depth_ == 0) {
      ++depth_;
      return true;
    }
    return open("an array");
  }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    // The library's text starts with a tag such as "[json.exception.parse_error.101] ". The part
    // up to and including "] " is cut off, leaving the readable message.
    error = e.what();
    if (const auto p = error.find("] "); error.starts_with("[json.exception.") && p != std::string::npos)
      error = error.substr(p + 2);
    // Returning false ends the parse and makes sax_parse return false, which is how run_keys
    // learns of the error.
    return false;
  }

 private:
  // Number of open arrays and objects. In ["a", [1, {"b": 2}], "c"] the "a" is kept at depth 1,
  // the inner array is recorded as "an array" at depth 1, its contents pass at depths 2 and 3
  // uncounted, and "c" at depth 1 is dropped because keeping() has turned false.
  std::size_t depth_ = 0;
  // True until an entry that is no string has been stored; that entry stays last, so looking at
  // the back is enough.
  bool keeping() const { return events.empty() || events.back().kind.empty(); }
  bool value(std::string_view kind) {
    if (depth_ == 0) top_kind = kind;
    if (depth_ == 1 && keeping()) events.push_back({{}, kind});
    return true;
  }
  bool open(std::string_view kind) {
    // The container is recorded before the depth rises, so it counts at the level where it stands.
    // A top-level object sets top_kind, and its members then sit at depth 1 and may enter events;
    // top_kind must therefore be checked before events is used.
    value(kind);
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }
};

// What a bad event is, never the event itself: it may be any size.
std::string describe_event(const KeyEvent& e) {
  if (!e.kind.empty()) return std::string(e.kind);
  if (e.text.empty()) return "an empty string";
  return "a string of " + std::to_string(count_scalars(e.text)) + " characters";
}

Outcome run_keys(const Invocation& inv, const std::string& input) {
  EventReader reader;
  if (!nlohmann::json::sax_parse(input, &reader)) return failure("malformed event JSON: " + reader.error);
  if (!reader.top_kind.empty())
    return failure("malformed event JSON: expected an array of events, not " + std::string(reader.top_kind));

  TypingSession session(TypingConfig{true, inv.layout, inv.encoding, !inv.no_digits});
  session.suggest_settings = inv.suggest;
  std::string out;
  for (std::size_t i = 0; i < reader.events.size(); ++i) {
    const KeyEvent& e = reader.events[i];
    const std::string bad = "malformed event JSON: event " + std::to_string(i + 1) +
                            " must be a one-character string, \"<BS>\", \"<TAB>\" or \"<RESET>\", not ";
    if (!e.kind.empty()) return failure(bad + describe_event(e));
    const std::string& s = e.text;
    KeyDelta d;
    if (s == "<BS>") {
      d = session.process_backspace();
    } else if (s == "<TAB>") {
      d = session.process_tab_cycle();
    } else if (s == "<RESET>") {
      session.reset();
      d = KeyDelta::pass_through();
    } else if (count_scalars(s) == 1) {
      d = session.process_char(*first_scalar(s));
    } else {
      return failure(bad + describe_event(e));
    }
    nlohmann::ordered_json j;
    j["handled"] = d.handled;
    j["backspaces"] = d.backspaces;
    j["insert_text"] = d.insert_text;
    j["composed_preview"] = d.composed_preview;
    out += compact(j);
    out += '\n';
  }
  return {0, std::move(out), {}};
}

// A folder: every document and text file under it into the same tree under -o, on all
// cores, with a progress line on a terminal and a summary; exit 1 when any file failed.
Outcome run_folder(const Invocation& inv) {
  if (!inv.output) return failure("a folder needs -o OUTDIR: the converted copies are written there");
  if (*inv.to != FontEncoding::Unicode && !inv.font)
    return failure("converting documents to " + std::string(font_encoding_json_name(*inv.to)) +
                   " needs --font NAME (the legacy font to use)");
  FolderOptions options{{*inv.from, *inv.to, inv.font.value_or(""), inv.source_font.value_or("")}, inv.bytes, 0};
  const bool show = stderr_is_terminal();
  auto report = convert_folder(inv.args[0], *inv.output, options, [&](std::size_t done, std::size_t all) {
    if (!show) return;
    write_stderr("\rquillmark-cli: " + std::to_string(done) + " of " + std::to_string(all) + " files");
  });
  if (show) write_stderr("\r\033[K");
  if (!report) return failure(report.error());
  return {report->failed ? 1 : 0, inv.json ? folder_report_json(*report) + "\n" : std::string(),
          "quillmark-cli: " + folder_report_summary(*report)};
}

// A Word document: converted whole, written atomically to -o, never over the input.
Outcome run_document(const Invocation& inv, const std::string& input) {
  if (!inv.output) return failure("a document needs -o OUT.docx (or .pptx): the converted copy is written there");
  if (!inv.args.empty() && inv.args[0] != "-" && same_file(inv.args[0], *inv.output))
    return failure("the output '" + *inv.output + "' is the input; write the converted copy elsewhere");
  if (*inv.to != FontEncoding::Unicode && !inv.font)
    return failure("converting a document to " + std::string(font_encoding_json_name(*inv.to)) +
                   " needs --font NAME (the legacy font to use)");
  for (const auto* name : {&inv.font, &inv.source_font}) {
    if (*name && (name->value().empty() || name->value().size() > MAX_DOCUMENT_FONT_NAME_BYTES))
      return failure("a font name must have 1 to " + std::to_string(MAX_DOCUMENT_FONT_NAME_BYTES) + " bytes");
  }
  DocumentOptions options{*inv.from, *inv.to, inv.font.value_or(""), inv.source_font.value_or("")};
  auto written = write_converted_document(input, *inv.output, options);
  if (!written && written.error().writing)
    return failure("cannot write '" + *inv.output + "': " + written.error().message);
  if (!written) return failure(written.error().message);
  const DocumentReport& r = *written;
  // --json: the report goes to standard output alone.
  std::string err = inv.json ? std::string() : "quillmark-cli: " + document_report_summary(r) + "\n";
  if (r.unrepresentable_count > 0)
    err += "quillmark-cli: warning: the target font cannot show " + std::to_string(r.unrepresentable_count) +
           " characters of the document\n";
  return {0, inv.json ? document_report_json(r) : std::string(), err};
}

// The warning for characters the target font cannot show; empty when there are none.
std::string unrepresentable_warning(const ConversionResult& r) {
  const std::string what = describe_unrepresentable(r, font_encoding_json_name(r.target_encoding));
  return what.empty() ? std::string() : "quillmark-cli: warning: " + what + "\n";
}

Outcome run_convert(const Invocation& inv, const std::string& input) {
  // A JSON report is UTF-8, so with --json the --bytes option affects only how the input is read.
  // Unicode output has no 8-bit form and stays UTF-8 as well.
  const bool bytes_out = inv.bytes && !inv.json && inv.to != FontEncoding::Unicode;
  // A JSON report needs the complete result, and byte output can still fail on one character, so
  // both are finished in memory before anything is written. Short texts take the same path.
  if (inv.json || bytes_out || input.size() < PARALLEL_MIN_BYTES) {
    ConversionResult r = convert_batch_parallel(input, *inv.from, *inv.to);
    std::string warning = unrepresentable_warning(r);
    if (inv.json) return {0, conversion_result_to_json(r), std::move(warning)};
    if (!bytes_out) return {0, std::move(r.output), std::move(warning)};
    auto raw = legacy_text_to_bytes(r.output);
    if (!raw) {
      // The error is the zero-based index of the character that has no byte. With an index of 4
      // the loop steps over four characters, c is the fifth, and the message says character 5.
      std::size_t pos = 0;
      for (std::size_t k = 0; k < raw.error(); ++k) next_scalar(r.output, pos);
      const char32_t c = next_scalar(r.output, pos);
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      return failure("cannot write " + std::string(code) + " (character " + std::to_string(raw.error() + 1) +
                     " of the output) as a byte: it is no glyph code of the font; convert without --bytes");
    }
    return {0, std::move(*raw), std::move(warning)};
  }
  // Large texts go out piece by piece as they are converted, never held whole.
  const std::vector<std::size_t> cuts = safe_split_points(input, *inv.from, PARALLEL_PIECE_BYTES);
  bool written = true;
  const ConversionResult r = convert_batch_pieces(input, *inv.from, *inv.to, cuts, 0, [&](std::string_view piece) {
    // Once a write has failed, the && skips the remaining writes, so no later piece follows a gap
    // in the output.
    written = written && write_stdout(piece);
  });
  if (!written) return {1, {}, "quillmark-cli: cannot write standard output\n"};
  // The output has already been written, so out stays empty and main has nothing to print but the
  // warning.
  return {0, {}, unrepresentable_warning(r)};
}

// The words a personal dictionary would learn from the input, against the shipped
// lexicon alone (the command line keeps no dictionary of its own): the lines import as
// they are (POST /api/dictionary/import, the settings page's Import…).
Outcome run_learn(const std::string& input) {
  auto words = document_words(input);
  if (!words) return failure(words.error());
  const LearnPlan plan = plan_learning(*words, shipped_lexicon());
  UserWords dictionary;
  const LearnReport report = apply_learning(plan, dictionary);
  const std::string line = std::to_string(report.added) + (report.added == 1 ? " new word (" : " new words (") +
                           std::to_string(report.known) + " already known, " + std::to_string(report.skipped) +
                           " skipped)";
  return {0, dictionary.dictionary_text(), "quillmark-cli: " + line + "\n"};
}

Outcome run(const std::vector<std::string>& argv) {
  auto inv = parse(argv);
  if (!inv) return inv.error();
  if (inv->command == Command::Convert && !inv->args.empty() && inv->args[0] != "-" && is_folder(inv->args[0]))
    return run_folder(*inv);
  auto input = read_input(*inv);
  if (!input) return input.error();
  const bool from_argument = inv->command != Command::Convert && inv->command != Command::Learn && !inv->args.empty();
  const std::string_view eol = from_argument ? "\n" : "";
  const bool digits = !inv->no_digits;

  switch (inv->command) {
    case Command::Phonetic: return {0, phonetic_to_unicode(*input, digits) + std::string(eol), {}};
    case Command::Remington: return {0, remington_to_unicode(*input) + std::string(eol), {}};
    case Command::Candidates: {
      nlohmann::ordered_json list = nlohmann::ordered_json::array();
      for (const std::string& c : suggested_candidates(*input, digits, inv->suggest, shipped_lexicon(), UserWords{}))
        list.push_back(c);
      return {0, compact(list) + std::string(eol), {}};
    }
    case Command::Convert:
      if (sniff_input(*input) != InputKind::Text) return run_document(*inv, *input);
      return run_convert(*inv, *input);
    case Command::Keys: return run_keys(*inv, *input);
    case Command::Learn: return run_learn(*input);
  }
  return usage_error("unknown command");
}

}  // namespace
}  // namespace quillmark::cli

int main(int argc, char** argv) {
  using namespace quillmark::cli;
  // Must come before the first read or write, since on Windows it changes how the streams treat
  // line ends.
  init_stdio();
  init_allocator();
  const Outcome o = run(utf8_arguments(argc, argv));
  // Messages go out before the result, so a warning is shown even if standard output then fails.
  if (!o.err.empty()) write_stderr(o.err);
  // Empty output is not written at all. A failed write turns the exit code into 1 even when the
  // command itself succeeded.
  if (!o.out.empty() && !write_stdout(o.out)) {
    write_stderr("quillmark-cli: cannot write standard output\n");
    return 1;
  }
  return o.exit_code;
}
