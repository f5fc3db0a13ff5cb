#pragma once
// The bar's icon in the notification area, on the bar thread: added with the bar, tried
// again while the shell is not ready and added again when Explorer restarts; its tip
// follows the typing state, its icon the accent colour and whether Odia is on; its menu
// opens where the shell says (tray_menu_anchor); it is removed when the program ends.
// Shell failures are ignored: the program works without a tray icon. Windows builds only.
#include <windows.h>

#include <cstdint>
#include <string>

namespace quillmark {

class TrayIcon {
 public:
  // Adds the icon to the bar window; while the shell refuses, the bar's timer tries
  // again every TRAY_RETRY_MS, TRAY_RETRY_LIMIT times.
  void add(HWND bar);
  // The bar's messages that are the tray's: its retry timer, its notifications and a
  // restarted Explorer's announcement. False for every other message.
  bool on_message(HWND bar, UINT msg, WPARAM wparam, LPARAM lparam);
  // The tip's state line (and the icon's drawing when Odia was switched on or off) after
  // a configuration change; nothing when they are unchanged.
  void update_tip(HWND bar);
  // The icon in the current accent colour and the drawing of the Odia state, after an
  // appearance change.
  void update_icon(HWND bar);
  static void remove(HWND bar);

 private:
  bool add_once(HWND bar);
  void show_menu(HWND bar, std::uintptr_t wparam);

  bool version4_ = false;  // the shell took version-4 notifications (tray_action)
  std::string tip_shown_;
  bool icon_on_ = false;  // the drawing shown is the Odia-on one
  int retries_ = 0;
};

}  // namespace quillmark
