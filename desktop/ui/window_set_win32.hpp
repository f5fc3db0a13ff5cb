#pragma once
// The owner of every native window, on the bar thread: it keeps each window's own state,
// registers the window classes, creates the bar, answers the windows' requests of each
// other and runs the thread's message loop. The one file that knows every window's
// shell; the shells know only the requests. Windows builds only.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "hook/hook_controller.hpp"

namespace quillmark {

// The bar thread's body. window_ready is called once the bar is shown; when it cannot
// be created the function returns at once without calling it.
void run_window_set(HookController hook, const std::function<void()>& window_ready = {});

}  // namespace quillmark
