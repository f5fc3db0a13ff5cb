/*
 * Finds out on a background thread whether the focused element is a protected field and keeps the
 * last answer for quick lookup. A focus event fills a single slot and wakes the thread, which
 * queries the element without holding the mutex, stores the answer with its root window and calls
 * the listener if anything changed. A lookup only compares windows, so it never waits for another
 * program.
 */
#include "hook/focus_password_win32.hpp"

#include <oleacc.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace quillmark {

namespace {

struct FocusEvent {
  HWND hwnd = nullptr;
  LONG object_id = 0;
  LONG child_id = 0;
};

struct Answer {
  HWND foreground = nullptr;
  bool password = false;
};

std::mutex mutex;
std::condition_variable asked;
std::optional<FocusEvent> pending;  // only the latest question matters
Answer answer;
void (*on_change)() = nullptr;

// Any failure along the way, or a state that is not a VT_I4, counts as no password field.
bool reports_password(const FocusEvent& event) {
  IAccessible* accessible = nullptr;
  VARIANT child;
  VariantInit(&child);
  if (FAILED(AccessibleObjectFromEvent(event.hwnd, static_cast<DWORD>(event.object_id),
                                       static_cast<DWORD>(event.child_id), &accessible, &child)) ||
      accessible == nullptr)
    return false;
  VARIANT state;
  VariantInit(&state);
  const bool password = SUCCEEDED(accessible->get_accState(child, &state)) && state.vt == VT_I4 &&
                        (state.lVal & STATE_SYSTEM_PROTECTED) != 0;
  VariantClear(&state);
  VariantClear(&child);
  accessible->Release();
  return password;
}

void watch() {
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return;
  for (;;) {
    FocusEvent event;
    {
      std::unique_lock lock(mutex);
      asked.wait(lock, [] { return pending.has_value(); });
      event = *pending;
      pending.reset();
    }
    const bool password = reports_password(event);
    // The element may sit in a child window, while lookups pass the foreground window, so the root
    // ancestor is stored.
    const Answer fresh{GetAncestor(event.hwnd, GA_ROOT), password};
    bool changed = false;
    {
      std::lock_guard lock(mutex);
      changed = fresh.foreground != answer.foreground || fresh.password != answer.password;
      answer = fresh;
    }
    // Called after the mutex is released, because the listener may call focus_reported_password,
    // which locks it again.
    if (changed && on_change) on_change();
  }
}

}  // namespace

void start_focus_password_watch(void (*changed)()) {
  static std::once_flag started;
  std::call_once(started, [changed] {
    on_change = changed;
    try {
      std::thread(watch).detach();
    } catch (...) {
      // Without the thread only ES_PASSWORD tells of password fields.
    }
  });
}

void ask_whether_focus_is_password(HWND hwnd, LONG object_id, LONG child_id) {
  {
    std::lock_guard lock(mutex);
    pending = FocusEvent{hwnd, object_id, child_id};
  }
  asked.notify_one();
}

bool focus_reported_password(HWND foreground) {
  std::lock_guard lock(mutex);
  return answer.password && answer.foreground == foreground;
}

}  // namespace quillmark
