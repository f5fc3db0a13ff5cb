#pragma once
// The keyboard procedure's work for one key, over the shared session and a port
// to the platform. The Win32 glue supplies the port; tests supply their own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "hook/hook_controller.hpp"
#include "hook/key_decision.hpp"

namespace quillmark {

struct KeyPort {
  // Shift, Ctrl, Alt and Windows keys as they are before this event takes effect.
  std::function<ModifierState()> modifiers;
  // The key's character under the current Shift and Caps Lock state.
  std::function<Translation(const KeyEvent&)> translate;
  // Why keys are not composed where they go now (a password field, a window our
  // input cannot reach), or None.
  std::function<TypingPause()> pause;
  // The window and control that keys go to now.
  std::function<FocusSnapshot()> focus;
  // Sends the delta; the number of events the system took.
  std::function<std::size_t(const KeyDelta&)> inject;
  // A monotonic millisecond clock.
  std::function<std::uint64_t()> now_ms;
  // Whether one of our own windows is in front: keys meant for it are never composed.
  std::function<bool()> foreground_is_own;
  // How long one call may spend before the system would give up on it.
  std::uint64_t call_budget_ms = hook_call_budget_ms(std::nullopt);
  // Sends MASK_VK's press and release (optional).
  std::function<void()> send_mask = {};
};

// A low-level hook sees every auto-repeat of a held key as a new press: Ctrl+Space
// (or any chosen toggle key) switches typing once per press, until its key goes up (or another key is pressed,
// should its release have gone where the hook could not see it).
class ToggleLatch {
 public:
  // True for a new press, false for a repeat.
  bool press() { return !std::exchange(held_, true); }
  void release() { held_ = false; }

 private:
  bool held_ = false;
};

// A key that toggles when it is pressed and released with no other key between
// (Right Ctrl alone); held with another key it stays the modifier it is.
class LoneTap {
 public:
  // Every examined press: whether it is the key's own (its repeats keep the tap).
  void press(bool own) {
    if (!own) armed_ = false;
    else if (!std::exchange(held_, true)) armed_ = true;
  }
  // The key's release: true when nothing came between.
  bool release() {
    held_ = false;
    return std::exchange(armed_, false);
  }

 private:
  bool held_ = false;
  bool armed_ = false;
};

// What the keyboard procedure remembers between calls, on the hook thread.
struct HookMemory {
  WordGuard word;
  ToggleLatch toggle;
  LoneTap right_ctrl;
};

enum class KeyVerdict { PassOn, Swallow };

// Called for every event the hook sees. Locks the session at most once, and
// injects while holding it, so no other thread sees the word half written.
KeyVerdict handle_key(const KeyEvent& event, KeyPort& port, SharedSession& shared, HookMemory& memory);

// The keyboard procedure's body: handle_key that never throws (an exception
// leaving a hook procedure ends the process, and typing with it everywhere).
// A failed call passes the key on, a call past its budget keeps its verdict, and the
// word ends before the next key.
KeyVerdict run_keyboard_procedure(const KeyEvent& event, KeyPort& port, SharedSession& shared,
                                  HookMemory& memory) noexcept;

// The mouse procedure's body: a button press ends the word; every event settles
// input the watchdog found unseen.
void run_mouse_procedure(std::uintptr_t message, std::uint32_t event_tick, WordGuard& guard) noexcept;

// The hook thread's timer. Input the hooks never saw (a touch or pen tap, keys for a
// window they cannot follow, or a hook Windows dropped after repeated timeouts) ends
// the word once a later event shows it was not merely late. Whether the keyboard hook is really gone, only a probe tells: a marked key
// release that the hook swallows when it sees it. Input merely going where the hook
// cannot follow sends no probe, and reinstalling then would only put us in front of
// every other program's hook.
struct WatchdogPort {
  std::function<std::uint32_t()> now;
  std::function<std::uint32_t()> last_input;  // GetLastInputInfo
  std::function<std::uint32_t()> last_seen;   // latest event the hooks saw
  std::function<void(std::uint32_t)> mark_seen;
  std::function<bool()> input_reachable;      // the foreground takes our input
  std::function<bool()> send_probe;           // true when the system took it
  std::function<bool()> probe_seen;           // the hook saw the last probe
  std::function<bool()> reinstall;            // true when the hooks are back
};

inline constexpr std::uint32_t WATCHDOG_PERIOD_MS = 100;
// Input the hooks have not seen yet may only be waiting in the queue behind our own
// injection: on a loaded machine a key reaches the hook some hundreds of ms after it was
// typed. Before the grace nothing is counted, and no probe is sent to queue behind it.
inline constexpr std::uint32_t WATCHDOG_GRACE_MS = 750;
// How long a probe has to come back through the hook.
inline constexpr std::uint32_t PROBE_WAIT_MS = 500;

class HookWatchdog {
 public:
  // One tick; true when it reinstalled the hooks. The keys typed meanwhile reached
  // the application as they were, so a reinstall ends the word.
  bool tick(WatchdogPort& port, WordGuard& guard);

 private:
  std::optional<std::uint32_t> probe_sent_;
};

}  // namespace quillmark
