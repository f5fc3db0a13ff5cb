#include "desktop/settings/appearance.hpp"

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
