#pragma once
// What the windows and the state route tell of the program's own health: whether the
// settings page is served (and on which port) and whether the keyboard hook runs. Written
// by start-up and the hook's watch, read on any thread; a change is told to the listener
// (the windows, which repaint on their own thread).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark {

// None of the ports could be bound: typing goes on and the ports are tried again each
// minute, while the windows say so.
inline constexpr std::string_view SETTINGS_PAGE_UNAVAILABLE = "Settings page unavailable";
inline constexpr unsigned SERVICE_RETRY_SECONDS = 60;

// The hook could not be installed, or was lost and could not be put back.
inline constexpr std::string_view HOOK_FAILED_TEXT = "Typing stopped: the keyboard hook is blocked";

enum class HookHealth : std::uint8_t { Running, Failed };

// 0: no port bound (yet).
void set_service_port(std::uint16_t port);
std::optional<std::uint16_t> service_port();

void set_hook_health(HookHealth health);
HookHealth hook_health();
// "running" or "failed", as the state route names it.
std::string_view hook_health_name(HookHealth health);

// The settings window's info line: "Settings Page:  http://127.0.0.1:<port>", or the
// unavailable text.
std::string settings_page_line(std::optional<std::uint16_t> port);

using ProgramStatusListener = void (*)();
void set_program_status_listener(ProgramStatusListener listener);

// Start-up without a port: an interactive start keeps typing and tries again; a start
// without windows (--headless) is only the service, and ends as it always has.
enum class NoPortStart : std::uint8_t { EndQuietly, TypeAndRetry };
constexpr NoPortStart no_port_start(bool headless) {
  return headless ? NoPortStart::EndQuietly : NoPortStart::TypeAndRetry;
}

// The service's bind loop over Ops: std::optional<Server> bind_any(); void wait_retry();
// bool keep_trying(). Tries once, then after each wait while keep_trying() holds.
template <class Ops>
auto bind_service_retrying(Ops& ops) -> decltype(ops.bind_any()) {
  auto server = ops.bind_any();
  while (!server && ops.keep_trying()) {
    ops.wait_retry();
    server = ops.bind_any();
  }
  return server;
}

}  // namespace quillmark
