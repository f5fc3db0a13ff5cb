#pragma once
// The window state that every native window of the program shares: one record,
// BarContext, held process-wide in BAR_CTX behind its own mutex. The bar thread
// fills it once; every reader first asks whether it is there, so the same code
// also runs in a headless process, where it never is.
//
// Lock order: BAR_CTX before the hook session's mutex (the windows call the hook
// controller while holding it). Never take BAR_CTX while holding the session
// mutex, and never hold it across a paint, a popup menu or a window creation:
// those re-enter window procedures, which take it again. The bar thread takes the
// session mutex only when told the session changed (and for its own clicks), each
// time for a copy; the hook thread, which holds that mutex while it injects, takes
// nothing else and only posts the bar its news after letting go.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding.hpp"
#include "core/session.hpp"
#include "desktop/ui/render/geometry.hpp"
#include "hook/hook_controller.hpp"

namespace quillmark {

// A window handle as a pointer-sized integer, 0 = none; HWND only at the Win32 edge.
using WindowHandle = std::uintptr_t;

// The bar's interactive zones, in declared order.
enum class HitZone : std::uint8_t {
  None,
  BrandIcon,
  ToggleOdia,
  LayoutDropdown,
  EncodingDropdown,
  ToggleKeyboardMap,
  OpenSettings,
  MinimizeBar,
  CloseBar,
};

enum class AnimMode : std::uint8_t { Opening, Idle, Minimizing };

// The exit confirmation window's buttons.
enum class ConfirmZone : std::uint8_t { None, CancelBtn, ConfirmExitBtn };

inline constexpr int BAR_WIDTH = 368;
inline constexpr int BAR_HEIGHT = 52;
inline constexpr int BAR_RADIUS = 6;
inline constexpr int BAR_MARGIN = 20;  // from the screen's top and right edges

struct BarContext {
  WindowHandle hwnd = 0;
  WindowHandle confirm_hwnd = 0;
  float confirm_anim = 1.0f;  // the bar's frames carry the fade
  WindowHandle kbd_hwnd = 0;
  WindowHandle settings_hwnd = 0;
  HookController hook;
  std::uint16_t ui_port = 0;
  HitZone hovered_zone = HitZone::None;
  HitZone pressed_zone = HitZone::None;
  bool mouse_inside = false;
  AnimMode anim_mode = AnimMode::Opening;
  float expand_progress = 0.05f;
  float current_opacity = 1.0f;
  bool enabled = false;
  InputLayout layout = InputLayout::Phonetic;
  FontEncoding encoding = FontEncoding::Unicode;
  bool odia_numerals = true;
  std::string raw_word;
  std::vector<std::string> candidates;
  std::size_t selected_idx = 0;
};

// The record as the bar thread first builds it: mirrors seeded from config and the
// idle opacity.
BarContext make_bar_context(HookController hook, std::uint16_t ui_port, const TypingConfig& config,
                            float idle_opacity);

struct LockedBarContext {
  std::mutex mutex;
  BarContext ctx;
};

// Set once, never emptied, never destroyed (other threads may still read it while
// the process ends).
class BarContextCell {
 public:
  constexpr BarContextCell() = default;
  BarContextCell(const BarContextCell&) = delete;
  BarContextCell& operator=(const BarContextCell&) = delete;

  // Null until filled.
  LockedBarContext* get() const noexcept { return slot_.load(std::memory_order_acquire); }
  // Fills the cell; a second fill is ignored. Returns the filled context either way.
  LockedBarContext& fill(BarContext ctx);

 private:
  std::atomic<LockedBarContext*> slot_{nullptr};
};

extern constinit BarContextCell BAR_CTX;

// The four window handles, copied out under the lock so that the caller can paint
// without it.
struct WindowHandles {
  WindowHandle bar = 0;
  WindowHandle confirm = 0;
  WindowHandle kbd = 0;
  WindowHandle settings = 0;
  friend bool operator==(const WindowHandles&, const WindowHandles&) = default;
};
// All zero when the cell is empty.
WindowHandles copy_window_handles(const BarContextCell& cell);

// Tells whether this thread holds a BAR_CTX lock taken through BarLock: the code
// that must never run under it (paints, popups, window creation) can assert it.
bool bar_lock_held_by_this_thread() noexcept;

// A lock of a LockedBarContext that also records itself for the check above.
class BarLock {
 public:
  explicit BarLock(LockedBarContext& shared);
  ~BarLock();
  BarLock(const BarLock&) = delete;
  BarLock& operator=(const BarLock&) = delete;
  BarContext& ctx() noexcept { return shared_.ctx; }
  BarContext* operator->() noexcept { return &shared_.ctx; }

 private:
  LockedBarContext& shared_;
};

// The rectangle of a zone in window pixels, right and bottom exclusive; all zero
// for None.
using ZoneRect = Rect;
ZoneRect hit_zone_rect(HitZone zone);

// The zone under a window point. The test ignores how far the bar is open.
HitZone hit_test_zone(int x, int y);

// The one way the windows change the typing configuration: read fresh from the
// controller, changed, written back. The windows' mirrors follow on the next frame
// tick, which repaints whatever shows the change. False when the controller refused.
bool change_typing_config(const HookController& hook, const std::function<void(TypingConfig&)>& change);
// The same through the context's controller, under its lock (the order BAR_CTX, then the
// session). False without a context or when the controller refused.
bool change_config(LockedBarContext* shared, const std::function<void(TypingConfig&)>& change);

// Unicode -> Akruti99 -> Akruti98 -> Akruti06 -> Srilipi -> Unicode.
FontEncoding cycle_encoding(FontEncoding encoding);

}  // namespace quillmark
