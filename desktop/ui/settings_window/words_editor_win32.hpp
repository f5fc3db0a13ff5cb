#pragma once
// The personal dictionary's editor as a standard window of system controls (an edit box
// to search, a list, two fields and buttons), so that it is used with the keyboard and
// read by screen readers like any dialog. Modal over the settings window. Windows only.
#include <windows.h>

#include <optional>
#include <string>

#include "hook/hook_controller.hpp"

namespace quillmark {

LRESULT CALLBACK words_editor_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Shows the editor over owner (disabled meanwhile) and returns when it is closed. Bar thread.
void run_words_editor(HWND owner, const HookController& hook);

// The system's open or save dialog with the filter given (pairs of NUL-ended strings);
// none when cancelled (or when the system has no dialog to show). The path comes back
// as UTF-8.
std::optional<std::string> choose_file(HWND owner, bool save, const wchar_t* filter, const wchar_t* extension,
                                       const std::string& suggested);

}  // namespace quillmark
