/*
 * Puts a prepared block on the clipboard through caller-supplied functions, with a bounded retry
 * for the open and one cleanup path per outcome.
 */
#include "desktop/ui/settings_window/clipboard_write.hpp"

namespace quillmark {

ClipboardWrite write_clipboard_with(const ClipboardCalls& calls) {
  const ClipboardBlock block = calls.make_block();
  if (block == 0) return ClipboardWrite::Failed;
  bool opened = false;
  for (int attempt = 0; attempt < CLIPBOARD_OPEN_TRIES && !opened; ++attempt) {
    // The first try runs at once, so ten failed tries wait nine times, 180 ms.
    if (attempt > 0) calls.pause(CLIPBOARD_OPEN_RETRY_DELAY);
    opened = calls.open();
  }
  if (!opened) {
    calls.free_block(block);
    return ClipboardWrite::Busy;
  }
  const bool taken = calls.empty() && calls.set(block);
  calls.close();
  if (!taken) {
    calls.free_block(block);
    return ClipboardWrite::Failed;
  }
  return ClipboardWrite::Copied;
}

}  // namespace quillmark
