#pragma once
// `quillmark.exe --exit`: asks the running program to end, without the confirmation
// window, and waits until it has. The installer and uninstaller use it so that no
// file of the program stays locked.
#include <chrono>
#include <span>
#include <string>

namespace quillmark {

// Any argument equal to "--exit".
bool wants_exit(std::span<const std::string> args);

// Asks every running interactive instance (found by its bar window) to end and waits
// for each process to go, up to `timeout` in all. True when none is left running.
// Where there are no windows (or none runs) there is nothing to end: true.
bool end_running_instances(std::chrono::milliseconds timeout);

}  // namespace quillmark
