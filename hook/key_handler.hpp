#pragma once
// The keyboard procedure's work for one key, over the shared session and a port
// to the platform. The Win32 glue supplies the port; tests supply their own.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "hook/hook_controller.hpp"
#include "hook/key_decision.hpp"

namespace quillmark {

struct KeyPort {
  // Ctrl, Alt and Windows keys as they are before this event takes effect.
  std::function<ModifierState()> modifiers;
  // The key's character under the current Shift and Caps Lock state.
  std::function<Translation(const KeyEvent&)> translate;
  // Whether synthetic input reaches the foreground window.
  std::function<bool()> foreground_accepts_injection;
  // The window and control that keys go to now.
  std::function<FocusSnapshot()> focus;
  // Sends the delta; the number of events the system took.
  std::function<std::size_t(const KeyDelta&)> inject;
  // A monotonic millisecond clock.
  std::function<std::uint64_t()> now_ms;
  // The clock of the events' own times (32 bits, wrapping).
  std::function<std::uint32_t()> tick_now;
  // Whether one of our own windows is in front: keys meant for it are never composed.
  std::function<bool()> foreground_is_own;
};

enum class KeyVerdict { PassOn, Swallow };

// Called for every event the hook sees. Locks the session at most once, and
// injects while holding it, so no other thread sees the word half written.
KeyVerdict handle_key(const KeyEvent& event, KeyPort& port, SharedSession& shared, WordGuard& guard);

// The keyboard procedure's body: handle_key that never throws (an exception
// leaving a hook procedure ends the process, and typing with it everywhere).
// A failed or slow call passes the key on or keeps its verdict, and the word
// ends before the next key.
KeyVerdict run_keyboard_procedure(const KeyEvent& event, KeyPort& port, SharedSession& shared,
                                  WordGuard& guard) noexcept;

// The mouse procedure's body: a button press ends the word.
void run_mouse_procedure(std::uintptr_t message, WordGuard& guard) noexcept;

// The hook thread's timer: reinstalls the hooks when the system took input that
// they never saw (Windows drops a hook silently after repeated timeouts).
struct WatchdogPort {
  std::function<std::uint32_t()> now;
  std::function<std::uint32_t()> last_input;  // GetLastInputInfo
  std::function<std::uint32_t()> last_seen;   // latest event the hooks saw
  std::function<bool()> reinstall;            // true when the hooks are back
  std::function<void(std::uint32_t)> mark_seen;
};

inline constexpr std::uint32_t WATCHDOG_PERIOD_MS = 1000;
inline constexpr std::uint32_t WATCHDOG_GRACE_MS = 250;

// Returns true when it reinstalled the hooks; the missed input then counts as
// seen, so one loss causes one reinstall. The keys typed meanwhile reached the
// application as they were, so a reinstall ends the word.
bool watchdog_tick(WatchdogPort& port, WordGuard& guard);

}  // namespace quillmark
