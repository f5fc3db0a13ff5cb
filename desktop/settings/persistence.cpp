/*
 * Reads settings files under a size cap and replaces them whole, so a crash cannot leave half a
 * file. A save runs from save_settings_file through retry_transient_failures to
 * replace_file_contents, which clears abandoned temporaries, writes and flushes a new one beside
 * the target and renames it into place. Loading passes read_settings_file's text to the parser and
 * falls back to defaults. Threads share the test hook and the set of temporary names being
 * written, each behind its own mutex.
 */
#include "desktop/settings/persistence.hpp"

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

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

std::expected<void, WriteFailure> run_fault(const WriteFaultHook& fault, WriteStage stage) {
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

bool is_loadable_settings_file(const FileFacts& facts) {
  return facts.regular && facts.size <= MAX_SETTINGS_FILE_BYTES;
}

std::expected<std::string, SettingsReadFailure> read_settings_file(const std::filesystem::path& path,
                                                                   std::size_t max_bytes) {
  std::optional<platform_fs::OpenedFile> file = platform_fs::open_for_reading(path);
  if (!file) return std::unexpected(SettingsReadFailure::Unreadable);
  if (!file->facts.regular || file->facts.size > max_bytes) {
    const bool regular = file->facts.regular;
    platform_fs::close_quietly(*file);
    return std::unexpected(regular ? SettingsReadFailure::Damaged : SettingsReadFailure::Unreadable);
  }
  // The file can grow after the size check, and asking for one byte past the cap shows it: with a
  // cap of 65536, getting 65537 bytes means too much, while exactly 65536 is accepted.
  std::optional<std::string> text = platform_fs::read_and_close(*file, max_bytes + 1);
  if (!text || text->size() > max_bytes || !is_valid_utf8(*text)) return std::unexpected(SettingsReadFailure::Damaged);
  return std::move(*text);
}

UiAppearanceConfig load_saved_appearance() {
  auto text = read_settings_file(appearance_file_path());
  if (!text) return UiAppearanceConfig{};
  auto parsed = parse_ui_appearance_config(*text);
  return parsed ? std::move(*parsed) : UiAppearanceConfig{};
}

// The waits come out as 20, 40, 80, 160, 320, 500, 500 and 380 ms: the last is cut because 1620 of
// the 2000 ms are used, and the next call gives none. From retry 5 the doubling would pass 500 (20
// << 5 is 640), so the shift is skipped, which also keeps a large retry from overflowing it.
std::optional<std::chrono::milliseconds> save_retry_delay(int retry, std::chrono::milliseconds waited) {
  using std::chrono::milliseconds;
  if (retry < 0 || waited >= SAVE_RETRY_BUDGET) return std::nullopt;
  milliseconds delay = retry >= 5 ? milliseconds(500) : std::min(milliseconds(20 << retry), milliseconds(500));
  return std::min(delay, SAVE_RETRY_BUDGET - waited);
}

std::expected<void, WriteFailure> retry_transient_failures(
    const std::function<std::expected<void, WriteFailure>()>& attempt,
    const std::function<void(std::chrono::milliseconds)>& sleep) {
  // Counts only the sleeping, so slow attempts can stretch the whole run past SAVE_RETRY_BUDGET.
  std::chrono::milliseconds waited{0};
  for (int retry = 0;; ++retry) {
    auto result = attempt();
    if (result || !result.error().transient) return result;
    std::optional<std::chrono::milliseconds> delay = save_retry_delay(retry, waited);
    if (!delay) return result;
    sleep(*delay);
    waited += *delay;
  }
}

std::expected<void, std::string> save_settings_file(const std::filesystem::path& path, std::string_view text) {
  // Copied so that the mutex is free while the attempts run and sleep; a hook set meanwhile counts
  // from the next save.
  WriteFaultHook hook;
  {
    std::lock_guard lock(fault_hook_mutex());
    hook = fault_hook();
  }
  auto saved = retry_transient_failures([&] { return replace_file_contents(path, text, hook); },
                                        [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); });
  if (!saved) return std::unexpected(std::move(saved.error().text));
  return {};
}

std::expected<void, std::string> save_appearance_to_disk(const UiAppearanceConfig& config) {
  return save_settings_file(appearance_file_path(), appearance_to_pretty_json(config));
}

bool set_aside_damaged_file(const std::filesystem::path& path) {
  std::filesystem::path aside = path;
  aside += DAMAGED_FILE_SUFFIX;
  std::error_code ec;
  std::filesystem::remove(aside, ec);  // only the newest damaged file is kept
  // Sets ec afresh, so the result speaks for the rename alone and a failed removal does not count.
  std::filesystem::rename(path, aside, ec);
  return !ec;
}

void set_write_fault_hook_for_testing(WriteFaultHook hook) {
  std::lock_guard lock(fault_hook_mutex());
  fault_hook() = std::move(hook);
}

// Eats the entry name from the front; both numbers need at least one digit and nothing may follow
// the second. For target a.json, a.json.tmp.4120.0 matches, while a.json.tmp.4120 and
// a.json.tmp.4120.0.bak do not and so survive the clean-up.
bool is_temporary_of(std::string_view target_name, std::string_view entry_name) {
  if (target_name.empty() || !entry_name.starts_with(target_name)) return false;
  std::string_view rest = entry_name.substr(target_name.size());
  if (!rest.starts_with(".tmp.")) return false;
  rest.remove_prefix(5);
  auto digits = [&rest] {
    std::size_t n = 0;
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
    rest.remove_prefix(n);
    return n > 0;
  };
  if (!digits() || !rest.starts_with('.')) return false;
  rest.remove_prefix(1);
  return digits() && rest.empty();
}

namespace {

// The temporary files this process is writing right now: the clean-up of a
// concurrent save (the settings window and the API may save at once) leaves them.
std::mutex& in_flight_mutex() {
  static std::mutex m;
  return m;
}
// By file name: the process id and counter in it are unique to this process.
std::set<std::string>& in_flight() {
  static std::set<std::string> s;
  return s;
}

void remove_abandoned_temporaries(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  const std::string target_name = target.filename().string();
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const std::filesystem::path entry = it->path();
    const std::string name = entry.filename().string();
    if (!is_temporary_of(target_name, name)) continue;
    {
      // replace_file_contents creates its file and lists the name under one hold of this mutex, so
      // a file of this process met by the scan is either listed by now or already finished with.
      std::lock_guard lock(in_flight_mutex());
      if (in_flight().contains(name)) continue;
    }
    // Another process's save in progress holds its file; only abandoned ones go.
    (void)platform_fs::remove_if_abandoned(entry);
  }
}

}  // namespace

std::expected<void, WriteFailure> replace_file_contents(const std::filesystem::path& target, std::string_view content,
                                                        const WriteFaultHook& fault) {
  remove_abandoned_temporaries(target);

  // A name no other writer uses: the settings window and the API may save at once.
  static std::atomic<unsigned> counter{0};
  std::filesystem::path tmp = target;
  // Each retry is a new call and takes a new number: the third call in process 4120 writes to the
  // target's name plus .tmp.4120.2.
  tmp += ".tmp." + std::to_string(platform_fs::current_process_id()) + "." + std::to_string(counter.fetch_add(1));

  std::expected<platform_fs::NewFile, WriteFailure> file;
  {
    std::lock_guard lock(in_flight_mutex());
    file = platform_fs::create_new_file(tmp);
    if (!file) return std::unexpected(file.error());
    in_flight().insert(tmp.filename().string());
  }
  auto done = [&] {
    std::lock_guard lock(in_flight_mutex());
    in_flight().erase(tmp.filename().string());
  };
  // Closes first, because some systems refuse to delete an open file, and unlists the name last,
  // so that a concurrent clean-up in this process skips the file until it has been dealt with.
  auto fail = [&](WriteFailure error) -> std::expected<void, WriteFailure> {
    platform_fs::close_quietly(*file);
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    done();
    return std::unexpected(std::move(error));
  };

  // Writing in two parts gives the PartWritten hook a moment when the file really is incomplete: 5
  // bytes go out as 2, then 3.
  const std::size_t half = content.size() / 2;
  if (auto r = platform_fs::write_all(*file, content.substr(0, half)); !r) return fail(r.error());
  if (auto r = run_fault(fault, WriteStage::PartWritten); !r) return fail(r.error());
  if (auto r = platform_fs::write_all(*file, content.substr(half)); !r) return fail(r.error());
  // Must come before the rename, or a power cut could leave the target's name on content that
  // never reached the disk.
  if (auto r = platform_fs::sync(*file); !r) return fail(r.error());
  if (auto r = run_fault(fault, WriteStage::BeforeReplace); !r) return fail(r.error());
  if (auto r = platform_fs::replace_file(*file, tmp, target); !r) return fail(r.error());
  done();
  return {};
}

}  // namespace quillmark
