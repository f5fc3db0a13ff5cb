// The settings window's Win32 side against the real clipboard (under Wine for the
// Windows build).
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "desktop/ui/settings_window/settings_window_win32.hpp"

namespace quillmark {
namespace {

// Places raw UTF-16 units on the clipboard, exactly as given (no terminator added).
void put_units(const std::u16string& units) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, units.size() * sizeof(char16_t));
  ASSERT_NE(memory, nullptr);
  std::memcpy(GlobalLock(memory), units.data(), units.size() * sizeof(char16_t));
  GlobalUnlock(memory);
  EXPECT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);
  CloseClipboard();
}

TEST(SettingsClipboardWin32, TextRoundTripAndItsLimits) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"Odia", "\u0B13\u0B21\u0B3C\u0B3F\u0B06 \u0B2D\u0B3E\u0B37\u0B3E"},
      {"legacy glyph codes", "C\u00FB\u00A4\u00F9M"},
      {"beyond U+FFFF", "a\U0001F600b"},
      {"empty", ""},
      {"lines", "one\r\ntwo"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(write_clipboard_text(nullptr, c.text), ClipboardWrite::Copied) << c.name;
    const std::optional<std::string> back = read_clipboard_text(nullptr);
    ASSERT_TRUE(back.has_value()) << c.name;
    EXPECT_EQ(*back, c.text) << c.name;
  }

  // A text longer than 65,536 units is cut there.
  ASSERT_EQ(write_clipboard_text(nullptr, std::string(70000, 'x')), ClipboardWrite::Copied);
  EXPECT_EQ(read_clipboard_text(nullptr).value_or("").size(), 65536u);

  // Unpaired surrogates become U+FFFD; text stops at the first zero.
  put_units(std::u16string{u'a', 0xD800, u'b', 0, u'c', 0});
  EXPECT_EQ(read_clipboard_text(nullptr), std::optional<std::string>("a\uFFFDb"));

  // No text on the clipboard: nothing.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_EQ(read_clipboard_text(nullptr), std::nullopt);

  // A clipboard that another caller holds open cannot be read, and a copy that keeps
  // finding it held gives up, leaving the text there as it was.
  ASSERT_EQ(write_clipboard_text(nullptr, "kept"), ClipboardWrite::Copied);
  HWND holder = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(holder, nullptr);
  ASSERT_TRUE(OpenClipboard(holder));
  std::optional<std::string> while_held;
  ClipboardWrite written = ClipboardWrite::Copied;
  std::thread other([&] {
    while_held = read_clipboard_text(nullptr);
    written = write_clipboard_text(nullptr, "lost");
  });
  other.join();
  CloseClipboard();
  EXPECT_EQ(while_held, std::nullopt);
  EXPECT_EQ(written, ClipboardWrite::Busy);
  EXPECT_EQ(read_clipboard_text(nullptr), std::optional<std::string>("kept"));

  // Held for a moment only (a clipboard manager reading it): the copy waits and goes through.
  ASSERT_TRUE(OpenClipboard(holder));
  std::thread copier([&] { written = write_clipboard_text(nullptr, "after a wait"); });
  Sleep(60);
  CloseClipboard();
  copier.join();
  DestroyWindow(holder);
  EXPECT_EQ(written, ClipboardWrite::Copied);
  EXPECT_EQ(read_clipboard_text(nullptr), std::optional<std::string>("after a wait"));
}

}  // namespace
}  // namespace quillmark
#endif
