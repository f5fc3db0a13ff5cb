#include "desktop/settings/persistence.hpp"

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <system_error>

#include "core/text.hpp"
#include "desktop/settings/persistence_platform.hpp"

namespace quillmark {

namespace {

std::mutex& fault_hook_mutex() {
  static std::mutex m;
  return m;
}
WriteFaultHook& fault_hook() {
  static WriteFaultHook hook;
  return hook;
}

std::expected<void, std::string> run_fault(const WriteFaultHook& fault, WriteStage stage) {
  if (!fault) return {};
  return fault(stage);
}

}  // namespace

std::filesystem::path app_data_dir() {
  std::filesystem::path base =
      platform_fs::appdata_from_environment().value_or(platform_fs::fallback_data_base());
  std::filesystem::path dir = base / APP_DATA_FOLDER_NAME;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);  // a failure shows up when the file is used
  return dir;
}

std::filesystem::path appearance_file_path() { return app_data_dir() / APPEARANCE_FILE_NAME; }

namespace {

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  // The stream library reports some read errors (a folder in the file's place, say) by
  // throwing; here they only mean "nothing saved".
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

UiAppearanceConfig load_saved_appearance() {
  std::optional<std::string> text = read_whole_file(appearance_file_path());
  if (!text || !is_valid_utf8(*text)) return UiAppearanceConfig{};
  auto parsed = parse_ui_appearance_config(*text);
  return parsed ? std::move(*parsed) : UiAppearanceConfig{};
}

std::expected<void, std::string> save_appearance_to_disk(const UiAppearanceConfig& config) {
  const std::filesystem::path path = appearance_file_path();
  const std::string text = appearance_to_pretty_json(config);
  WriteFaultHook hook;
  {
    std::lock_guard lock(fault_hook_mutex());
    hook = fault_hook();
  }
  return replace_file_contents(path, text, hook);
}

void set_write_fault_hook_for_testing(WriteFaultHook hook) {
  std::lock_guard lock(fault_hook_mutex());
  fault_hook() = std::move(hook);
}

std::expected<void, std::string> replace_file_contents(const std::filesystem::path& target, std::string_view content,
                                                       const WriteFaultHook& fault) {
  // A name no other writer uses: the settings window and the API may save at once.
  static std::atomic<unsigned> counter{0};
  std::filesystem::path tmp = target;
  tmp += ".tmp." + std::to_string(platform_fs::current_process_id()) + "." + std::to_string(counter.fetch_add(1));

  auto file = platform_fs::create_new_file(tmp);
  if (!file) return std::unexpected(file.error());

  auto fail = [&](std::string error) -> std::expected<void, std::string> {
    platform_fs::close_quietly(*file);
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    return std::unexpected(std::move(error));
  };

  const std::size_t half = content.size() / 2;
  if (auto r = platform_fs::write_all(*file, content.substr(0, half)); !r) return fail(r.error());
  if (auto r = run_fault(fault, WriteStage::PartWritten); !r) return fail(r.error());
  if (auto r = platform_fs::write_all(*file, content.substr(half)); !r) return fail(r.error());
  if (auto r = platform_fs::sync_and_close(*file); !r) return fail(r.error());
  if (auto r = run_fault(fault, WriteStage::BeforeReplace); !r) return fail(r.error());
  if (auto r = platform_fs::replace_file(tmp, target); !r) return fail(r.error());
  return {};
}

}  // namespace quillmark
