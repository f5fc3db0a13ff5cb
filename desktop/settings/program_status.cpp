/*
 * Keeps the bound port and the hook's health in atomics, so any thread can read them without a
 * lock. A setter calls the listener on its own thread, and only when the value differs from the
 * one before.
 */
#include "desktop/settings/program_status.hpp"

#include <atomic>

namespace quillmark {
namespace {

std::atomic<std::uint16_t> bound_port{0};
std::atomic<HookHealth> hook_state{HookHealth::Running};
std::atomic<ProgramStatusListener> listener{nullptr};

void tell() {
  // Loaded once into a local, so a listener cleared between the test and the call cannot lead to a
  // call through null.
  if (ProgramStatusListener l = listener.load(std::memory_order_acquire)) l();
}

}  // namespace

void set_service_port(std::uint16_t port) {
  if (bound_port.exchange(port) != port) tell();
}

std::optional<std::uint16_t> service_port() {
  const std::uint16_t port = bound_port.load();
  if (port == 0) return std::nullopt;
  return port;
}

void set_hook_health(HookHealth health) {
  if (hook_state.exchange(health) != health) tell();
}

HookHealth hook_health() { return hook_state.load(); }

std::string_view hook_health_name(HookHealth health) { return health == HookHealth::Failed ? "failed" : "running"; }

std::string settings_page_line(std::optional<std::uint16_t> port) {
  if (!port) return std::string(SETTINGS_PAGE_UNAVAILABLE);
  return "Settings Page:  http://127.0.0.1:" + std::to_string(*port);
}

void set_program_status_listener(ProgramStatusListener l) { listener.store(l, std::memory_order_release); }

}  // namespace quillmark
