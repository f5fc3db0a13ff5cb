/*
 * Follows a font name from its selection to the message the user sees: it is escaped into a
 * PowerShell script, the script is quoted into a command line, a hidden process runs it, and its
 * output becomes the sync message. Small parsers undo the escaping and the quoting, so the tests
 * compare what the receiving program would read. Job tests replace the real script run with hooks
 * and the font scan with fixed lists. Both are process-wide settings, so each test that sets them
 * puts them back before its locals go away.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <sstream>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include "core/text.hpp"
#include "desktop/fonts/font_apply.hpp"
#include "desktop/fonts/font_catalog.hpp"
#include "tests/desktop/scoped_env.hpp"

namespace quillmark {
namespace {

// Names that would change a script if they were pasted in unescaped.
const std::vector<std::string> HOSTILE_NAMES = {
    "Plain Font",
    "O'Brien",
    "'",
    "''",
    "\xE2\x80\x98Left\xE2\x80\x99 Right\xE2\x80\x9A Low\xE2\x80\x9B Rev",  // U+2018..U+201B
    "\xE2\x80\x98'",
    "Back\\slash\\",
    "\\'",
    "'; Remove-Item -Recurse C:\\ ; '",
    "$(Stop-Computer)",
    "$env:USERNAME `n @{x=1}",
    "x\"; calc; \"",
    "a;b",
    "line1\nline2\r\nline3",
    "para\xE2\x80\xA8sep\xE2\x80\xA9",
    "'); app.quit(); ('",
    "\\\"\\\\\" \"\"",
    "\xE0\xAC\x93\xE0\xAC\xA1\xE0\xAC\xBC\xE0\xAC\xBF\xE0\xAC\x86 '\xE2\x80\x9C\xE2\x80\x9D",  // Odia + curly doubles
    "tab\there",
};

// A process id that differs from this one is all the target filter needs; no such process has to
// exist.
std::uint32_t testing_pid_other() { return font_platform::current_process_id() + 1; }

// PowerShell treats U+2018 to U+201B like the ASCII apostrophe, so any of the five can open or
// close a literal.
bool is_ps_quote(char32_t c) { return c == U'\'' || (c >= 0x2018 && c <= 0x201B); }

struct Literal {
  std::u32string value;
};

// PowerShell's reading of single-quoted strings: any of its quote characters opens and
// closes one; two in a row inside stand for the second. Returns the script with every
// literal replaced by a marker, and the literals in order.
std::pair<std::u32string, std::vector<std::u32string>> split_ps_literals(const std::u32string& s) {
  // The skeleton is the code outside the literals. Two scripts with equal skeletons differ in
  // literal contents alone.
  std::u32string skeleton;
  std::vector<std::u32string> literals;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!is_ps_quote(s[i])) {
      skeleton += s[i];
      continue;
    }
    std::u32string lit;
    std::size_t j = i + 1;
    for (; j < s.size(); ++j) {
      if (is_ps_quote(s[j])) {
        // Quotes are paired from the left and the second of a pair is kept: 'O''Brien' gives
        // O'Brien. The extra step here and the one in the loop header move past both.
        if (j + 1 < s.size() && is_ps_quote(s[j + 1])) {
          lit += s[j + 1];
          ++j;
          continue;
        }
        break;
      }
      lit += s[j];
    }
    // Reaching the end without a closing quote is reported with EXPECT, because ASSERT cannot be
    // used in a function that returns a value.
    EXPECT_LT(j, s.size()) << "unterminated literal";
    literals.push_back(lit);
    skeleton += U"<LIT>";
    // Leaves i on the closing quote, and the loop's own increment then steps past it.
    i = j;
  }
  return {skeleton, literals};
}

// JavaScript's reading of single-quoted strings with the escapes the snippet may use.
std::pair<std::u32string, std::vector<std::u32string>> split_js_literals(const std::u32string& s) {
  std::u32string skeleton;
  std::vector<std::u32string> literals;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != U'\'') {
      // The snippets have to stay on one line, so a line break in the code is as much a failure as
      // one inside a literal.
      EXPECT_NE(s[i], U'\n') << "raw line break in snippet";
      skeleton += s[i];
      continue;
    }
    std::u32string lit;
    std::size_t j = i + 1;
    for (; j < s.size() && s[j] != U'\''; ++j) {
      EXPECT_FALSE(s[j] == U'\n' || s[j] == U'\r' || s[j] == 0x2028 || s[j] == 0x2029) << "line break in literal";
      // The character after a backslash is taken here, so an escaped quote is not seen by the loop
      // condition and does not end the literal. A backslash at the very end reads the string's
      // terminating null and then fails the check for an unterminated literal.
      if (s[j] == U'\\') {
        ++j;
        if (s[j] == U'n') lit += U'\n';
        else if (s[j] == U'r') lit += U'\r';
        else if (s[j] == U'u') {
          lit += static_cast<char32_t>(std::stoul(encode_utf8(s.substr(j + 1, 4)), nullptr, 16));
          j += 4;
        } else lit += s[j];
        continue;
      }
      lit += s[j];
    }
    EXPECT_LT(j, s.size()) << "unterminated JavaScript literal";
    literals.push_back(lit);
    skeleton += U"<LIT>";
    i = j;
  }
  return {skeleton, literals};
}

// Doubling repeats the same character rather than adding an ASCII quote, since the second of the
// pair is the one that survives. Dollar signs, backticks, backslashes and double quotes have no
// special meaning in a single-quoted string and must come through unchanged.
TEST(ApplyEscaping, PowerShellDoublesEveryQuoteItKnows) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Kalinga", "Kalinga"},
      {"O'Brien", "O''Brien"},
      {"\xE2\x80\x98x\xE2\x80\x99", "\xE2\x80\x98\xE2\x80\x98x\xE2\x80\x99\xE2\x80\x99"},
      {"\xE2\x80\x9A\xE2\x80\x9B", "\xE2\x80\x9A\xE2\x80\x9A\xE2\x80\x9B\xE2\x80\x9B"},
      {"\xE2\x80\x9C\"\xE2\x80\x9D", "\xE2\x80\x9C\"\xE2\x80\x9D"},  // double quotes are plain text here
      {"$(x) `;\\", "$(x) `;\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_powershell_single_quoted(c.in), c.out) << c.in;
}

TEST(ApplyEscaping, JavaScriptEscapesBackslashQuoteAndLineBreaks) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Kalinga", "Kalinga"},
      {"O'Brien", "O\\'Brien"},
      {"a\\b", "a\\\\b"},
      {"\\'", "\\\\\\'"},
      {"a\nb\rc", "a\\nb\\rc"},
      {"p\xE2\x80\xA8q\xE2\x80\xA9", "p\\u2028q\\u2029"},
      {"\"\xE2\x80\x98", "\"\xE2\x80\x98"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_javascript_single_quoted(c.in), c.out) << c.in;
}

// Every hostile name reaches PowerShell and both JavaScript snippets as one literal
// holding exactly the name, and leaves the code around it as it is for a plain name.
TEST(ApplyScript, FontNameIsOnlyEverALiteral) {
  // The script for the plain name X is the reference. Its literals show by position which ones
  // hold the name, which hold a snippet and which are constants.
  const auto [plain_skeleton, plain_literals] = split_ps_literals(decode_utf8(build_apply_script("X")));
  ASSERT_GE(plain_literals.size(), 3u);
  // The splitter knows single-quoted strings alone. A double-quoted string in the template could
  // hold an apostrophe that it would misread as an opening quote.
  EXPECT_EQ(build_apply_script("X").find('"'), std::string::npos) << "the template itself holds no double quote";

  for (const std::string& name : HOSTILE_NAMES) {
    SCOPED_TRACE(name);
    const std::u32string want = decode_utf8(name);
    const auto [skeleton, literals] = split_ps_literals(decode_utf8(build_apply_script(name)));
    // A name that broke out of its literal would add code here. This check and the next one also
    // make it valid to compare the two lists index by index.
    ASSERT_EQ(skeleton, plain_skeleton);
    ASSERT_EQ(literals.size(), plain_literals.size());
    int font_literals = 0, snippets = 0;
    for (std::size_t i = 0; i < literals.size(); ++i) {
      if (plain_literals[i] == U"X") {
        EXPECT_EQ(literals[i], want);
        ++font_literals;
      } else if (plain_literals[i].find(U"app.") != std::u32string::npos) {
        // A JavaScript snippet: same code, the name once more as a JavaScript literal
        // (the others are the snippet's own constants).
        const auto [js_plain, js_plain_lits] = split_js_literals(plain_literals[i]);
        // The outer split has already undone the PowerShell layer. O'Brien is written O\'Brien for
        // JavaScript and O\''Brien in the script; the first split gives back O\'Brien and this one
        // O'Brien.
        const auto [js, js_lits] = split_js_literals(literals[i]);
        EXPECT_EQ(js, js_plain);
        ASSERT_EQ(js_lits.size(), js_plain_lits.size());
        int names = 0;
        for (std::size_t k = 0; k < js_lits.size(); ++k) {
          if (js_plain_lits[k] == U"X") {
            EXPECT_EQ(js_lits[k], want);
            ++names;
          } else {
            EXPECT_EQ(js_lits[k], js_plain_lits[k]);
          }
        }
        EXPECT_EQ(names, 1);
        ++snippets;
      } else {
        EXPECT_EQ(literals[i], plain_literals[i]);
      }
    }
    // The counts make sure the branches above really ran: the name appears once as a PowerShell
    // literal and once in each of the two snippets.
    EXPECT_EQ(font_literals, 1);
    EXPECT_EQ(snippets, 2);
  }
}

TEST(ApplyScript, StepsAndOutputLines) {
  const std::string s = build_apply_script("Kalinga");
  // Quotes in the output lines are doubled because they stand inside PowerShell literals. With the
  // font Kalinga the first one prints: Applied font 'Kalinga' to: and then the programs joined by
  // commas.
  for (const char* part : {"'Word.Application'", "'Excel.Application'", "'PowerPoint.Application'",
                           "'Photoshop.Application'", "'Illustrator.Application'", "GetActiveObject",
                           "Get-Process -Name 'Photoshop'", "Get-Process -Name 'Illustrator'", "NameOther", "NameBi",
                           "'Microsoft Word'", "'Microsoft Excel'", "'PowerPoint'", "'Adobe Photoshop'",
                           "'Adobe Illustrator'", "'Applied font ''' + $font + ''' to: ' + ($applied -join ', ')",
                           "'Active font set to ''' + $font + ''' (Open Word/Excel/Photoshop/Illustrator to auto-apply)'"}) {
    EXPECT_NE(s.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(s.find("New-Object -ComObject 'Word"), std::string::npos) << "Word is never started";
}

// A program is listed only by the line right after the one that set the font there
// (inner steps that may fail on their own aside), every failure jumps to its catch,
// and the two scripting programs are listed only when their snippet reports it set
// the font.
TEST(ApplyScript, AProgramIsListedOnlyWhereTheFontWasSet) {
  std::vector<std::string> lines;
  {
    std::istringstream in(build_apply_script("Kalinga"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  // A line without anything but spaces would make substr throw, so the search relies on meeting no
  // such line before its match.
  auto trimmed = [](std::string l) { return l.substr(l.find_first_not_of(' ')); };
  // Gives the first line whose text is equal apart from its indentation, or nothing if there is
  // none.
  auto index_of = [&](const std::string& text) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (trimmed(lines[i]) == text) return i;
    return std::nullopt;
  };
  // With Stop, errors that PowerShell would otherwise report and pass over end the current try
  // block. Without it, a failed assignment could be followed by the line that lists the program.
  EXPECT_EQ(lines.front(), "$ErrorActionPreference = 'Stop'");
  const struct {
    const char* sets;   // the line that sets the font ...
    const char* lists;  // ... and the one that lists the program
    const char* guard;  // the condition the block runs under
  } cases[] = {
      {"$word.Selection.Font.Name = $font", "$applied += 'Microsoft Word'", "if ($word -and $word.Selection) {"},
      {"$cells.Font.Name = $font", "$applied += 'Microsoft Excel'", "if ($cells) {"},
      {"$range.Font.Name = $font", "$applied += 'PowerPoint'", "if ($range) {"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lists);
    auto set = index_of(c.sets), listed = index_of(c.lists), guard = index_of(c.guard);
    ASSERT_TRUE(set && listed && guard);
    // The guard stands directly above the assignment, so nothing can change the object between the
    // test and its use.
    EXPECT_EQ(*guard + 1, *set);
    ASSERT_LT(*set, *listed);
    // Lines between the assignment and the listing must each be a complete try with an empty
    // catch. A failure there is swallowed on the spot and cannot skip the listing of a font that
    // was set. If the two lines are neighbours, the loop has nothing to check.
    for (std::size_t i = *set + 1; i < *listed; ++i) {
      EXPECT_TRUE(trimmed(lines[i]).starts_with("try { ") && lines[i].ends_with(" } catch {}")) << lines[i];
    }
  }
  // Excel: the cells are the selection, or the active cell; neither means nothing set.
  EXPECT_TRUE(index_of("$cells = $null"));
  EXPECT_TRUE(index_of(
      "if ($excel.Selection) { $cells = $excel.Selection } elseif ($excel.ActiveCell) { $cells = $excel.ActiveCell }"));
  // These two programs are driven by a snippet, so the script has to compare the value it
  // returned. A run without an exception is not enough to list them.
  for (const char* program : {"Adobe Photoshop", "Adobe Illustrator"}) {
    EXPECT_TRUE(index_of(std::string("if ([string]$result -eq 'applied') { $applied += '") + program + "' }"))
        << program;
  }
  // Each snippet evaluates to 'applied' only right after its assignment.
  const std::string s = build_apply_script("Kalinga");
  // The snippet sits inside a PowerShell literal, so its own quotes appear doubled in the script
  // text.
  EXPECT_NE(s.find("lyr.textItem.font = ''Kalinga''; return ''applied'';"), std::string::npos);
  EXPECT_NE(s.find("characterAttributes.textFont = tf; return ''applied'';"), std::string::npos);
  // Assigning to $null would throw the snippet's answer away. The reset of $cells does not match,
  // as there $null stands on the right.
  EXPECT_EQ(s.find("$null = "), std::string::npos) << "the snippets' results are read";
}

// Parses a command line the way the C runtime fills argv (and CommandLineToArgvW does).
std::vector<std::string> parse_command_line(const std::string& line) {
  // Arguments are split at spaces and tabs outside quotes. Quotes only switch that mode and are
  // not copied, so "" still yields an empty argument.
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      // Backslashes are counted first because their meaning depends on what follows the run.
      std::size_t bs = 0;
      while (i < line.size() && line[i] == '\\') ++bs, ++i;
      if (i < line.size() && line[i] == '"') {
        arg.append(bs / 2, '\\');
        if (bs % 2) {
          arg += '"';
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        // Away from a quote, backslashes stand for themselves. The next character is then copied
        // unless it is a separator outside quotes, which ends the argument.
        arg.append(bs, '\\');
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
      }
    }
    out.push_back(arg);
  }
  return out;
}

TEST(CommandLine, QuotingRoundTripsEveryArgument) {
  std::vector<std::vector<std::string>> cases = {
      {"C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe", "-NoProfile", "", "a b", "tail\\",
       "tail\\ x\\\\", "q\"q", "\\\"", "\\\\\"\\", "\t", "\n"},
  };
  for (const auto& name : HOSTILE_NAMES) {
    // Windows reads the program name by simpler rules than the other arguments. This path has no
    // quotes and does not end in a backslash, so both ways of reading it agree.
    std::vector<std::string> argv{"C:\\ps.exe"};
    for (auto& a : powershell_arguments(build_apply_script(name))) argv.push_back(a);
    cases.push_back(argv);
  }
  for (const auto& argv : cases) {
    const std::string line = quote_windows_command_line(argv);
    EXPECT_EQ(parse_command_line(line), argv) << line;
#ifdef _WIN32
    // And the system's own parser agrees.
    std::u16string w = to_utf16(line);
    std::wstring wl(w.begin(), w.end());
    int n = 0;
    // The result is a single block holding the pointers and the strings, so one LocalFree releases
    // it, after the arguments have been copied out.
    LPWSTR* parsed = CommandLineToArgvW(wl.c_str(), &n);
    ASSERT_NE(parsed, nullptr);
    std::vector<std::string> got;
    for (int k = 0; k < n; ++k) {
      std::wstring a(parsed[k]);
      got.push_back(from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(a.data()), a.size())));
    }
    LocalFree(parsed);
    EXPECT_EQ(got, argv) << line;
#endif
  }
  // The script is one argument and comes last, since PowerShell takes whatever follows -Command as
  // script text.
  EXPECT_EQ(powershell_arguments("S"),
            (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command", "S"}));
}

// No output and output made of white space alone, including a no-break space, both lead to the
// fallback message. Other output is trimmed and shown, with an invalid UTF-8 byte replaced by
// U+FFFD.
TEST(ApplyMessage, EveryPath) {
  const struct {
    std::optional<std::string> output;
    const char* expected;
  } cases[] = {
      {std::nullopt, "Active font set to 'K'"},
      {std::string(""), "Active font set to 'K'"},
      {std::string(" \r\n\t\xC2\xA0"), "Active font set to 'K'"},
      {std::string("Applied font 'K' to: Microsoft Word, Microsoft Excel\r\n"),
       "Applied font 'K' to: Microsoft Word, Microsoft Excel"},
      {std::string("  Active font set to 'K' (Open Word/Excel/Photoshop/Illustrator to auto-apply)\n"),
       "Active font set to 'K' (Open Word/Excel/Photoshop/Illustrator to auto-apply)"},
      {std::string("bad \xFF byte\n"), "bad \xEF\xBF\xBD byte"},
  };
  for (const auto& c : cases) EXPECT_EQ(apply_message_from_output("K", c.output), c.expected);
  // The name as passed, not its escaped form.
  EXPECT_EQ(apply_message_from_output("O'Brien", std::nullopt), "Active font set to 'O'Brien'");
}

// Stands in for the window call and the script run, and logs both in one list so their order can
// be checked. The hooks keep a pointer to this object, so they have to be removed before it is
// destroyed. The mutex is needed because a job calls them from another thread.
struct RecordedHooks {
  std::mutex m;
  std::vector<std::string> events;
  std::vector<std::string> scripts;
  std::optional<std::string> output;

  ExternalAppHooks hooks() {
    return ExternalAppHooks{
        [this](std::intptr_t h) {
          std::lock_guard lock(m);
          events.push_back("foreground " + std::to_string(h));
        },
        [this](const std::string& script) {
          std::lock_guard lock(m);
          events.push_back("script");
          scripts.push_back(script);
          return output;
        }};
  }
};

// A window value of 0 means there is no target, so the script runs without raising anything. The
// event list is not cleared between the two calls, which is why the second check still starts with
// the first script.
TEST(ApplyFont, RaisesTheTargetFirstOnlyWhenThereIsOne) {
  RecordedHooks rec;
  rec.output = "Applied font 'Kalinga' to: PowerPoint\n";
  set_external_app_hooks_for_testing(rec.hooks());
  EXPECT_EQ(apply_font_to_external_apps("Kalinga", 0, 0), "Applied font 'Kalinga' to: PowerPoint");
  EXPECT_EQ(rec.events, std::vector<std::string>{"script"});
  rec.output = std::nullopt;
  EXPECT_EQ(apply_font_to_external_apps("Kalinga", 4242, 17), "Active font set to 'Kalinga'");
  EXPECT_EQ(rec.events, (std::vector<std::string>{"script", "foreground 4242", "script"}));
  EXPECT_EQ(rec.scripts.back(), build_apply_script("Kalinga"));
  set_external_app_hooks_for_testing(std::nullopt);
}

// The predicate plays the glyph probe. Mystery Sans has a name that says nothing about Odia, so it
// can be recognised by the probe alone.
std::vector<InstalledFontEntry> selection_fonts() {
  return build_font_list(std::vector<std::string>{"AkrutiOriSarala", "Kalinga", "Mystery Sans", "Arial"},
                         [](const std::string& n) { return n == "Mystery Sans"; });
}

template <class Pred>
bool wait_for(Pred pred) {
  // Polls for about ten seconds, 1000 rounds of 10 ms. The last call after the loop covers a
  // condition that became true during the final sleep.
  for (int i = 0; i < 1000; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pred();
}

TEST(SelectAndSyncFont, EncodingsMessagesAndTheApplyJob) {
  // The scanner has to be in place before the catalog is requested on the next line, so that the
  // cached families are the four from selection_fonts.
  set_font_scanner_for_testing(selection_fonts);
  (void)get_font_catalog(true);
  RecordedHooks rec;
  rec.output = "Applied font 'akrutiorisarala' to: Microsoft Word\n";
  set_external_app_hooks_for_testing(rec.hooks());

  // Auto-apply off: the selection message, and no job.
  set_auto_apply_to_apps(false);
  auto [enc, cat] = select_and_sync_font("akrutiorisarala");
  EXPECT_EQ(enc, FontEncoding::Akruti99) << "cached family matched ignoring ASCII case";
  EXPECT_EQ(cat.active_font, "akrutiorisarala") << "kept exactly as passed";
  EXPECT_FALSE(cat.auto_apply_to_apps);
  EXPECT_EQ(cat.last_sync_message, "Selected 'akrutiorisarala' (Akruti 99 (Sarala)) \u2014 syncing to active app...");

  // Mystery Sans and Uncached Mystery differ in being cached: the first has a probe result, the
  // second has just its name and ends up without an encoding, shown as System Font.
  const struct {
    const char* name;
    std::optional<FontEncoding> enc;
    const char* label;
  } cases[] = {
      {"Mystery Sans", FontEncoding::Unicode, "Odia Unicode"},  // cached, found by the glyph probe
      {"Uncached Odia Face", FontEncoding::Unicode, "Odia Unicode"},
      {"Uncached Mystery", std::nullopt, "System Font"},  // not cached: name rules only
      {"ARIAL", std::nullopt, "System Font"},
      {"OR-TT New", FontEncoding::Akruti98, "Akruti 98 (OR-TT)"},
      {"Aprant", FontEncoding::Akruti06, "Akruti 06 (Aprant)"},
      {"Shree-Ori-1", FontEncoding::Srilipi, "ShreeLipi (Ori)"},
  };
  for (const auto& c : cases) {
    auto [e, catalog] = select_and_sync_font(c.name);
    EXPECT_EQ(e, c.enc) << c.name;
    EXPECT_EQ(catalog.last_sync_message,
              std::string("Selected '") + c.name + "' (" + c.label + ") \u2014 syncing to active app...");
  }

  // Auto-apply on, with a recorded target: the job raises it, runs the script and stores
  // its message; the returned catalog still carries the selection message.
  set_auto_apply_to_apps(true);
  // The target is recorded before the selection, because the job raises the window known at that
  // time.
  record_external_foreground_window(777, testing_pid_other(), "Doc1 - Word");
  auto [enc2, cat2] = select_and_sync_font("akrutiorisarala");
  // The returned catalog is a snapshot taken for the caller. Whatever the job writes later is seen
  // by asking for the catalog again, as the wait below does.
  EXPECT_EQ(cat2.last_sync_message, "Selected 'akrutiorisarala' (Akruti 99 (Sarala)) \u2014 syncing to active app...");
  EXPECT_EQ(cat2.last_target_app, "Doc1 - Word");
  ASSERT_TRUE(wait_for([] {
    return get_font_catalog(false).last_sync_message == "Applied font 'akrutiorisarala' to: Microsoft Word";
  }));
  {
    std::lock_guard lock(rec.m);
    // Exactly one pair of events also proves that the eight selections made with auto-apply off
    // started no job.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"foreground 777", "script"}))
        << "nothing ran while auto-apply was off";
    EXPECT_EQ(rec.scripts, std::vector<std::string>{build_apply_script("akrutiorisarala")});
  }
  set_external_app_hooks_for_testing(std::nullopt);
  set_font_scanner_for_testing({});
}

// A script runner whose runs each wait until the test lets them finish.
struct GatedRunner {
  // Guards the fields below, which are shared by the test and the job thread. The one condition
  // variable serves both directions: a run announces its start, and the test announces a release.
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> fonts_started;  // in order
  // Results stay here once released, so a second run of the same font would not wait. The test
  // uses a different name for each run.
  std::map<std::string, ScriptRun> released;
  int running = 0;
  int most_at_once = 0;

  // Skips the nine characters of the marker and reads up to the next quote. This works for names
  // without an apostrophe, such as Font A.
  static std::string font_of(const std::string& script) {
    const auto at = script.find("$font = '");
    return script.substr(at + 9, script.find('\'', at + 9) - at - 9);
  }
  ExternalAppHooks hooks() {
    return ExternalAppHooks{[](std::intptr_t) {}, [this](const std::string& script) {
                              const std::string font = font_of(script);
                              std::unique_lock lock(m);
                              fonts_started.push_back(font);
                              most_at_once = std::max(most_at_once, ++running);
                              cv.notify_all();
                              // Waiting gives up the mutex, so a second run could get in and raise
                              // the running count to 2. That is how most_at_once would reveal an
                              // overlap.
                              cv.wait(lock, [&] { return released.contains(font); });
                              --running;
                              return released[font];
                            }};
  }
  void release(const std::string& font, ScriptRun run) {
    std::lock_guard lock(m);
    released[font] = std::move(run);
    cv.notify_all();
  }
  // The number is the total of starts since the runner was made, not those still running. The
  // result is false if ten seconds pass first.
  bool wait_started(std::size_t n) {
    std::unique_lock lock(m);
    return cv.wait_for(lock, std::chrono::seconds(10), [&] { return fonts_started.size() >= n; });
  }
  std::vector<std::string> started() {
    std::lock_guard lock(m);
    return fonts_started;
  }
};

// Running and pending are read under one lock, so the moment when a waiting job takes over is not
// mistaken for idle.
bool jobs_idle() {
  GuardedFontState& g = state_mutex();
  std::lock_guard lock(g.mutex);
  return !g.jobs.running && !g.jobs.pending;
}

std::string sync_message() { return get_font_catalog(false).last_sync_message; }

// The label is System Font because names like Font A match no encoding rule and the test's font
// list is empty.
std::string selected(const std::string& font) {
  return "Selected '" + font + "' (System Font) \u2014 syncing to active app...";
}

TEST(ApplyJobs, OneAtATimeAndOnlyTheLatestSelectionSpeaks) {
  set_font_scanner_for_testing([] { return std::vector<InstalledFontEntry>{}; });
  (void)get_font_catalog(true);
  // Job state belongs to the whole process. A job left by an earlier test has to end before the
  // new hooks go in, or it would be counted here.
  ASSERT_TRUE(wait_for(jobs_idle));
  GatedRunner runner;
  set_external_app_hooks_for_testing(runner.hooks());
  set_auto_apply_to_apps(true);

  // A runs; B and then C arrive meanwhile: C replaces B, which never runs.
  select_and_sync_font("Font A");
  // B must not be selected before A has really started. Otherwise it could replace A while A was
  // still pending, and the order checked below would differ.
  ASSERT_TRUE(runner.wait_started(1));
  select_and_sync_font("Font B");
  EXPECT_EQ(select_and_sync_font("Font C").second.last_sync_message, selected("Font C"));
  runner.release("Font A", std::optional<std::string>("Applied font 'Font A' to: Microsoft Word"));
  // The second start means the run for A is over, so its message had its chance. The text must
  // still be the one for C, whose run is being held.
  ASSERT_TRUE(runner.wait_started(2));
  EXPECT_EQ(sync_message(), selected("Font C")) << "the older job's result never overwrites a newer selection";
  runner.release("Font C", std::optional<std::string>("Applied font 'Font C' to: PowerPoint"));
  ASSERT_TRUE(wait_for(jobs_idle));
  EXPECT_EQ(sync_message(), "Applied font 'Font C' to: PowerPoint");
  EXPECT_EQ(runner.started(), (std::vector<std::string>{"Font A", "Font C"}));
  EXPECT_EQ(runner.most_at_once, 1);

  // A selection without auto-apply is newer too: the running job's result is dropped.
  select_and_sync_font("Font D");
  ASSERT_TRUE(runner.wait_started(3));
  set_auto_apply_to_apps(false);
  // E starts no job, but it still counts as the newest selection, so the result of D is out of
  // date by the time it arrives.
  select_and_sync_font("Font E");
  runner.release("Font D", std::optional<std::string>("Applied font 'Font D' to: Microsoft Excel"));
  ASSERT_TRUE(wait_for(jobs_idle));
  EXPECT_EQ(sync_message(), selected("Font E"));
  EXPECT_EQ(runner.started().size(), 3u) << "nothing ran for the selection without auto-apply";

  // A run that was ended at the time limit says so.
  set_auto_apply_to_apps(true);
  select_and_sync_font("Font F");
  ASSERT_TRUE(runner.wait_started(4));
  // The partial output is not shown. The message states the time limit instead.
  runner.release("Font F", ScriptRun::timed_out("partial"));
  ASSERT_TRUE(wait_for(jobs_idle));
  EXPECT_EQ(sync_message(), "Font 'Font F' not applied: the program did not answer within 30 seconds");
  EXPECT_EQ(runner.most_at_once, 1);

  // The hooks point into the runner on this stack. They are removed after the wait for idle, when
  // no run can still be using it.
  set_external_app_hooks_for_testing(std::nullopt);
  set_font_scanner_for_testing({});
}

// Pairs of similar titles mark where each rule stops. Program Manager is refused as a whole title
// but not with a 2 after it. Confirm Exit is refused with more text behind it too. Quillmark
// counts at the start and with its capital letter, so a document that mentions it elsewhere is
// still a valid target.
TEST(RecordTarget, FilterRules) {
  const std::uint32_t own = 100;
  const struct {
    std::intptr_t hwnd;
    std::uint32_t pid;
    const char* title;
    bool recorded;
  } cases[] = {
      {5, 200, "Doc1 - Word", true},
      {0, 200, "Doc1 - Word", false},
      {5, own, "Doc1 - Word", false},
      {5, 200, "", false},
      {5, 200, "Quillmark Odia \u2014 Settings", false},
      {5, 200, "Quillmark", false},
      {5, 200, "Confirm Exit", false},
      {5, 200, "Confirm Exit?", false},
      {5, 200, "Program Manager", false},
      {5, 200, "Program Manager 2", true},
      {5, 200, "My Quillmark notes - Word", true},
      {5, 200, "quillmark.txt - Notepad", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_recordable_target(c.hwnd, c.pid, own, c.title), c.recorded) << c.title;
}

TEST(RecordTarget, StoresChangesAndDropsReportsWhileBusy) {
  set_font_scanner_for_testing([] { return std::vector<InstalledFontEntry>{}; });
  GuardedFontState& g = state_mutex();
  record_external_foreground_window(11, testing_pid_other(), "Book1 - Excel");
  EXPECT_EQ(get_font_catalog(false).last_target_app, "Book1 - Excel");
  {
    std::lock_guard lock(g.mutex);
    EXPECT_EQ(g.state.last_target_hwnd, 11);
    EXPECT_EQ(g.state.last_target_pid, testing_pid_other());
  }
  // Own process, the desktop and own windows never change the target.
  record_external_foreground_window(12, font_platform::current_process_id(), "Anything");
  record_external_foreground_window(13, testing_pid_other(), "Program Manager");
  record_external_foreground_window(14, testing_pid_other(), "Confirm Exit");
  record_external_foreground_window(15, testing_pid_other(), "Quillmark Settings");
  {
    std::lock_guard lock(g.mutex);
    EXPECT_EQ(g.state.last_target_hwnd, 11);
    EXPECT_EQ(g.state.last_target_title, "Book1 - Excel");
  }
  // While another thread holds the lock the report is dropped at once, not queued.
  {
    std::lock_guard lock(g.mutex);
    // A second thread is needed because trying a mutex the same thread already holds is undefined.
    // The join happens while the lock is held, so a report that waited for it would hang the test
    // here.
    std::thread t([] { record_external_foreground_window(16, testing_pid_other(), "Slides - PowerPoint"); });
    t.join();
  }
  EXPECT_EQ(get_font_catalog(false).last_target_app, "Book1 - Excel");
  // The same report is accepted once the lock is free, which shows that the lock and not its
  // content kept it out.
  record_external_foreground_window(16, testing_pid_other(), "Slides - PowerPoint");
  EXPECT_EQ(get_font_catalog(false).last_target_app, "Slides - PowerPoint");
  set_font_scanner_for_testing({});
}

// A fresh process (the threadsafe style re-runs this binary for the child), in which
// nothing has created the font state yet.
TEST(RecordTargetDeathTest, NeverCreatesTheState) {
  // The child's exit code carries the answer: 3 if the state pointer is still null after the
  // report, 4 if it was created.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        record_external_foreground_window(5, testing_pid_other(), "Doc1 - Word");
        std::_Exit(FONT_STATE.load() == nullptr ? 3 : 4);
      },
      ::testing::ExitedWithCode(3), "");
}

#ifdef _WIN32
// Gives the full path of a program in the Windows system directory. The returned length leaves out
// the terminator, so it can be used directly as the size of the view.
std::string system_program(const char* name) {
  wchar_t sys[MAX_PATH + 1] = {};
  UINT n = GetSystemDirectoryW(sys, MAX_PATH + 1);
  return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(sys), n)) + "\\" + name;
}

TEST(HiddenProcess, CapturesOutputAndReportsStartFailure) {
  const std::string cmd = system_program("cmd.exe");
  // One word goes to standard output and one to standard error. The message checked below is hello
  // alone, so the error text must not get into it.
  std::vector<std::string> argv{cmd, "/c", "echo hello&& echo oops 1>&2"};
  auto run = font_platform::run_hidden_capture(cmd, argv, std::chrono::seconds(30));
  ASSERT_EQ(run.status, ScriptRun::Status::Finished);
  EXPECT_EQ(apply_message_from_output("K", run), "hello");
  EXPECT_FALSE(font_platform::run_hidden_capture("C:\\no\\such\\program.exe", std::vector<std::string>{"x"},
                                                 std::chrono::seconds(30))
                   .started());
  // The explicit length of 11 keeps the NUL and the b after it; without it the string would end at
  // the NUL. Windows command lines end at the first NUL too, so the argument would arrive cut
  // short.
  std::vector<std::string> with_nul{cmd, std::string("/c echo a\0b", 11)};
  EXPECT_FALSE(font_platform::run_hidden_capture(cmd, with_nul, std::chrono::seconds(30)).started())
      << "a NUL cannot be passed";
}

// This test program doubles as the child of the tests below: run with QM_CHILD_ROLE
// set and a filter naming this test, it plays the role and ends.
std::string own_path() {
  wchar_t buf[MAX_PATH * 2] = {};
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH * 2);
  return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(buf), n));
}

// The first element is the program itself. The filter makes the child run the role test and no
// other, so it cannot start the parent tests again.
std::vector<std::string> child_argv() { return {own_path(), "--gtest_filter=HiddenProcessChild.Role"}; }

// A process handle becomes signalled when the process ends, so a zero wait that times out means it
// is still running. An id that can no longer be opened counts as ended.
bool process_alive(DWORD pid) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (h == nullptr) return false;
  const bool alive = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return alive;
}

TEST(HiddenProcessChild, Role) {
  auto role = testing_support::get_env("QM_CHILD_ROLE");
  // In a normal run the variable is missing and the test skips itself.
  if (!role) GTEST_SKIP() << "only as a child of the tests below";
  if (*role == "hang") {
    // Starts a process of its own (no inheritance), reports both ids, then hangs
    // like PowerShell stuck in a COM call.
    testing_support::put_env("QM_CHILD_ROLE", std::string("leaf"));
    // The role was switched to leaf just before, because the new process inherits this
    // environment. With the role still at hang it would start yet another one.
    std::u16string cmd16 = to_utf16(quote_windows_command_line(child_argv()));
    // CreateProcessW may write into the command line it is given, so it gets a buffer of its own
    // that can be changed.
    std::wstring cmd(cmd16.begin(), cmd16.end());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // Stays 0 if the start fails, which the parent checks before it looks at this id.
    DWORD leaf = 0;
    if (CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
      leaf = pi.dwProcessId;
      // Closing the two handles does not end the process. It merely gives up this side's
      // references.
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
    std::printf("\nCHILD %lu LEAF %lu\n", GetCurrentProcessId(), leaf);
    // Output to a pipe is buffered. Without the flush the ids would still be in memory when the
    // process is ended, and the parent would not see them.
    std::fflush(stdout);
    Sleep(120000);
  } else if (*role == "leaf") {
    Sleep(120000);
  } else if (*role == "signal") {
    // Signals the event whose handle value the parent passed, if that handle came along.
    auto value = testing_support::get_env("QM_MARKER_HANDLE");
    // An inherited handle has the same value in the child as in the parent, so a number in the
    // environment is enough to name it.
    HANDLE h = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::stoull(value.value_or("0"))));
    DWORD flags = 0;
    // The first call fails if the number is no handle in this process, and SetEvent is then not
    // tried.
    std::printf("\nMARKER %s\n", GetHandleInformation(h, &flags) && SetEvent(h) ? "SIGNALLED" : "ABSENT");
    std::fflush(stdout);
  }
  std::fflush(stdout);
  // Ends the child without the rest of the test run. _Exit does not flush the streams, hence the
  // flush before it.
  std::_Exit(0);
}

// A child that never ends is ended at the time limit, together with what it started;
// the message then says so.
TEST(HiddenProcess, HungChildIsEndedWithEverythingItStarted) {
  testing_support::ScopedEnv role("QM_CHILD_ROLE", std::string("hang"));
  const auto t0 = std::chrono::steady_clock::now();
  auto run = font_platform::run_hidden_capture(own_path(), child_argv(), std::chrono::seconds(3));
  const auto spent = std::chrono::steady_clock::now() - t0;
  ASSERT_EQ(run.status, ScriptRun::Status::TimedOut) << run.output;
  // The lower limit shows that the run was given its full three seconds, the upper one that the
  // child's sleep of 120 seconds did not hold it up.
  EXPECT_GE(spent, std::chrono::seconds(3));
  EXPECT_LT(spent, std::chrono::seconds(60)) << "not held by the child's own 120 s";
  unsigned long child = 0, leaf = 0;
  // The ids come from the output collected before the time limit, so what was read up to then has
  // to be kept on a timeout.
  const auto at = run.output.find("CHILD ");
  ASSERT_NE(at, std::string::npos) << run.output;
  ASSERT_EQ(std::sscanf(run.output.c_str() + at, "CHILD %lu LEAF %lu", &child, &leaf), 2) << run.output;
  ASSERT_NE(leaf, 0u);
  bool gone = false;
  // Ending a process completes a little after the request, so both ids are polled for up to about
  // five seconds.
  for (int i = 0; i < 50 && !gone; ++i) {
    gone = !process_alive(child) && !process_alive(leaf);
    if (!gone) Sleep(100);
  }
  EXPECT_TRUE(gone) << "child " << child << " alive " << process_alive(child) << ", its own process " << leaf
                    << " alive " << process_alive(leaf);
  // The limit was 3 seconds here, yet the text says 30: the wording is fixed and does not come
  // from the limit passed in.
  EXPECT_EQ(apply_message_from_output("Kalinga", run),
            "Font 'Kalinga' not applied: the program did not answer within 30 seconds");
}

// The child gets its pipe ends and nothing else: an inheritable handle of this
// process (a socket, another job's pipe) does not come along. Plain inheritance, for
// comparison, does hand it over.
TEST(HiddenProcess, ChildGetsOnlyItsOwnHandles) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  // A manual-reset event that starts unsignalled. Once set it stays set, so a later wait with no
  // timeout still sees it.
  HANDLE marker = CreateEventW(&sa, TRUE, FALSE, nullptr);
  ASSERT_NE(marker, nullptr);
  testing_support::ScopedEnv role("QM_CHILD_ROLE", std::string("signal"));
  testing_support::ScopedEnv value("QM_MARKER_HANDLE",
                                   std::to_string(reinterpret_cast<std::uintptr_t>(marker)));

  auto run = font_platform::run_hidden_capture(own_path(), child_argv(), std::chrono::seconds(60));
  ASSERT_EQ(run.status, ScriptRun::Status::Finished);
  EXPECT_NE(run.output.find("MARKER ABSENT"), std::string::npos) << run.output;
  // Looks at the event itself as well, so the result does not rest on the child's printed answer
  // alone.
  EXPECT_EQ(WaitForSingleObject(marker, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  std::u16string cmd16 = to_utf16(quote_windows_command_line(child_argv()));
  std::wstring cmd(cmd16.begin(), cmd16.end());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // TRUE passes on all inheritable handles, the marker among them. This run is the control: it
  // shows that the child can set the event when it has the handle, so ABSENT above really means
  // the handle did not come along.
  ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi));
  WaitForSingleObject(pi.hProcess, 60000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(WaitForSingleObject(marker, 0), static_cast<DWORD>(WAIT_OBJECT_0)) << "plain inheritance hands it over";
  CloseHandle(marker);
}
#endif

}  // namespace
}  // namespace quillmark
