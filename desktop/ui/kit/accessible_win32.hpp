#pragma once
// The one accessibility server of every window that draws itself: an IAccessible answered
// from WM_GETOBJECT, its children the nodes of the window's portable tree, and the win
// events a screen reader follows as the tree changes. Windows builds only.
#include <windows.h>

#include <functional>

#include "desktop/ui/kit/access_tree.hpp"

namespace quillmark {

// What a window gives: its tree, built on its own thread from its own state, and the
// default action of a node (by its id), carried out as a click on its zone would be.
struct AccessSource {
  std::function<AccessTree()> tree;
  std::function<void(int id)> act;
};

// Where a window is on the screen and at what scale.
AccessPlace access_place(HWND window);

// Serves the window's tree from now until it is destroyed. The window's thread, which
// must have joined a single-threaded apartment (join_access_apartment) so that readers in
// other processes are answered there, between its messages.
void attach_accessible(HWND window, AccessSource source);
// Joins the calling thread to a single-threaded apartment; once, before its windows.
void join_access_apartment();

// The window base's part of every message: true when the message was the server's
// (WM_GETOBJECT, an action a reader asked for), with its result in out.
bool accessible_message(HWND window, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& out);
// Around a message to one of the thread's windows: when the outermost one (of any of
// them) is done, each shown window's tree is compared with the one last told, and the
// changes are announced, so that a reader hears the state a message ends in.
class AccessMessageScope {
 public:
  explicit AccessMessageScope(UINT msg);
  ~AccessMessageScope();
  AccessMessageScope(const AccessMessageScope&) = delete;
  AccessMessageScope& operator=(const AccessMessageScope&) = delete;

 private:
  UINT msg_;
};

}  // namespace quillmark
