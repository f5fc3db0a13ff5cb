// The order of the clipboard calls behind Copy Output, against a clipboard that keeps
// what it holds and fails where a real one can.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/ui/settings_window/clipboard_write.hpp"

namespace quillmark {
namespace {

struct FakeClipboard {
  // The faults of one case.
  bool alloc_fails = false;
  // Counts down with each try: at 3, the first three opens see 3, 2 and 1 and are refused, and the
  // fourth sees 0 and succeeds.
  int busy_opens = 0;  // opens refused before one succeeds (another program holds it)
  bool empty_fails = false;
  bool set_fails = false;

  std::string content = "the user's text";
  bool is_open = false;
  bool emptied = false;
  // Goes up when a block is made and down when it is freed or handed over, so 0 at the end means
  // the block was given up exactly once.
  int blocks_alive = 0;
  int pauses = 0;
  int opens = 0;
  std::vector<std::string> log;

  // The hooks hold a pointer to this object, so it must outlive the returned calls and stay where
  // it is.
  ClipboardCalls calls(const std::string& text) {
    return ClipboardCalls{
        [this] {
          log.push_back("make");
          // Handle 0 stands for a failed allocation and is not counted, so there is nothing to
          // free afterwards.
          if (alloc_fails) return ClipboardBlock{0};
          ++blocks_alive;
          return ClipboardBlock{42};
        },
        [this](ClipboardBlock b) {
          log.push_back("free");
          EXPECT_EQ(b, 42u);
          --blocks_alive;
        },
        [this] {
          ++opens;
          // A refused open is not logged, so the log shows one "open" however many tries it took;
          // opens counts them all.
          if (busy_opens-- > 0) return false;
          log.push_back("open");
          return is_open = true;
        },
        [this] {
          log.push_back("empty");
          EXPECT_TRUE(is_open);
          if (empty_fails) return false;
          content.clear();
          return emptied = true;
        },
        [this, text](ClipboardBlock b) {
          log.push_back("set");
          EXPECT_TRUE(is_open && emptied);
          // On failure the block stays counted, since it still belongs to the caller, who has to
          // free it.
          if (set_fails) return false;
          EXPECT_EQ(b, 42u);
          --blocks_alive;  // the system owns it now
          content = text;
          return true;
        },
        [this] {
          log.push_back("close");
          is_open = false;
        },
        [this](std::chrono::milliseconds d) {
          EXPECT_EQ(d, CLIPBOARD_OPEN_RETRY_DELAY);
          ++pauses;
        },
    };
  }
};

// The block is made before the clipboard is opened, so a failed allocation or a clipboard held
// throughout leaves the user's text alone. Of the failures here, only a refusal of the data, which
// comes after the emptying, loses it.
TEST(ClipboardWrite, NeverEmptiesTheClipboardForNothing) {
  const std::vector<std::string> full = {"make", "open", "empty", "set", "close"};
  struct Case {
    const char* name;
    FakeClipboard faults;
    ClipboardWrite result;
    std::string content;  // afterwards
    std::vector<std::string> log;
    int pauses;
  };
  auto faults = [](auto set) {
    FakeClipboard f;
    set(f);
    return f;
  };
  const Case cases[] = {
      {"free clipboard", {}, ClipboardWrite::Copied, "copied", full, 0},
      {"held for a moment", faults([](FakeClipboard& f) { f.busy_opens = 3; }), ClipboardWrite::Copied, "copied",
       full, 3},
      {"held until the last try", faults([](FakeClipboard& f) { f.busy_opens = CLIPBOARD_OPEN_TRIES - 1; }),
       ClipboardWrite::Copied, "copied", full, CLIPBOARD_OPEN_TRIES - 1},
      {"held throughout", faults([](FakeClipboard& f) { f.busy_opens = 1000; }), ClipboardWrite::Busy,
       "the user's text", {"make", "free"}, CLIPBOARD_OPEN_TRIES - 1},
      {"no memory", faults([](FakeClipboard& f) { f.alloc_fails = true; }), ClipboardWrite::Failed,
       "the user's text", {"make"}, 0},
      {"empty refused", faults([](FakeClipboard& f) { f.empty_fails = true; }), ClipboardWrite::Failed,
       "the user's text", {"make", "open", "empty", "close", "free"}, 0},
      {"data refused", faults([](FakeClipboard& f) { f.set_fails = true; }), ClipboardWrite::Failed, "",
       {"make", "open", "empty", "set", "close", "free"}, 0},
  };
  for (const Case& c : cases) {
    FakeClipboard clip = c.faults;
    EXPECT_EQ(write_clipboard_with(clip.calls("copied")), c.result) << c.name;
    EXPECT_EQ(clip.content, c.content) << c.name;
    EXPECT_EQ(clip.log, c.log) << c.name;
    // The write pauses between tries but not after the last, hence one pause fewer than the tries
    // when the clipboard stays held.
    EXPECT_EQ(clip.pauses, c.pauses) << c.name;
    EXPECT_FALSE(clip.is_open) << c.name << ": left open";
    EXPECT_EQ(clip.blocks_alive, 0) << c.name << ": block leaked or freed twice";
    EXPECT_LE(clip.opens, CLIPBOARD_OPEN_TRIES) << c.name;
  }
}

}  // namespace
}  // namespace quillmark
