// Hosts the hook controller for the keyboard-hook end-to-end test, until the
// test can drive the application itself. Argument: a folder it shares with the
// test. Every 20 ms it writes <dir>\driver.state (when it changed) as
//   hook=<0|1> enabled=<0|1> layout=<name> encoding=<name> word=<raw Roman word>
// and carries out <dir>\driver.cmd, deleting it afterwards:
//   config <enabled 0|1> <layout> <encoding> <odia_numerals 0|1>
//   drop-hook   removes the keyboard hook behind the watchdog's back
//   quit
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/encoding.hpp"
#include "hook/hook_controller.hpp"
#include "hook/win32_hook.hpp"

namespace {

std::string dir;

std::string path(const char* name) { return dir + "\\" + name; }

std::string read_file(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_atomically(const std::string& p, const std::string& content) {
  const std::string tmp = p + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << content;
  }
  MoveFileExA(tmp.c_str(), p.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Returns false for "quit".
bool run_command(const quillmark::HookController& controller, const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  if (verb == "quit") return false;
  if (verb == "drop-hook") {
    if (!quillmark::drop_keyboard_hook_for_test()) std::fprintf(stderr, "drop-hook: no hook thread\n");
  } else if (verb == "config") {
    int enabled = 0, numerals = 1;
    std::string layout, encoding;
    in >> enabled >> layout >> encoding >> numerals;
    const auto l = quillmark::parse_input_layout(layout);
    const auto e = quillmark::parse_font_encoding(encoding);
    if (!in || !l || !e) {
      std::fprintf(stderr, "bad config command: %s\n", line.c_str());
    } else {
      controller.update_config({enabled != 0, *l, *e, numerals != 0});
    }
  } else {
    std::fprintf(stderr, "unknown command: %s\n", line.c_str());
  }
  return true;
}

std::string state_line(const quillmark::HookController& controller) {
  const auto config = controller.get_config();
  const auto live = controller.get_live_candidates();
  std::string s = quillmark::keyboard_hook_ready() ? "hook=1 enabled=" : "hook=0 enabled=";
  s += config.enabled ? "1" : "0";
  s += " layout=" + std::string(quillmark::input_layout_json_name(config.layout));
  s += " encoding=" + std::string(quillmark::font_encoding_json_name(config.encoding));
  s += " word=" + live.raw_word + "\n";
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qm_hook_driver <folder>\n");
    return 2;
  }
  dir = argv[1];
  quillmark::HookController controller;
  if (auto started = controller.start(); !started) {
    std::fprintf(stderr, "%s\n", started.error().c_str());
    return 1;
  }
  std::string last_state;
  const std::string cmd_path = path("driver.cmd");
  for (;;) {
    if (GetFileAttributesA(cmd_path.c_str()) != INVALID_FILE_ATTRIBUTES) {
      std::string cmd = read_file(cmd_path);
      while (!cmd.empty() && (cmd.back() == '\n' || cmd.back() == '\r')) cmd.pop_back();
      const bool go_on = run_command(controller, cmd);
      DeleteFileA(cmd_path.c_str());
      if (!go_on) return 0;
    }
    const std::string state = state_line(controller);
    if (state != last_state) {
      write_atomically(path("driver.state"), state);
      last_state = state;
    }
    Sleep(20);
  }
}
