#include "desktop/ui/settings_window/words_editor_win32.hpp"

#include <algorithm>
#include <vector>

#include <commdlg.h>

#include "core/text.hpp"
#include "desktop/document/file_io.hpp"
#include "desktop/ui/kit/window_base_win32.hpp"
#include "desktop/ui/settings_window/words_editor.hpp"

namespace quillmark {

namespace {

enum Control : int {
  SEARCH = 101,
  LIST,
  ROMAN,
  ODIA,
  ADD,
  REMOVE,
  IMPORT,
  EXPORT,
  STATUS,
  COUNT,
};

constexpr wchar_t TEXT_FILTER[] = L"Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0";

struct EditorState {
  HookController hook;
  HWND owner = nullptr;
  HFONT font = nullptr;
  std::vector<PersonalWord> rows;  // what the list shows, in its order
  bool done = false;
};

// Client layout in 96-DPI units: x, y, width, height.
struct Place {
  Control id;
  const wchar_t* cls;
  const wchar_t* text;
  DWORD style;
  int x, y, w, h;
};
constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
constexpr DWORD FIELD = CHILD | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD PUSH = CHILD | WS_TABSTOP | BS_PUSHBUTTON;
constexpr int CLIENT_W = 420, CLIENT_H = 392;
const Place PLACES[] = {
    {Control{0}, L"STATIC", L"&Search:", CHILD, 12, 15, 60, 20},
    {SEARCH, L"EDIT", L"", FIELD, 76, 12, 332, 24},
    {COUNT, L"STATIC", L"", CHILD, 12, 42, 396, 18},
    {LIST, L"LISTBOX", L"", CHILD | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_USETABSTOPS |
         LBS_WANTKEYBOARDINPUT, 12, 62,
     396, 198},
    {Control{0}, L"STATIC", L"&Roman:", CHILD, 12, 275, 60, 20},
    {ROMAN, L"EDIT", L"", FIELD, 76, 272, 118, 24},
    {Control{0}, L"STATIC", L"&Odia:", CHILD, 202, 275, 44, 20},
    {ODIA, L"EDIT", L"", FIELD, 248, 272, 100, 24},
    {ADD, L"BUTTON", L"&Add", CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, 356, 271, 52, 26},
    {REMOVE, L"BUTTON", L"Re&move", PUSH, 12, 308, 90, 26},
    {IMPORT, L"BUTTON", L"&Import\u2026", PUSH, 108, 308, 90, 26},
    {EXPORT, L"BUTTON", L"&Export\u2026", PUSH, 204, 308, 90, 26},
    {Control{IDCANCEL}, L"BUTTON", L"Close", PUSH, 318, 308, 90, 26},
    {STATUS, L"STATIC", L"", CHILD, 12, 344, 396, 40},
};

std::string text_of(HWND window, int id) {
  HWND c = GetDlgItem(window, id);
  const int n = GetWindowTextLengthW(c);
  std::wstring buf(static_cast<std::size_t>(n) + 1, L'\0');
  GetWindowTextW(c, buf.data(), n + 1);
  buf.resize(static_cast<std::size_t>(n));
  return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(buf.data()), buf.size()));
}

void set_text(HWND window, int id, std::string_view text) {
  SetWindowTextW(GetDlgItem(window, id), to_wide(text).c_str());
}

// The list again from the dictionary, the selection kept on the same entry where it stays.
void refresh(EditorState& s, HWND window) {
  HWND list = GetDlgItem(window, LIST);
  const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
  std::optional<PersonalWord> selected;
  if (at != LB_ERR && static_cast<std::size_t>(at) < s.rows.size()) selected = s.rows[static_cast<std::size_t>(at)];
  const std::string search = text_of(window, SEARCH);
  std::size_t total = 0;
  s.rows = s.hook.with_user_words([&](UserWords& w) {
    total = w.personal_words().size();
    return words_editor_rows(w, search);
  });
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const PersonalWord& w : s.rows)
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(to_wide(words_editor_row_text(w)).c_str()));
  if (selected) {
    const auto it = std::find(s.rows.begin(), s.rows.end(), *selected);
    if (it != s.rows.end()) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(it - s.rows.begin()), 0);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  const bool searching = search.find_first_not_of(" \t") != std::string::npos;
  set_text(window, COUNT, words_editor_count_text(s.rows.size(), total, searching));
  EnableWindow(GetDlgItem(window, REMOVE), SendMessageW(list, LB_GETCURSEL, 0, 0) != LB_ERR);
}

// A refusal reads as such without a mark the dialog's font may lack.
void show_outcome(HWND window, const WordsEditorOutcome& o) { set_text(window, STATUS, o.status); }

void add(EditorState& s, HWND window) {
  const std::string roman = text_of(window, ROMAN), odia = text_of(window, ODIA);
  const WordsEditorOutcome o = s.hook.with_user_words([&](UserWords& w) { return editor_add_word(w, roman, odia); });
  show_outcome(window, o);
  if (o.ok) {
    set_text(window, ROMAN, "");
    set_text(window, ODIA, "");
  }
  refresh(s, window);
  SetFocus(GetDlgItem(window, ROMAN));
}

void remove_selected(EditorState& s, HWND window) {
  const LRESULT at = SendMessageW(GetDlgItem(window, LIST), LB_GETCURSEL, 0, 0);
  if (at == LB_ERR || static_cast<std::size_t>(at) >= s.rows.size()) return;
  const PersonalWord word = s.rows[static_cast<std::size_t>(at)];
  show_outcome(window, s.hook.with_user_words([&](UserWords& w) { return editor_remove_word(w, word); }));
  refresh(s, window);
  // The next entry takes the selection, so that Remove can go on down the list.
  HWND list = GetDlgItem(window, LIST);
  const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
  if (n > 0) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(std::min<LRESULT>(at, n - 1)), 0);
  EnableWindow(GetDlgItem(window, REMOVE), n > 0);
}

void import_file(EditorState& s, HWND window) {
  const auto path = choose_file(window, false, TEXT_FILTER, L"txt", {});
  if (!path) return;
  auto bytes = read_whole_file(*path);
  const std::string name = file_name_of(*path);
  if (!bytes) {
    show_outcome(window, {false, name + ": " + bytes.error()});
    return;
  }
  WordsEditorOutcome o = s.hook.with_user_words([&](UserWords& w) { return editor_import(w, *bytes); });
  o.status = name + ": " + o.status;
  show_outcome(window, o);
  refresh(s, window);
}

void export_file(EditorState& s, HWND window) {
  const auto path = choose_file(window, true, TEXT_FILTER, L"txt", "quillmark-dictionary.txt");
  if (!path) return;
  const std::string text = s.hook.with_user_words([](UserWords& w) { return w.dictionary_text(); });
  const auto written = write_file_atomic(*path, text);
  show_outcome(window, written ? WordsEditorOutcome{true, "Saved " + file_name_of(*path)}
                               : WordsEditorOutcome{false, written.error()});
}

void create_controls(EditorState& s, HWND window) {
  const Scale scale = window_scale(window);
  // Nirmala UI writes the Latin and the Odia of the list alike.
  s.font = create_odia_font(scale.font(-13));
  for (const Place& p : PLACES) {
    HWND c = CreateWindowExW(0, p.cls, p.text, p.style, scale.px(p.x), scale.px(p.y), scale.px(p.w), scale.px(p.h),
                             window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(p.id)), GetModuleHandleW(nullptr),
                             nullptr);
    if (c != nullptr && s.font != nullptr) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
  }
  // The Odia column starts half-way (tab stops are in dialog template units, 4 to a character).
  const int stop = 80;
  SendMessageW(GetDlgItem(window, LIST), LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  SendMessageW(GetDlgItem(window, ROMAN), EM_LIMITTEXT, MAX_USER_WORD_BYTES, 0);
  SendMessageW(GetDlgItem(window, ODIA), EM_LIMITTEXT, MAX_USER_WORD_BYTES, 0);
  refresh(s, window);
  SetFocus(GetDlgItem(window, SEARCH));
}

LRESULT handle_editor_message(EditorState& s, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: create_controls(s, window); return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(window, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const int code = HIWORD(wparam);
      // Enter in the fields (IDOK from the dialog manager) adds, as the default button does.
      if (id == ADD || id == IDOK) add(s, window);
      else if (id == REMOVE) remove_selected(s, window);
      else if (id == IMPORT) import_file(s, window);
      else if (id == EXPORT) export_file(s, window);
      else if (id == IDCANCEL) DestroyWindow(window);
      else if (id == SEARCH && code == EN_CHANGE) refresh(s, window);
      else if (id == LIST && code == LBN_SELCHANGE)
        EnableWindow(GetDlgItem(window, REMOVE), SendMessageW(GetDlgItem(window, LIST), LB_GETCURSEL, 0, 0) != LB_ERR);
      return 0;
    }
    case WM_VKEYTOITEM:
      // Delete in the list removes the entry selected.
      if (LOWORD(wparam) == VK_DELETE) {
        remove_selected(s, window);
        return -2;
      }
      return -1;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_DESTROY:
      s.done = true;
      return 0;
    default: return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

LRESULT CALLBACK words_editor_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return context_wnd_proc<EditorState, &handle_editor_message>(window, message, wparam, lparam);
}

namespace {
// The file dialogs' library is loaded when a dialog is first asked for, not with the
// program: it brings the print spooler along, and under Wine the printing system's
// libraries, some 4 MB of the idle working set. From the system folder only.
using FileDialog = BOOL(WINAPI*)(OPENFILENAMEW*);
FileDialog file_dialog(bool save) {
  static const HMODULE library = LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!library) return nullptr;
  return reinterpret_cast<FileDialog>(
      reinterpret_cast<void*>(GetProcAddress(library, save ? "GetSaveFileNameW" : "GetOpenFileNameW")));
}
}  // namespace

std::optional<std::string> choose_file(HWND owner, bool save, const wchar_t* filter, const wchar_t* extension,
                                       const std::string& suggested) {
  const FileDialog dialog = file_dialog(save);
  if (!dialog) return std::nullopt;
  std::wstring file(32768, L'\0');
  const std::u16string name = to_utf16(suggested);
  std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(name.size(), 32000)),
            file.begin());
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrDefExt = extension;
  ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
  if (!dialog(&ofn)) return std::nullopt;
  return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(file.c_str())));
}

void run_words_editor(HWND owner, const HookController& hook) {
  EditorState s;
  s.hook = hook;
  s.owner = owner;
  const Scale scale = window_scale(owner);
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  RECT r{0, 0, scale.px(CLIENT_W), scale.px(CLIENT_H)};
  AdjustWindowRectEx(&r, style, FALSE, WS_EX_DLGMODALFRAME);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Centred over the settings window.
  RECT o{};
  GetWindowRect(owner, &o);
  const int x = (o.left + o.right - w) / 2, y = (o.top + o.bottom - h) / 2;
  const std::wstring title = to_wide(WORDS_EDITOR_TITLE);
  HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, WORDS_EDITOR_CLASS_NAME, title.c_str(),
                                style, x, y, w, h, owner, nullptr, GetModuleHandleW(nullptr), &s);
  if (window == nullptr) return;
  EnableWindow(owner, FALSE);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  // The dialog manager's keys (Tab, Enter, Escape, the mnemonics) on this thread's own loop.
  MSG msg;
  bool quit = false;
  WPARAM quit_code = 0;
  while (!s.done) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      quit = got == 0;
      quit_code = msg.wParam;
      break;
    }
    if (IsDialogMessageW(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  EnableWindow(owner, TRUE);
  if (IsWindow(window)) DestroyWindow(window);
  if (s.font != nullptr) DeleteObject(s.font);
  SetForegroundWindow(owner);
  // The program's own end reached this loop first: the outer loop still hears it.
  if (quit) PostQuitMessage(static_cast<int>(quit_code));
}

}  // namespace quillmark
