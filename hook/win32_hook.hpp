#pragma once
// The platform side of the keyboard hook. Off Windows the hook cannot be
// installed: run_message_loop returns at once and nothing is ever injected.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/session.hpp"

namespace quillmark {

inline constexpr const char* HOOK_THREAD_NAME = "quillmark-win32-hook";

class HookStartSignal;

// Body of the hook thread: installs the hook, reports to started whether that
// worked, and pumps its messages. Returns only when the hook cannot be
// installed or the message loop ends.
void run_message_loop(HookStartSignal& started);

// Injects one delta with a single SendInput call; answers how many events the
// system took (fewer than given when it refused some or all).
std::size_t dispatch_delta(const KeyDelta& delta);

bool is_key_down(std::uint16_t vk);
bool is_toggle_on(std::uint16_t vk);

// The mandatory integrity level (RID) of a process, or none when its token
// cannot be read.
std::optional<std::uint32_t> process_integrity_level(std::uint32_t pid);

// When a process was created (FILETIME), or none when it cannot be opened.
std::optional<std::uint64_t> process_creation_time(std::uint32_t pid);

// The full path of a process's executable (UTF-8), or none when it cannot be opened.
std::optional<std::string> process_image_path(std::uint32_t pid);

// True once the hook thread has installed its hook and pumps messages.
bool keyboard_hook_ready();

// For tests of the watchdog: removes the keyboard hook behind its back, the way
// Windows drops a hook that timed out too often. False without a hook thread.
bool drop_keyboard_hook_for_test();

// Names the calling thread for debuggers and tools.
void set_current_thread_name(const char* name);

}  // namespace quillmark
