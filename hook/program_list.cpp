/*
 * Matches executable paths against a mutex-guarded list of names, while a separate atomic revision
 * lets callers reuse an earlier answer without taking the lock.
 */
#include "hook/program_list.hpp"

#include <atomic>
#include <mutex>

#include "core/text.hpp"

namespace quillmark {

std::string_view executable_file_name(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool names_program(std::string_view entry, std::string_view exe_path) {
  const std::string_view want = executable_file_name(entry);
  const std::string_view name = executable_file_name(exe_path);
  // An entry that ends in a slash leaves no file name and matches nothing.
  if (want.empty() || name.empty()) return false;
  if (ascii_iequals(want, name)) return true;
  constexpr std::string_view EXE = ".exe";
  // Only an entry without a dot gets this second try: "notepad" (7) fits "Notepad.exe" (7 + 4 =
  // 11), but "my.tool" does not name "my.tool.exe".
  return want.find('.') == std::string_view::npos && name.size() == want.size() + EXE.size() &&
         ascii_iequals(name.substr(0, want.size()), want) && ascii_iequals(name.substr(want.size()), EXE);
}

bool program_is_listed(const std::vector<std::string>& list, std::string_view exe_path) {
  for (const std::string& entry : list)
    if (names_program(entry, exe_path)) return true;
  return false;
}

namespace {
struct OffPrograms {
  std::mutex mutex;
  std::vector<std::string> list;
  std::atomic<unsigned> revision{0};
};
OffPrograms& off_programs() {
  static auto* p = new OffPrograms;  // never destroyed: the hook thread may ask at exit
  return *p;
}
}  // namespace

void set_off_programs(std::vector<std::string> list) {
  OffPrograms& p = off_programs();
  std::lock_guard lock(p.mutex);
  p.list = std::move(list);
  // Raised after the list is replaced, still under the lock: a caller that reads the new number
  // and then asks program_is_off gets this list or a later one.
  p.revision.fetch_add(1, std::memory_order_acq_rel);
}

unsigned off_programs_revision() noexcept { return off_programs().revision.load(std::memory_order_acquire); }

bool program_is_off(std::string_view exe_path) {
  OffPrograms& p = off_programs();
  std::lock_guard lock(p.mutex);
  return program_is_listed(p.list, exe_path);
}

}  // namespace quillmark
