// quillmark: start-up, then the HTTP service on the main thread (and a few more for its sockets).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desktop/product/product.hpp"
#include "desktop/app/exit_request.hpp"
#include "desktop/app/instance_claim.hpp"
#include "desktop/settings/appearance.hpp"
#include "desktop/fonts/font_catalog.hpp"
#include "desktop/service/http_server.hpp"
#include "desktop/settings/persistence.hpp"
#include "desktop/settings/program_status.hpp"
#include "desktop/settings/preferences.hpp"
#include "desktop/settings/user_words_store.hpp"
#include "desktop/service/router.hpp"
#include "desktop/app/startup.hpp"
#include "desktop/app/thread_stack.hpp"
#include "desktop/ui/bar/floating_bar.hpp"
#include "hook/hook_controller.hpp"
#include "hook/program_list.hpp"

namespace {

// Without a console (the Windows program has none) the write simply goes nowhere.
void write_out(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillmark;

  prepare_output_streams();
  std::vector<std::string> args(argv, argv + argc);
  const bool headless = is_headless(args);

  if (wants_exit(args)) return end_running_instances(std::chrono::seconds(15)) ? 0 : 1;

  // Held from the search for an earlier bar until this start's own bar exists.
  std::optional<InstanceClaim> claim;
  if (!headless) {
    claim = InstanceClaim::take();
    if (focus_existing_bar_window()) return 0;
  }

  const char* env_port = std::getenv("QUILLMARK_UI_PORT");
  std::uint16_t base = base_port_from(env_port ? std::optional<std::string_view>(env_port) : std::nullopt);

  struct ServiceBind {
    std::uint16_t base;
    std::optional<HttpServer> bind_any() const {
      for (std::uint16_t q : candidate_ports(base))
        if (auto bound = HttpServer::bind(q)) return std::move(*bound);
      return std::nullopt;
    }
    static void wait_retry() { std::this_thread::sleep_for(std::chrono::seconds(SERVICE_RETRY_SECONDS)); }
    // Until a port frees: the program ends only by its own exit, which ends this thread too.
    static bool keep_trying() { return true; }
  } binder{base};

  std::optional<HttpServer> server = binder.bind_any();
  if (!server) {
    if (!claim) claim = InstanceClaim::take();
    if (focus_existing_bar_window() || no_port_start(headless) == NoPortStart::EndQuietly) return 0;
  }

  init_appearance(load_saved_appearance());
  init_font_catalog_async();

  set_hook_health_listener(
      [](bool running) { set_hook_health(running ? HookHealth::Running : HookHealth::Failed); });
  HookController hook;
  PreferencesFile preferences = load_saved_preferences();
  hook.update_config(starting_config(preferences));
  set_toggle_key(preferences.preferences.toggle_key);
  set_off_programs(preferences.preferences.off_in_programs);
  set_pause_full_screen(preferences.preferences.pause_full_screen);
  init_preferences(std::move(preferences));
  set_config_listener(note_typing_config);
  set_preferences_listener([](const Preferences& changed) {
    set_toggle_key(changed.toggle_key);
    set_off_programs(changed.off_in_programs);
    set_pause_full_screen(changed.pause_full_screen);
  });
  // Word suggestions: the saved switches and the user's words go into the session before
  // the first key; while "Suggest words" is on the controller reads the lexicon on a
  // thread of its own, never on the hook thread's first key. Learned words are saved by
  // a thread of the saver's, never by the hook's.
  const std::filesystem::path data_folder = app_data_dir();
  {
    LoadedSuggestions loaded = load_suggestions(data_folder);
    hook.update_suggest_settings(loaded.settings);
    hook.with_user_words([&](UserWords& words) { words = std::move(loaded.words); });
  }
  static UserWordsSaver* words_saver = nullptr;
  const auto [learned_revision, dictionary_revision] =
      hook.with_user_words([](UserWords& w) { return std::pair(w.learned_revision(), w.dictionary_revision()); });
  words_saver = new UserWordsSaver(
      data_folder, [hook](std::uint64_t l, std::uint64_t d) { return hook.user_words_texts(l, d); },
      learned_revision, dictionary_revision);
  set_words_listener([] { words_saver->request(); });
  if (auto started = hook.start(); !started) {
    write_out(stderr, hook_warning_line(started.error()));
    set_hook_health(HookHealth::Failed);
  }

  // The windows follow every appearance change, wherever it was made.
  set_appearance_listener(notify_appearance_changed);
  if (!headless) spawn_floating_bar(hook);
  if (claim) claim->release();

  std::thread([] { (void)ensure_versioned_setup_package(); }).detach();

  // Typing runs meanwhile; the windows say the page is unavailable until a port binds.
  if (!server) server = bind_service_retrying(binder);
  const std::uint16_t port = server->port();
  set_service_port(port);

  AppState state{hook, default_setup_file_path(), port};

  write_out(stdout, banner_text(port, toggle_key()));

  // From here the main thread only serves: what start-up left on its stack can go.
  release_stack_below_current_frame();

  server->serve([&state](const HttpRequest& request) { return handle_request(request, state); },
                [&state](const HttpRequest& request) { return handle_request_concurrently(request, state); });
  return 0;
}
