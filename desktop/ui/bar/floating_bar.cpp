/*
 * Reads the command line for the settings request and turns a failure on the bar thread into a
 * crash record, with run_guarded tying the steps together.
 */
#include "desktop/ui/bar/floating_bar.hpp"

#include <fstream>

namespace quillmark {

bool wants_open_settings(std::span<const std::string> args) {
  for (const std::string& arg : args)
    if (arg == "--open-settings") return true;
  return false;
}

std::string panic_log_text(const std::exception_ptr& failure) {
  std::string message = "Unknown panic in floating bar";
  try {
    // A null failure, or one of a type not caught by name below, keeps the default message.
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (const std::string& s) {
    message = s;
  } catch (const char* s) {
    if (s) message = s;
  } catch (...) {
  }
  return "PANIC: " + message + "\n";
}

void write_panic_log(const std::filesystem::path& dir, std::string_view text) {
  std::ofstream out(dir / BAR_PANIC_FILE, std::ios::binary | std::ios::trunc);
  if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void run_guarded(const std::function<void()>& body, const std::filesystem::path& dir) {
  try {
    body();
  } catch (...) {
    // Anything else the thread could do here might fail the same way.
    try {
      // Both building the text and writing it can throw, so both sit inside the inner try.
      write_panic_log(dir, panic_log_text(std::current_exception()));
    } catch (...) {
    }
  }
}

}  // namespace quillmark
