/*
 * Publishes one shared window record through an atomic pointer and guards its contents with a
 * mutex. A reader loads the pointer, takes null to mean not filled, and holds a BarLock while it
 * touches the fields. The configuration helpers go on from there to the hook controller, while the
 * zone and encoding functions at the end are pure and need no lock.
 */
#include "desktop/ui/kit/bar_context.hpp"

#include <utility>

namespace quillmark {

constinit BarContextCell BAR_CTX;

BarContext make_bar_context(HookController hook, std::uint16_t ui_port, const TypingConfig& config,
                            float idle_opacity) {
  BarContext ctx;
  ctx.hook = std::move(hook);
  ctx.ui_port = ui_port;
  ctx.current_opacity = idle_opacity;
  ctx.enabled = config.enabled;
  ctx.layout = config.layout;
  ctx.encoding = config.encoding;
  return ctx;
}

LockedBarContext& BarContextCell::fill(BarContext ctx) {
  // A later fill returns here without allocating, and its ctx is dropped.
  if (LockedBarContext* filled = slot_.load(std::memory_order_acquire)) return *filled;
  // Deliberately never freed: the bar thread and the HTTP thread may still use it
  // while the process ends.
  auto* fresh = new LockedBarContext{{}, std::move(ctx)};
  LockedBarContext* expected = nullptr;
  // The release half makes the finished record visible to the acquire load in get(). On failure,
  // expected receives the pointer that won, which is why it can be returned below.
  if (slot_.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel, std::memory_order_acquire)) {
    return *fresh;
  }
  delete fresh;  // another fill won; it was never visible to anyone
  return *expected;
}

WindowHandles copy_window_handles(const BarContextCell& cell) {
  LockedBarContext* shared = cell.get();
  if (!shared) return {};
  BarLock lock(*shared);
  return {lock->hwnd, lock->confirm_hwnd, lock->kbd_hwnd, lock->settings_hwnd};
}

namespace {
// One counter per thread, so it needs no synchronisation and says nothing about locks held by
// other threads.
thread_local int bar_lock_depth = 0;
}

bool bar_lock_held_by_this_thread() noexcept { return bar_lock_depth > 0; }

BarLock::BarLock(LockedBarContext& shared) : shared_(shared) {
  // Counted only once the mutex is owned. The mutex is not recursive, so a thread must not build a
  // second BarLock on the same record.
  shared_.mutex.lock();
  ++bar_lock_depth;
}

BarLock::~BarLock() {
  --bar_lock_depth;
  shared_.mutex.unlock();
}

bool change_typing_config(const HookController& hook, const std::function<void(TypingConfig&)>& change) {
  auto config = hook.get_config();
  if (!config) return false;
  change(*config);
  return hook.update_config(*config).has_value();
}

bool change_config(LockedBarContext* shared, const std::function<void(TypingConfig&)>& change) {
  if (!shared) return false;
  BarLock lock(*shared);
  // The change callback runs with the lock held, so it must not take a BarLock on this record
  // itself.
  return change_typing_config(lock->hook, change);
}

ZoneRect hit_zone_rect(HitZone zone) {
  switch (zone) {
    case HitZone::None: return {};
    case HitZone::BrandIcon: return {10, 5, 29, 26};
    case HitZone::ToggleOdia: return {35, 5, 76, 26};
    case HitZone::LayoutDropdown: return {85, 5, 191, 26};
    case HitZone::EncodingDropdown: return {195, 5, 311, 26};
    case HitZone::ToggleKeyboardMap: return {319, 5, 340, 26};
    case HitZone::OpenSettings: return {342, 5, 363, 26};
    case HitZone::MinimizeBar: return {324, 32, 342, 49};
    case HitZone::CloseBar: return {344, 32, 362, 49};
  }
  return {};
}

// The rectangles don't overlap, so the order does not affect the result. Right edges are
// exclusive: at y = 10, x = 75 is ToggleOdia, while 76 lies in the gap before LayoutDropdown and
// gives None.
HitZone hit_test_zone(int x, int y) {
  static constexpr HitZone order[] = {HitZone::ToggleOdia,   HitZone::LayoutDropdown, HitZone::EncodingDropdown,
                                      HitZone::ToggleKeyboardMap, HitZone::OpenSettings, HitZone::MinimizeBar,
                                      HitZone::CloseBar,     HitZone::BrandIcon};
  for (HitZone zone : order) {
    const ZoneRect r = hit_zone_rect(zone);
    if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) return zone;
  }
  return HitZone::None;
}

FontEncoding cycle_encoding(FontEncoding encoding) {
  switch (encoding) {
    case FontEncoding::Unicode: return FontEncoding::Akruti99;
    case FontEncoding::Akruti99: return FontEncoding::Akruti98;
    case FontEncoding::Akruti98: return FontEncoding::Akruti06;
    case FontEncoding::Akruti06: return FontEncoding::Srilipi;
    case FontEncoding::Srilipi: return FontEncoding::Unicode;
  }
  return FontEncoding::Unicode;
}

}  // namespace quillmark
