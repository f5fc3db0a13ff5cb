#pragma once
// What the keyboard procedure does with one key event, decided without the
// platform: routing, the character translation's outcome, the synthetic input
// for a delta, the hook watchdog and the foreground-integrity test. The Win32
// glue only feeds these functions and carries out their answers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/session.hpp"
#include "hook/hook_controller.hpp"
#include "hook/toggle_key.hpp"

namespace quillmark {

// Written into dwExtraInfo of every event we inject ("QMK1").
inline constexpr std::uint32_t INJECTION_MARKER = 0x514D4B31;
// Written into the watchdog's probe ("QMKP"): a key release its own hook swallows,
// so it only reaches an application when the hook is gone.
inline constexpr std::uint32_t PROBE_MARKER = 0x514D4B50;
// An unassigned virtual key: a probe that does get through means nothing to anyone.
inline constexpr std::uint16_t PROBE_VK = 0x88;

inline constexpr int HC_ACTION_CODE = 0;
inline constexpr std::uintptr_t MSG_KEYDOWN = 0x0100;
inline constexpr std::uintptr_t MSG_KEYUP = 0x0101;
inline constexpr std::uintptr_t MSG_SYSKEYDOWN = 0x0104;
inline constexpr std::uintptr_t MSG_SYSKEYUP = 0x0105;
inline constexpr std::uint32_t FLAG_LLKHF_INJECTED = 0x10;

inline constexpr std::uint16_t VKEY_BACK = 0x08;
inline constexpr std::uint16_t VKEY_TAB = 0x09;
inline constexpr std::uint16_t VKEY_RETURN = 0x0D;
inline constexpr std::uint16_t VKEY_SHIFT = 0x10;
inline constexpr std::uint16_t VKEY_CONTROL = 0x11;
inline constexpr std::uint16_t VKEY_MENU = 0x12;
inline constexpr std::uint16_t VKEY_CAPITAL = 0x14;
inline constexpr std::uint16_t VKEY_ESCAPE = 0x1B;
inline constexpr std::uint16_t VKEY_SPACE = 0x20;
inline constexpr std::uint16_t VKEY_INSERT = 0x2D;
inline constexpr std::uint16_t VKEY_O = 0x4F;
inline constexpr std::uint16_t VKEY_LWIN = 0x5B;
inline constexpr std::uint16_t VKEY_RWIN = 0x5C;
inline constexpr std::uint16_t VKEY_NUMLOCK = 0x90;
inline constexpr std::uint16_t VKEY_SCROLL = 0x91;
inline constexpr std::uint16_t VKEY_LSHIFT = 0xA0;
inline constexpr std::uint16_t VKEY_RSHIFT = 0xA1;
inline constexpr std::uint16_t VKEY_LCONTROL = 0xA2;
inline constexpr std::uint16_t VKEY_RCONTROL = 0xA3;
inline constexpr std::uint16_t VKEY_LMENU = 0xA4;
inline constexpr std::uint16_t VKEY_RMENU = 0xA5;

inline constexpr std::uint32_t KEYEVENT_KEYUP = 0x0002;
inline constexpr std::uint32_t KEYEVENT_UNICODE = 0x0004;

// The Backspace key's scan code (set 1): remote-desktop and virtual-machine
// clients forward scan codes, not virtual keys.
inline constexpr std::uint16_t BACKSPACE_SCAN_CODE = 0x0E;

// Button presses as the low-level mouse hook reports them.
inline constexpr std::uintptr_t MSG_LBUTTONDOWN = 0x0201;
inline constexpr std::uintptr_t MSG_RBUTTONDOWN = 0x0204;
inline constexpr std::uintptr_t MSG_MBUTTONDOWN = 0x0207;
inline constexpr std::uintptr_t MSG_XBUTTONDOWN = 0x020B;

// ToUnicode flag that leaves the keyboard's dead-key state alone.
inline constexpr unsigned TOUNICODE_KEEP_KEYBOARD_STATE = 0x4;

// The parts of a low-level hook call the procedure looks at.
struct KeyEvent {
  int code = HC_ACTION_CODE;
  std::uintptr_t message = MSG_KEYDOWN;
  std::uint32_t vk_code = 0;
  std::uint32_t scan_code = 0;
  std::uint32_t flags = 0;
  std::uintptr_t extra_info = 0;
  std::uint32_t time = 0;  // the event's tick (the 32-bit millisecond clock)
};

struct ModifierState {
  bool ctrl = false;
  bool alt = false;
  bool win = false;
  bool shift = false;  // Ctrl+Shift+Space is no toggle; Shift+Tab walks back when suggestions are on
};

bool is_navigation_or_commit_vk(std::uint16_t vk);

// Keys that change no text on their own: Shift, Ctrl, Alt, Windows, the locks, and
// Insert, which screen readers hold as a modifier. Pressed alone, the word stays.
// Shift+Insert pastes, so Insert counts only while Shift is up.
bool is_lone_modifier_key(std::uint16_t vk, bool shift_down);

// The watchdog's probe coming back through its hook.
bool is_watchdog_probe(const KeyEvent& event);

// A release of vk that nobody injected.
bool is_key_release(const KeyEvent& event, std::uint16_t vk);

// The key whose press (with the modifiers the choice asks for) toggles: Space, O or
// Scroll Lock. None for Right Ctrl, which toggles on its release, and for none.
std::optional<std::uint16_t> toggle_press_vk(ToggleKey key);
// An unassigned key pressed and released (marked as ours) right after a swallowed
// toggle held with Alt or with Ctrl and Shift: the system then sees a key between
// those modifiers' press and release, so their release alone neither opens the
// program's menu (Alt) nor switches the keyboard layout (Alt+Shift, Ctrl+Shift).
inline constexpr std::uint16_t MASK_VK = 0xE8;
bool toggle_needs_mask(ToggleKey key);

// Whether a press of vk with these modifiers is the chosen toggle: the modifiers
// must be exactly the ones it names.
bool is_toggle_press(std::uint16_t vk, const ModifierState& mods, ToggleKey key);

// A press that is neither ours nor injected by anyone: the only events examined.
bool is_examined_key_press(const KeyEvent& event);

enum class KeyRoute {
  PassOn,          // untouched, the session is not consulted
  Toggle,          // the chosen toggle's press: swallowed, typing switched once per press
  ToggleAndPassOn, // Right Ctrl released alone: typing switched, the release reaches the system
  ResetAndPassOn,  // ends the word, reaches the application
  TabCycle,        // process_tab_cycle
  TabBack,         // Shift+Tab: process_tab_back with suggestions on, else as TabCycle
  Backspace,       // process_backspace
  Translate,       // needs the key's character
};

KeyRoute route_key(const KeyEvent& event, const ModifierState& mods, ToggleKey toggle = ToggleKey::CtrlSpace);

// The keyboard state handed to ToUnicode: only Shift and Caps Lock take part.
std::array<std::uint8_t, 256> translation_keyboard_state(bool shift_down, bool caps_on);

// What ToUnicode answered: its return value and the units it wrote.
struct Translation {
  int result = 0;
  std::array<char16_t, 4> units{};
};

enum class CharRoute {
  PassOn,          // a dead key left to the application: word untouched
  ResetAndPassOn,  // no character, or one we do not compose: the word ends
  Compose,         // process_char(ch)
};

struct CharDecision {
  CharRoute route = CharRoute::PassOn;
  char32_t ch = 0;
  friend bool operator==(const CharDecision&, const CharDecision&) = default;
};

// compose_dead_keys: a dead key's own spacing character is composed (the phonetic
// layout with typing on); otherwise a dead key is left to the application.
CharDecision route_translation(const Translation& translation, bool compose_dead_keys);

// One keyboard INPUT record; time is always 0 and dwExtraInfo INJECTION_MARKER.
struct KeyInputRecord {
  std::uint16_t vk = 0;
  std::uint16_t scan = 0;
  std::uint32_t flags = 0;
  friend bool operator==(const KeyInputRecord&, const KeyInputRecord&) = default;
};

// Erasing first, then each UTF-16 unit of the text as a press and a release.
std::vector<KeyInputRecord> build_injection(const KeyDelta& delta);

// How many events build_injection makes for the delta.
std::size_t injection_event_count(const KeyDelta& delta);

enum class InjectionOutcome {
  Written,         // everything arrived: the key is swallowed
  NothingWritten,  // blocked: the word is forgotten and the key itself passed on
  PartlyWritten,   // some of it arrived: the word is forgotten, the key swallowed
};

// SendInput's answer (events inserted) against the events given.
InjectionOutcome injection_outcome(std::size_t sent, std::size_t total);

// Any mouse button going down: the caret may have moved, or another window
// may have taken the keys.
bool is_mouse_button_press(std::uintptr_t message);

// Where keys go: the foreground window and the control with the keyboard focus
// (as opaque handles; 0 when unknown).
struct FocusSnapshot {
  std::uintptr_t foreground = 0;
  std::uintptr_t focus = 0;
  friend bool operator==(const FocusSnapshot&, const FocusSnapshot&) = default;
};

// The system's patience with one low-level hook call: LowLevelHooksTimeout under
// HKCU\Control Panel\Desktop, 300 ms when unset, never more than 1000 ms. A call past
// it was given up on and the key passed on by the system itself.
inline constexpr std::uint32_t DEFAULT_HOOK_TIMEOUT_MS = 300;
inline constexpr std::uint32_t MAX_HOOK_TIMEOUT_MS = 1000;
// Kept back from the system's limit for the injection and the return.
inline constexpr std::uint32_t HOOK_TIMEOUT_MARGIN_MS = 50;
inline constexpr std::uint32_t MIN_HOOK_BUDGET_MS = 20;

// How long one call may spend (lock wait and work) before it gives up composing, from
// the configured timeout (none: not set or unreadable; 0 counts as unset).
std::uint64_t hook_call_budget_ms(std::optional<std::uint32_t> configured_timeout_ms);

// Whether a call that started at started_ms (a monotonic millisecond clock) has spent
// more than its budget by now_ms. How long the key waited before the call is no
// matter: a fast typist's keys queue behind the earlier keys' injections.
bool call_overran(std::uint64_t started_ms, std::uint64_t now_ms, std::uint64_t budget_ms);

// Decides when the word being composed no longer matches the text in front of
// the caret, from what happened since our last injection. Lives on the hook
// thread; the procedures that learn of such an event only mark it here, and the
// next key that reaches the session ends the word before anything else, so no
// procedure takes the session lock on behalf of another.
class WordGuard {
 public:
  // A mouse button press, a slow or failed call of our procedure.
  void end_word() { pending_ = true; }
  // Where our last injection went.
  void written_at(const FocusSnapshot& where) { written_ = where; }
  // Before a key that uses the word: true when the word must end first, because
  // something ended it or the keys now go to another window or control. Clears
  // the mark.
  bool must_end_before(const FocusSnapshot& here);
  // Before a key that ends the word anyway: only clears the mark.
  void word_ended() { pending_ = false; }
  // The system took input at this tick that the hooks have not seen: a tap or keys
  // for a window the hook cannot follow, or keys still queued for a hook that runs
  // behind (a loaded machine delivers them in order, seconds late). The events that
  // follow tell which.
  void unseen_input(std::uint32_t tick) { unseen_ = tick; }
  // Every event the hooks see, with its own tick: the unseen input itself arriving
  // clears the mark; a later event without it ends the word.
  void event_seen(std::uint32_t event_tick);

 private:
  bool pending_ = false;
  std::optional<FocusSnapshot> written_;
  std::optional<std::uint32_t> unseen_;
};

// How far an event's own tick and the system's last-input tick may differ for the
// same input (the clock's granularity).
inline constexpr std::int32_t SAME_INPUT_TICKS_MS = 16;

// Did the system take input after the last event our hooks saw (a touch or pen tap,
// keys for a window our hook cannot follow, or a hook that is gone)? Ticks are the
// 32-bit millisecond clock and wrap. Input younger than grace_ms may still be on its
// way to the hook and is not counted yet.
bool hook_missed_input(std::uint32_t last_input_tick, std::uint32_t last_seen_tick, std::uint32_t now_tick,
                       std::uint32_t grace_ms);

// The later of two wrapping ticks.
std::uint32_t later_tick(std::uint32_t a, std::uint32_t b);

// Whether synthetic input reaches a process of target_level (a mandatory
// integrity RID) from ours. A level that could not be read counts as higher.
bool injection_reaches(std::optional<std::uint32_t> own_level, std::optional<std::uint32_t> target_level);

// A process as the integrity cache knows it: Windows reuses process ids, so the
// id alone may name a newer, more privileged process. creation_time is the
// creation FILETIME, none when it could not be read.
struct ProcessIdentity {
  std::uint32_t pid = 0;
  std::optional<std::uint64_t> creation_time;
  friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;
};

// The foreground-integrity answer, remembered for the last foreground process so
// that it costs nothing per key.
struct ForegroundAccessCache {
  std::optional<ProcessIdentity> process;
  bool accepts = true;
};

// ES_PASSWORD: an edit control that masks what it is given.
inline constexpr std::uint32_t EDIT_STYLE_PASSWORD = 0x20;

// Whether the focused control takes a password: an edit control (the system's, a
// rich edit, or a framework's edit whose class is named like one) with ES_PASSWORD.
// Other classes use that style bit for other things.
bool is_password_control(std::u16string_view class_name, std::uint32_t style);

// What the hook knows of where keys go now.
struct ForegroundFacts {
  bool input_desktop_ours = true;  // not the secure desktop or the lock screen
  bool injection_reaches = true;   // the foreground process is not above our integrity
  bool password_field = false;     // the focused control masks its text
  bool program_off = false;        // the foreground program is on the user's list
  bool full_screen = false;        // a full-screen program is in front, and that pauses
};

// SHQueryUserNotificationState's answers that mean a full-screen program is in front:
// QUNS_BUSY (a full-screen window, a video among them), QUNS_RUNNING_D3D_FULL_SCREEN
// and QUNS_PRESENTATION_MODE.
bool is_full_screen_notification_state(int state);
TypingPause typing_pause_for(const ForegroundFacts& facts);

// pid 0 means no foreground window (nothing to test); own_pid is always fine.
// level_of is only called when the answer for that process is not remembered; a
// process whose creation time is unknown is asked every time and not remembered.
template <class LevelOf>
bool foreground_accepts_injection(ForegroundAccessCache& cache, const ProcessIdentity& process,
                                  std::uint32_t own_pid, std::optional<std::uint32_t> own_level,
                                  LevelOf&& level_of) {
  if (process.pid == 0 || process.pid == own_pid) return true;
  if (!process.creation_time) return injection_reaches(own_level, level_of(process.pid));
  if (cache.process != process) {
    cache.accepts = injection_reaches(own_level, level_of(process.pid));
    cache.process = process;
  }
  return cache.accepts;
}

}  // namespace quillmark
