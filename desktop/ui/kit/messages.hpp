#pragma once
// Every window class name and private window message of the program, in one place so
// no two windows give one name or number two meanings. Message numbers are WM_APP-based
// (WM_APP is 0x8000 on every Windows).
#include <cstdint>

namespace quillmark {

// The classes the bar thread registers. The bar's is also how a second start and
// `quillmark.exe --exit` find a running instance.
inline constexpr wchar_t BAR_CLASS_NAME[] = L"QuillmarkSleekBarClass";
inline constexpr wchar_t CONFIRM_CLASS_NAME[] = L"QuillmarkExitConfirmClass";
inline constexpr wchar_t KBD_VIEWER_CLASS_NAME[] = L"QuillmarkKbdViewerClass";
inline constexpr wchar_t SETTINGS_WINDOW_CLASS_NAME[] = L"QuillmarkSettingsWndClass";
inline constexpr wchar_t WORDS_EDITOR_CLASS_NAME[] = L"QuillmarkWordsEditorClass";

inline constexpr std::uint32_t APP_MESSAGE_BASE = 0x8000;  // WM_APP

// To the bar: the tray icon's notifications (the mouse message in the low word of lparam).
inline constexpr std::uint32_t WM_APP_TRAY_CALLBACK = APP_MESSAGE_BASE + 1;
// To the bar: show it at its home position and animate it open (also the single-instance
// hand-over from a second start, which finds the bar by its class).
inline constexpr std::uint32_t WM_APP_OPEN_BAR = APP_MESSAGE_BASE + 2;
// To the bar: open the native settings window.
inline constexpr std::uint32_t WM_APP_OPEN_SETTINGS = APP_MESSAGE_BASE + 3;
// To the bar: end the program now, without the confirmation (`quillmark.exe --exit`, which
// the installer and uninstaller run so that no file stays locked).
inline constexpr std::uint32_t WM_APP_EXIT_NOW = APP_MESSAGE_BASE + 4;
// To the bar: the typing configuration or the word may have changed (posted by the
// thread that changed it, the hook thread among them).
inline constexpr std::uint32_t WM_APP_SESSION_CHANGED = APP_MESSAGE_BASE + 5;
// To the bar: the appearance changed, the new record (a UiAppearanceConfig the bar takes
// over and deletes) in lparam; every open window repaints with it on the bar thread.
inline constexpr std::uint32_t WM_APP_APPEARANCE_CHANGED = APP_MESSAGE_BASE + 6;
// To the bar: something started to animate (the confirmation's fade): run the frame timer.
inline constexpr std::uint32_t WM_APP_ANIMATE = APP_MESSAGE_BASE + 7;
// To the bar, sent: answers how many times the bar thread has woken so far (a probe's seam).
inline constexpr std::uint32_t WM_APP_BAR_WAKEUPS = APP_MESSAGE_BASE + 8;
// To the bar: the program's status changed (the settings page came or went, the hook
// failed): every window repaints and the tray tip follows.
inline constexpr std::uint32_t WM_APP_STATUS_CHANGED = APP_MESSAGE_BASE + 9;
// To the bar: run a task on the bar thread (a worker's result coming back), a
// std::function<void()> in lparam that the bar runs and deletes (post_to_bar_thread).
inline constexpr std::uint32_t WM_APP_RUN_TASK = APP_MESSAGE_BASE + 10;
// To one of our windows: a screen reader asked for a node's default action (its id in
// wparam), carried out between messages rather than inside the reader's call.
inline constexpr std::uint32_t WM_APP_ACCESS_ACTION = APP_MESSAGE_BASE + 11;
// WM_APP + 12 and up: free; add new messages here.

}  // namespace quillmark
