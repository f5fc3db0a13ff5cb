#pragma once
// The programs where Odia stays off, named by their executable file names.
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// The file name part of a path (after the last \ or /).
std::string_view executable_file_name(std::string_view path);

// Whether a list entry names the program at exe_path: their file names compared without
// regard to ASCII case; an entry without an extension also names NAME.exe. An entry may
// be given as a whole path: only its file name counts, as a program moved or updated is
// still the same program to the user.
bool names_program(std::string_view entry, std::string_view exe_path);
bool program_is_listed(const std::vector<std::string>& list, std::string_view exe_path);

// The process-wide list the hook consults, set from the preferences; empty at first.
// Each change moves the revision on, so a cached answer can tell it is stale.
void set_off_programs(std::vector<std::string> list);
unsigned off_programs_revision() noexcept;
bool program_is_off(std::string_view exe_path);

}  // namespace quillmark
