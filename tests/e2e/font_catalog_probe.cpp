// A small program for the end-to-end font test.
//   font_catalog_probe                 prints the font catalog as JSON
//   font_catalog_probe --echo-args ... prints its own arguments as a JSON array
//   font_catalog_probe --flood N       writes N bytes to standard output and to standard error
//   font_catalog_probe --spawn-echo NAME   runs itself hidden with the PowerShell arguments
//                                      for NAME and checks they arrive unchanged
//   font_catalog_probe --spawn-flood N runs itself with --flood N and checks all output arrived
//   font_catalog_probe --apply NAME    prints the message of applying NAME
//   font_catalog_probe --print-script NAME  prints the apply script for NAME
// Copied under the name powershell.exe it stands in for PowerShell: it prints a marker
// and its arguments, so the test sees which program was started and with what; with
// QM_FAKE_POWERSHELL_HANG set it hangs instead.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include <nlohmann/json.hpp>

#include "core/text.hpp"
#include "desktop/fonts/font_apply.hpp"
#include "desktop/fonts/font_catalog.hpp"

using namespace quillmark;

namespace {

std::vector<std::string> arguments(int argc, char** argv) {
  std::vector<std::string> out;
#ifdef _WIN32
  (void)argc;
  (void)argv;
  int n = 0;
  LPWSTR* w = CommandLineToArgvW(GetCommandLineW(), &n);
  for (int i = 0; i < n; ++i) {
    std::wstring a(w[i]);
    out.push_back(from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(a.data()), a.size())));
  }
  LocalFree(w);
#else
  for (int i = 0; i < argc; ++i) out.emplace_back(argv[i]);
#endif
  return out;
}

std::string self_path() {
#ifdef _WIN32
  wchar_t buf[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(buf), n));
#else
  return "/proc/self/exe";
#endif
}

void print(const std::string& s) {
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = arguments(argc, argv);
  std::string self = self_path();
  for (char& c : self) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (self.ends_with("powershell.exe")) {
#ifdef _WIN32
    // Like PowerShell stuck in a COM call to a program showing a modal dialog.
    if (GetEnvironmentVariableW(L"QM_FAKE_POWERSHELL_HANG", nullptr, 0) != 0) {
      print("  FAKE POWERSHELL HANGING");
      std::fflush(stdout);
      Sleep(600000);
    }
#endif
    nlohmann::json a = std::vector<std::string>(args.begin() + 1, args.end());
    print("  FAKE POWERSHELL " + a.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + "\r\n");
    return 0;
  }
  const std::string mode = args.size() > 1 ? args[1] : "";
  if (mode.empty()) {
    print(font_catalog_json_text(get_font_catalog(false)));
    return 0;
  }
  if (mode == "--echo-args") {
    nlohmann::json a = std::vector<std::string>(args.begin() + 2, args.end());
    print(a.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
    return 0;
  }
  if (mode == "--flood" && args.size() > 2) {
    const std::size_t n = std::stoul(args[2]);
    std::string chunk(4096, 'o'), err(4096, 'e');
    for (std::size_t done = 0; done < n; done += chunk.size()) {
      const std::size_t k = std::min(chunk.size(), n - done);
      std::fwrite(err.data(), 1, k, stderr);
      std::fwrite(chunk.data(), 1, k, stdout);
    }
    return 0;
  }
  if (mode == "--spawn-echo" && args.size() > 2) {
    std::vector<std::string> child{self_path(), "--echo-args"};
    const auto ps = powershell_arguments(build_apply_script(args[2]));
    child.insert(child.end(), ps.begin(), ps.end());
    auto run = font_platform::run_hidden_capture(self_path(), child, APPLY_SCRIPT_TIMEOUT);
    if (run.status != ScriptRun::Status::Finished) {
      print("START FAILED");
      return 2;
    }
    auto got = nlohmann::json::parse(run.output, nullptr, false);
    const bool same = !got.is_discarded() && got == nlohmann::json(ps);
    print(same ? "ARGS INTACT" : "ARGS CHANGED: " + run.output);
    return same ? 0 : 1;
  }
  if (mode == "--spawn-flood" && args.size() > 2) {
    const std::size_t n = std::stoul(args[2]);
    auto run = font_platform::run_hidden_capture(self_path(), std::vector<std::string>{self_path(), "--flood", args[2]},
                                                 APPLY_SCRIPT_TIMEOUT);
    if (run.status != ScriptRun::Status::Finished) {
      print("START FAILED");
      return 2;
    }
    print("GOT " + std::to_string(run.output.size()) + " OF " + std::to_string(n));
    return run.output.size() == n ? 0 : 1;
  }
  if (mode == "--apply" && args.size() > 2) {
    print(apply_font_to_external_apps(args[2], 0, 0));
    return 0;
  }
  if (mode == "--print-script" && args.size() > 2) {
    const std::string script = build_apply_script(args[2]);
    std::fwrite(script.data(), 1, script.size(), stdout);
    return 0;
  }
  std::fprintf(stderr, "unknown arguments\n");
  return 64;
}
