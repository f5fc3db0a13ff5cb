#include "desktop/settings/appearance.hpp"
#include "core/text.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "desktop/settings/coalescing_worker.hpp"
#include "desktop/settings/json_reader.hpp"
#include "desktop/settings/persistence.hpp"

namespace quillmark {

bool default_true() { return true; }
std::uint8_t default_opacity() { return 82; }

namespace {

struct AppearanceState {
  std::mutex mutex;
  UiAppearanceConfig config;
};

// Created by whichever of the three operations comes first. init_appearance passes
// the loaded record so the state never holds the default in between.
AppearanceState& appearance_state(std::optional<UiAppearanceConfig> initial = std::nullopt) {
  static AppearanceState* state = [&] {
    auto* s = new AppearanceState();
    if (initial) s->config = std::move(*initial);
    return s;
  }();
  return *state;
}

constexpr Rgb hex(std::uint32_t v) {
  return Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

struct ThemeRow {
  std::string_view name;
  Rgb dark_bg_window, dark_bg_hover, dark_bg_keycap, dark_border, dark_accent;
  Rgb light_bg_window, light_bg_hover, light_border, light_accent;
};

// Row 0 is the fallback for any name not listed.
constexpr std::array<ThemeRow, 8> THEME_ROWS = {{
    {"charcoal", hex(0x1E2024), hex(0x2E3238), hex(0x26292E), hex(0x3E424A), hex(0xF97316), hex(0xF8F9FB),
     hex(0xE9ECF0), hex(0xD4D8DE), hex(0xEA580C)},
    {"midnight", hex(0x111827), hex(0x222F44), hex(0x1A2436), hex(0x334155), hex(0x38BDF8), hex(0xF1F5F9),
     hex(0xE0F2FE), hex(0xBAE6FD), hex(0x0284C7)},
    {"emerald", hex(0x0F1D19), hex(0x1C342D), hex(0x152823), hex(0x2A4D43), hex(0x10B981), hex(0xECFDF5),
     hex(0xD1FAE5), hex(0xA7F3D0), hex(0x059669)},
    {"royal", hex(0x181226), hex(0x2A1F42), hex(0x211834), hex(0x3F2F60), hex(0xA855F7), hex(0xF5F3FF),
     hex(0xEDE9FE), hex(0xDDD6FE), hex(0x7C3AED)},
    {"crimson", hex(0x1F1014), hex(0x361C23), hex(0x2A161B), hex(0x4F2933), hex(0xF43F5E), hex(0xFFF1F2),
     hex(0xFFE4E6), hex(0xFECDD3), hex(0xE11D48)},
    {"sunset", hex(0x1F160F), hex(0x36261A), hex(0x2A1E14), hex(0x4F3827), hex(0xF59E0B), hex(0xFFFBEB),
     hex(0xFEF3C7), hex(0xFDE68A), hex(0xD97706)},
    {"ocean", hex(0x0E1C22), hex(0x1A313B), hex(0x14272F), hex(0x274A59), hex(0x06B6D4), hex(0xECFEFF),
     hex(0xCFFAFE), hex(0xA5F3FC), hex(0x0891B2)},
    {"rose", hex(0x1F101C), hex(0x361C31), hex(0x2A1626), hex(0x4F2A48), hex(0xEC4899), hex(0xFDF2F8),
     hex(0xFCE7F3), hex(0xFBCFE8), hex(0xDB2777)},
}};

void store_appearance(UiAppearanceConfig config) {
  AppearanceState& s = appearance_state();
  std::lock_guard lock(s.mutex);
  s.config = std::move(config);
}

// One save at a time. A save reads the record it writes under this lock, after the
// record was stored, so the file always ends with the newest record.
std::mutex& save_mutex() {
  static std::mutex m;
  return m;
}

void save_current_appearance() {
  std::lock_guard lock(save_mutex());
  (void)save_appearance_to_disk(get_appearance());
}

// Never destroyed: its thread may still be saving while the process ends.
CoalescingWorker& appearance_saver() {
  static auto* worker = new CoalescingWorker(save_current_appearance);
  return *worker;
}

struct ListenerSlot {
  std::mutex mutex;
  std::shared_ptr<const AppearanceListener> listener;
};

ListenerSlot& listener_slot() {
  static auto* slot = new ListenerSlot;  // never destroyed: other threads may still tell it
  return *slot;
}

// Copied out under the slot's lock, called without it.
void tell_listener(const UiAppearanceConfig& config) {
  std::shared_ptr<const AppearanceListener> listener;
  {
    ListenerSlot& slot = listener_slot();
    std::lock_guard lock(slot.mutex);
    listener = slot.listener;
  }
  if (listener && *listener) (*listener)(config);
}

}  // namespace

void set_appearance_listener(AppearanceListener listener) {
  auto shared = std::make_shared<const AppearanceListener>(std::move(listener));
  ListenerSlot& slot = listener_slot();
  std::lock_guard lock(slot.mutex);
  slot.listener = std::move(shared);
}

UiAppearanceConfig get_appearance() {
  AppearanceState& s = appearance_state();
  std::lock_guard lock(s.mutex);
  return s.config;
}

std::expected<void, std::string> save_and_set_appearance(UiAppearanceConfig config, AppearanceSave when) {
  std::expected<void, std::string> saved;
  switch (when) {
    case AppearanceSave::Now: {
      std::lock_guard lock(save_mutex());
      store_appearance(config);
      saved = save_appearance_to_disk(config);
      break;
    }
    case AppearanceSave::Soon:
      // The save with its retries can take seconds.
      store_appearance(config);
      appearance_saver().request();
      break;
  }
  tell_listener(config);
  return saved;
}

void wait_for_appearance_saves() { appearance_saver().wait_idle(); }

void init_appearance(UiAppearanceConfig config) {
  AppearanceState& s = appearance_state(config);
  std::lock_guard lock(s.mutex);
  s.config = std::move(config);
}

ThemeColors resolve_theme_colors(std::string_view mode, std::string_view color_theme) {
  const bool light = ascii_iequals(mode, "light");
  const ThemeRow* row = &THEME_ROWS[0];
  for (const ThemeRow& r : THEME_ROWS) {
    if (r.name == color_theme) row = &r;
  }
  ThemeColors c;
  if (light) {
    c.bg_window = row->light_bg_window;
    c.bg_hover = row->light_bg_hover;
    c.bg_keycap = hex(0xFFFFFF);
    c.border_outer = row->light_border;
    c.accent = row->light_accent;
    c.text_primary = hex(0x111827);
    c.text_muted = hex(0x6B7280);
    c.odia_green = hex(0x16A34A);
  } else {
    c.bg_window = row->dark_bg_window;
    c.bg_hover = row->dark_bg_hover;
    c.bg_keycap = row->dark_bg_keycap;
    c.border_outer = row->dark_border;
    c.accent = row->dark_accent;
    c.text_primary = hex(0xF3F4F6);
    c.text_muted = hex(0x9CA3AF);
    c.odia_green = hex(0x4ADE80);
  }
  c.divider = c.border_outer;
  return c;
}

float target_opacity_for(const UiAppearanceConfig& config, bool hovered) {
  if (!config.transparent) return 1.0f;
  if (config.opaque_on_hover && hovered) return 1.0f;
  const int pct = std::clamp(static_cast<int>(config.opacity_percent), 35, 96);
  return static_cast<float>(pct / 100.0);
}

float compute_target_opacity(bool hovered) { return target_opacity_for(get_appearance(), hovered); }

nlohmann::ordered_json appearance_to_json(const UiAppearanceConfig& config) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["mode"] = config.mode;
  j["color_theme"] = config.color_theme;
  j["transparent"] = config.transparent;
  j["opacity_percent"] = config.opacity_percent;
  j["opaque_on_hover"] = config.opaque_on_hover;
  return j;
}

std::string appearance_to_pretty_json(const UiAppearanceConfig& config) {
  // dump(2) gives exactly the file form: brace lines, "name": value, no final line feed.
  // Invalid UTF-8 in the strings is replaced rather than thrown.
  return appearance_to_json(config).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::expected<UiAppearanceConfig, std::string> parse_ui_appearance_config(std::string_view text) {
  return read_record<UiAppearanceConfig>(
      text, {"mode", "color_theme", "transparent", "opacity_percent", "opaque_on_hover"},
      [](RecordReader& r, UiAppearanceConfig& c) {
        c.opacity_percent = default_opacity();
        c.opaque_on_hover = default_true();
        r.required("mode", c.mode, MAX_APPEARANCE_NAME_BYTES)
            .required("color_theme", c.color_theme, MAX_APPEARANCE_NAME_BYTES)
            .required("transparent", c.transparent)
            .optional("opacity_percent", c.opacity_percent)
            .optional("opaque_on_hover", c.opaque_on_hover);
      });
}

}  // namespace quillmark
