// MSAA rather than a UI Automation provider: mingw-w64 has no import library for
// uiautomationcore, and Windows' UI Automation clients (Narrator, NVDA) read an MSAA
// server through their MSAA proxy, while oleacc answers the same server to MSAA clients.
#include "desktop/ui/kit/accessible_win32.hpp"

#include <oleacc.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

#include "desktop/ui/kit/messages.hpp"
#include "desktop/ui/kit/window_base_win32.hpp"
#include "desktop/ui/render/gdi_win32.hpp"

// The interface's id is taken from the header (__uuidof): liboleacc.a's IID_IAccessible
// is a code stub, not the id, and whichever library comes first wins the link.

namespace quillmark {

namespace {

// What the thread knows of one attached window. cached answers a reader's questions, while told is
// the tree the last events were measured against. They are kept apart so that a question which
// rebuilds the cache does not swallow a change that still has to be announced.
struct Served {
  HWND window = nullptr;
  AccessSource source;
  AccessTree cached;
  std::uint64_t cached_at = 0;  // the message count the cache was built at; 0 for none
  AccessTree told;
  bool told_known = false;
};

// The thread's windows. Only their own thread reads or writes these: the reader's calls
// reach the apartment's thread between its messages.
thread_local std::vector<Served> served;
// Messages handled so far on the thread: the trees are rebuilt when one came between.
thread_local std::uint64_t message_count = 1;
// How deep in messages to the thread's windows it is (a menu's loop or a sent message
// nests them).
thread_local int message_depth = 0;

Served* served_for(HWND window) {
  for (Served& s : served)
    if (s.window == window) return &s;
  return nullptr;
}

// Builds the tree at most once per message count, so a reader asking for many properties between
// two messages gets them from one tree. The reference points into the record and is good only
// until the next rebuild or a change to the served list. If the source throws, cached_at keeps its
// old value and the next call tries again.
const AccessTree& current_tree(Served& s) {
  if (s.cached_at != message_count) {
    s.cached = s.source.tree ? s.source.tree() : AccessTree{};
    s.cached_at = message_count;
  }
  return s.cached;
}

// The BSTR belongs to whoever receives it, who must free it with SysFreeString; null means the
// allocation failed.
BSTR make_bstr(std::string_view text) { return SysAllocString(to_wide(text).c_str()); }

LONG msaa_role(AccessRole role) {
  switch (role) {
    case AccessRole::Button: return ROLE_SYSTEM_PUSHBUTTON;
    case AccessRole::MenuButton: return ROLE_SYSTEM_BUTTONMENU;
    case AccessRole::CheckBox: return ROLE_SYSTEM_CHECKBUTTON;
    case AccessRole::Radio: return ROLE_SYSTEM_RADIOBUTTON;
    case AccessRole::Tab: return ROLE_SYSTEM_PAGETAB;
    case AccessRole::Slider: return ROLE_SYSTEM_SLIDER;
    case AccessRole::Graphic: return ROLE_SYSTEM_GRAPHIC;
    case AccessRole::Text: return ROLE_SYSTEM_STATICTEXT;
  }
  return ROLE_SYSTEM_STATICTEXT;
}

// Texts and pictures leave early with READONLY, so their other flags are not looked at. A visible,
// focused default button gives FOCUSABLE, FOCUSED and DEFAULT together.
LONG msaa_state(const AccessNode& n, bool shown) {
  LONG state = shown ? 0 : STATE_SYSTEM_INVISIBLE;
  if (n.role == AccessRole::Text || n.role == AccessRole::Graphic) return state | STATE_SYSTEM_READONLY;
  state |= STATE_SYSTEM_FOCUSABLE;
  if (n.role == AccessRole::MenuButton) state |= STATE_SYSTEM_HASPOPUP;
  if (n.role == AccessRole::Tab) state |= STATE_SYSTEM_SELECTABLE;
  if (n.checked) state |= STATE_SYSTEM_CHECKED;
  if (n.selected) state |= STATE_SYSTEM_SELECTED;
  if (n.focused) state |= STATE_SYSTEM_FOCUSED;
  if (n.unavailable) state |= STATE_SYSTEM_UNAVAILABLE;
  if (n.is_default) state |= STATE_SYSTEM_DEFAULT;
  return state;
}

// Roles and states go out through this too, since MSAA returns them as the same VT_I4 variant as a
// child id.
void set_child(VARIANT* out, LONG child) {
  VariantInit(out);
  out->vt = VT_I4;
  out->lVal = child;
}

// The client area of one of our windows. It keeps only the window's handle: every call
// looks the window's tree up again, and a window gone answers that it is.
class ZoneAccessible final : public IAccessible {
 public:
  // The system's own client object is kept only to answer for the parent. If it cannot be created,
  // frame_ stays null and get_accParent returns S_FALSE.
  explicit ZoneAccessible(HWND window) : window_(window) {
    void* frame = nullptr;
    if (SUCCEEDED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible), &frame)))
      frame_ = static_cast<IAccessible*>(frame);
  }
  ZoneAccessible(const ZoneAccessible&) = delete;
  ZoneAccessible& operator=(const ZoneAccessible&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, __uuidof(IAccessible))) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is taken into a local because refs_ no longer exists once the object has deleted
    // itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: readers call IAccessible's methods directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    return frame_ != nullptr ? frame_->get_accParent(parent) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (count == nullptr) return E_POINTER;
    const AccessTree* tree = tree_now();
    if (tree == nullptr) return CO_E_OBJNOTCONNECTED;
    *count = static_cast<long>(tree->nodes.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    const Target t = target(child);
    if (t.error != S_OK) return t.error;
    // The nodes are simple elements, named by their child id.
    return t.node != nullptr ? S_FALSE : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return text_of(child, name, [](const AccessTree& tree, const AccessNode* n) {
      // Child 0 arrives here as a null node and gets the window's title.
      return n != nullptr ? n->name : tree.name;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return text_of(child, value, [](const AccessTree&, const AccessNode* n) {
      return n != nullptr ? n->value : std::string();
    });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* out) override { return nothing(out); }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (role == nullptr) return E_POINTER;
    const Target t = target(child);
    if (t.error != S_OK) return t.error;
    set_child(role, t.node != nullptr ? msaa_role(t.node->role) : ROLE_SYSTEM_CLIENT);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (state == nullptr) return E_POINTER;
    const Target t = target(child);
    if (t.error != S_OK) return t.error;
    // Visibility is asked of the window at each call and is not part of the tree, so a hidden
    // window's nodes all report INVISIBLE even though the tree still lists them.
    const bool shown = IsWindowVisible(window_) != FALSE;
    set_child(state, t.node != nullptr ? msaa_state(*t.node, shown)
                                       : (shown ? STATE_SYSTEM_FOCUSABLE : STATE_SYSTEM_INVISIBLE));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* out) override { return nothing(out); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file != nullptr) *file = nullptr;
    if (topic != nullptr) *topic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* out) override { return nothing(out); }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (focus == nullptr) return E_POINTER;
    VariantInit(focus);
    const AccessTree* tree = tree_now();
    if (tree == nullptr) return CO_E_OBJNOTCONNECTED;
    // A node marked as focused in the tree counts only while its window is in the foreground;
    // otherwise the answer is S_FALSE with an empty variant.
    if (GetForegroundWindow() != window_) return S_FALSE;
    // With no focused node the window itself has the focus. Were several marked, the last would
    // win.
    LONG child = CHILDID_SELF;
    for (std::size_t i = 0; i < tree->nodes.size(); ++i)
      if (tree->nodes[i].focused) child = static_cast<LONG>(i + 1);
    set_child(focus, child);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection == nullptr) return E_POINTER;
    VariantInit(selection);
    const AccessTree* tree = tree_now();
    if (tree == nullptr) return CO_E_OBJNOTCONNECTED;
    // Only the first selected node is reported, as a plain child id rather than a list.
    for (std::size_t i = 0; i < tree->nodes.size(); ++i) {
      if (tree->nodes[i].selected) {
        set_child(selection, static_cast<LONG>(i + 1));
        return S_OK;
      }
    }
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return text_of(child, action, [](const AccessTree&, const AccessNode* n) {
      return n != nullptr ? std::string(access_default_action(*n)) : std::string();
    });
  }
  HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
    const Target t = target(child);
    if (t.error != S_OK) return t.error;
    // Bounds are already screen pixels, as MSAA wants them; only the right and bottom edges have
    // to be turned into a width and a height.
    const Rect r = t.node != nullptr ? t.node->bounds : t.tree->bounds;
    *left = r.left;
    *top = r.top;
    *width = r.width();
    *height = r.height();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (end == nullptr) return E_POINTER;
    VariantInit(end);
    const Target t = target(start);
    if (t.error != S_OK) return t.error;
    const long count = static_cast<long>(t.tree->nodes.size());
    // 0 stands for nowhere to go and is caught by the range check below. With 3 nodes, NEXT from
    // child 3 gives 4 and PREVIOUS from child 1 gives 0, and both end as S_FALSE. In an empty tree
    // FIRSTCHILD gives 1, which is above the count of 0.
    long to = 0;
    switch (direction) {
      case NAVDIR_FIRSTCHILD: to = t.node == nullptr ? 1 : 0; break;
      case NAVDIR_LASTCHILD: to = t.node == nullptr ? count : 0; break;
      case NAVDIR_NEXT:
      case NAVDIR_DOWN:
      // The nodes form one flat list, so down and right both mean the next node, whatever the
      // layout on the screen.
      case NAVDIR_RIGHT: to = t.node != nullptr ? t.child + 1 : 0; break;
      case NAVDIR_PREVIOUS:
      case NAVDIR_UP:
      case NAVDIR_LEFT: to = t.node != nullptr ? t.child - 1 : 0; break;
      default: return E_INVALIDARG;
    }
    if (to < 1 || to > count) return S_FALSE;
    set_child(end, to);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
    if (hit == nullptr) return E_POINTER;
    VariantInit(hit);
    const AccessTree* tree = tree_now();
    if (tree == nullptr) return CO_E_OBJNOTCONNECTED;
    const auto px = static_cast<std::int32_t>(x);
    const auto py = static_cast<std::int32_t>(y);
    // Texts are passed over, so a point on a plain label answers with a control whose box also
    // covers it, or else with the window. Where boxes overlap, the earlier node wins.
    for (std::size_t i = 0; i < tree->nodes.size(); ++i) {
      if (pt_in_rect(tree->nodes[i].bounds, px, py) && tree->nodes[i].role != AccessRole::Text) {
        set_child(hit, static_cast<LONG>(i + 1));
        return S_OK;
      }
    }
    if (!pt_in_rect(tree->bounds, px, py)) return S_FALSE;
    set_child(hit, CHILDID_SELF);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    const Target t = target(child);
    if (t.error != S_OK) return t.error;
    // What is posted is the node's id, not its child number, so a tree rebuilt before the message
    // arrives cannot shift the action to a neighbour. S_OK therefore means the action was queued,
    // not that it was done.
    if (t.node == nullptr || !access_node_acts(*t.node)) return DISP_E_MEMBERNOTFOUND;
    // After the reader's call has returned: an action may open a menu or end the program.
    return PostMessageW(window_, WM_APP_ACCESS_ACTION, static_cast<WPARAM>(t.node->id), 0) ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~ZoneAccessible() {
    if (frame_ != nullptr) frame_->Release();
  }

  // Null once the window is destroyed or has no record on this thread; callers turn that into
  // CO_E_OBJNOTCONNECTED. A reader may hold the object longer than the window lives, so this is
  // asked anew on each call.
  const AccessTree* tree_now() const {
    Served* s = IsWindow(window_) ? served_for(window_) : nullptr;
    return s != nullptr ? &current_tree(*s) : nullptr;
  }

  // A child id resolved against the current tree. The pointers lead into the window's cache, so a
  // Target must not be kept beyond the call that made it. error has to stay the first member,
  // because the failure returns below fill it by position.
  struct Target {
    HRESULT error = S_OK;
    const AccessTree* tree = nullptr;
    const AccessNode* node = nullptr;  // null for the window itself
    long child = 0;
  };
  Target target(const VARIANT& child) const {
    Target t;
    t.tree = tree_now();
    if (t.tree == nullptr) return {CO_E_OBJNOTCONNECTED};
    if (child.vt != VT_I4) return {E_INVALIDARG};
    t.child = child.lVal;
    if (t.child == CHILDID_SELF) return t;
    // Child ids start at 1: with 5 nodes, child 5 is nodes[4] and child 6 is refused. A negative
    // id is stopped by the first test, before the cast to unsigned.
    if (t.child < 1 || static_cast<std::size_t>(t.child) > t.tree->nodes.size()) return {E_INVALIDARG};
    t.node = &t.tree->nodes[static_cast<std::size_t>(t.child - 1)];
    return t;
  }

  // Shared path of the string properties: text picks the string from the tree and the node, which
  // is null for the window. An empty string becomes S_FALSE with a null BSTR, the way MSAA says
  // that a property has no value.
  template <class Text>
  HRESULT text_of(const VARIANT& child, BSTR* out, Text text) const {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    const Target t = target(child);
    if (t.error != S_OK) return t.error;
    const std::string value = text(*t.tree, t.node);
    if (value.empty()) return S_FALSE;
    *out = make_bstr(value);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  static HRESULT nothing(BSTR* out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return S_FALSE;
  }

  // Starts at 1 for the reference held by whoever creates the object, who must Release it.
  std::atomic<ULONG> refs_{1};
  HWND window_;
  IAccessible* frame_ = nullptr;
};

void tell(HWND window, DWORD event, std::size_t child) {
  NotifyWinEvent(event, window, OBJID_CLIENT, static_cast<LONG>(child));
}

// Raises events for what differs between the tree last told and the current one, then remembers
// the current one as told.
void announce(Served& s) {
  const bool shown = IsWindowVisible(s.window) != FALSE;
  if (!shown) {
    // Forgetting the told tree means a window shown again starts afresh instead of being compared
    // with what it held before it was hidden.
    s.told_known = false;
    return;
  }
  // A copy, so the comparison and the indexes stay sound even if the cache is rebuilt while events
  // go out.
  const AccessTree now = current_tree(s);
  if (!s.told_known) {
    // Newly shown: the system tells of the window; its focused control is told here.
    if (GetForegroundWindow() == s.window) {
      for (std::size_t i = 0; i < now.nodes.size(); ++i)
        if (now.nodes[i].focused) tell(s.window, EVENT_OBJECT_FOCUS, i + 1);
    }
  } else {
    for (const AccessChange& c : access_changes(s.told, now)) {
      switch (c.kind) {
        case AccessChange::Kind::Name: tell(s.window, EVENT_OBJECT_NAMECHANGE, c.child); break;
        case AccessChange::Kind::State: tell(s.window, EVENT_OBJECT_STATECHANGE, c.child); break;
        case AccessChange::Kind::Value: tell(s.window, EVENT_OBJECT_VALUECHANGE, c.child); break;
        case AccessChange::Kind::Focus: tell(s.window, EVENT_OBJECT_FOCUS, c.child); break;
        case AccessChange::Kind::Reorder: tell(s.window, EVENT_OBJECT_REORDER, CHILDID_SELF); break;
      }
    }
  }
  s.told = now;
  s.told_known = true;
}

// Messages that change nothing a reader is told of, and come often.
bool changes_nothing(UINT msg) {
  // A message missing from this list costs only a needless comparison of trees. One listed wrongly
  // would keep its change from the reader until some other message is handled.
  switch (msg) {
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
    case WM_GETOBJECT:
    case WM_TIMER:
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_MOVE:
    case WM_MOVING:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_NCDESTROY:
      return true;
    default:
      return false;
  }
}

}  // namespace

AccessPlace access_place(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  // The corner comes from the whole window's rectangle, so zones land correctly only where the
  // client area starts at the window's corner.
  return AccessPlace{r.left, r.top, window_scale(window)};
}

// In a single-threaded apartment COM delivers a reader's calls through the thread's message loop,
// which is what lets the records go without a lock. It has to run on the thread that owns the
// windows.
void join_access_apartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

// Must be called on the window's own thread, since the list is thread-local. Attaching again
// replaces the source and drops the cache but keeps the told tree, so the next announcement
// reports the difference between the two sources.
void attach_accessible(HWND window, AccessSource source) {
  if (window == nullptr) return;
  if (Served* s = served_for(window)) {
    s->source = std::move(source);
    s->cached_at = 0;
    return;
  }
  Served s;
  s.window = window;
  s.source = std::move(source);
  // This can move the other records, so a Served pointer taken earlier must not be used
  // afterwards.
  served.push_back(std::move(s));
}

// True means the message is answered and out holds the result; false leaves it to the window's own
// procedure.
bool accessible_message(HWND window, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& out) {
  // Counted before the lookup, so a tree cached before this message is not used to answer during
  // it.
  ++message_count;
  Served* s = served_for(window);
  if (s == nullptr) return false;
  switch (msg) {
    case WM_GETOBJECT: {
      // Object ids are 32-bit and OBJID_CLIENT is negative, so both sides are cut to LONG;
      // otherwise a 64-bit lparam that was not sign-extended would not match.
      if (static_cast<LONG>(lparam) != static_cast<LONG>(OBJID_CLIENT)) return false;
      auto* object = new ZoneAccessible(window);
      out = LresultFromObject(__uuidof(IAccessible), wparam, object);
      // Drops the creator's reference; what keeps the object alive for the reader is the one
      // LresultFromObject took.
      object->Release();
      return true;
    }
    case WM_APP_ACCESS_ACTION: {
      // Copied first: the action may end the window, and with it this record.
      const std::function<void(int)> act = s->source.act;
      if (act) act(static_cast<int>(wparam));
      out = 0;
      return true;
    }
    case WM_NCDESTROY:
      // s dangles from here on. False is returned so that the window's procedure still sees the
      // message.
      served.erase(served.begin() + (s - served.data()));
      return false;
    default:
      return false;
  }
}

// Meant to live for the whole handling of one message. When a click opens a menu whose loop
// handles more messages, the depth goes from 1 to 2 and back without a word, and the changes are
// told once, as the outer message ends.
AccessMessageScope::AccessMessageScope(UINT msg) : msg_(msg) { ++message_depth; }

AccessMessageScope::~AccessMessageScope() {
  // The depth is lowered before the message is looked at, so the count stays balanced for the
  // quiet messages too.
  if (--message_depth != 0 || changes_nothing(msg_)) return;
  // Counted again because a tree built while the message was being handled may predate its last
  // changes.
  ++message_count;
  // Held while telling: a message sent meanwhile announces nothing of its own.
  ++message_depth;
  // An exception leaving a destructor would end the program. When one window's tree throws, the
  // windows after it in the list also wait for the next round.
  try {
    for (Served& s : served) announce(s);
  } catch (...) {
    // A tree that could not be built is told next time.
  }
  --message_depth;
}

}  // namespace quillmark
