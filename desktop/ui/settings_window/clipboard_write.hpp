#pragma once
// Putting text on the clipboard without ever losing what is there: every step that can
// fail comes before the clipboard is emptied, and an open that another program blocks
// is tried again for a moment. The system calls come in as functions, so native tests
// drive the order of the steps.
#include <chrono>
#include <cstdint>
#include <functional>

namespace quillmark {

enum class ClipboardWrite : std::uint8_t {
  Copied,  // the system took the text
  Busy,    // another program kept the clipboard open: nothing changed
  Failed,  // no memory, or the system refused the data: nothing changed
};

// About 200 ms in all: long enough for a clipboard manager that reads every change.
inline constexpr int CLIPBOARD_OPEN_TRIES = 10;
inline constexpr std::chrono::milliseconds CLIPBOARD_OPEN_RETRY_DELAY{20};

using ClipboardBlock = std::uintptr_t;  // 0: none

struct ClipboardCalls {
  std::function<ClipboardBlock()> make_block;  // allocates and fills the data; 0 on failure
  std::function<void(ClipboardBlock)> free_block;
  std::function<bool()> open;
  std::function<bool()> empty;
  std::function<bool(ClipboardBlock)> set;  // true: the system owns the block from now on
  std::function<void()> close;
  std::function<void(std::chrono::milliseconds)> pause;
};

// The block is made first; the clipboard is opened (tried again while busy), emptied
// and given the block; it is closed whatever happened once it was open, and the block is
// freed unless the system took it.
ClipboardWrite write_clipboard_with(const ClipboardCalls& calls);

}  // namespace quillmark
