#pragma once
// Whether the element with the keyboard focus says it is a password field, for the
// controls ES_PASSWORD cannot tell of (browsers, WPF, UWP): UI Automation's password
// property, read through the accessibility state it maps it to (STATE_SYSTEM_PROTECTED),
// which browsers and the frameworks' own MSAA servers report as well.
#include <windows.h>

namespace quillmark {

// Starts the thread that asks, once; changed runs on that thread after an answer
// differs from the last one.
void start_focus_password_watch(void (*changed)());

// After a focus event: asks about that element. Never waits: the answer comes from
// the focused program, which may be slow or hung, and no key may wait for it.
void ask_whether_focus_is_password(HWND hwnd, LONG object_id, LONG child_id);

// The last answer, if it was given for an element of this foreground window.
bool focus_reported_password(HWND foreground);

}  // namespace quillmark
