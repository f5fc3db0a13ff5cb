#pragma once
// Running a built program from a benchmark: its wall time, and its peak memory through
// GNU time.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace quillmark::bench {

namespace fs = std::filesystem;

// Runs the program once with standard output to out; its wall time in seconds.
inline bool run(const std::vector<std::string>& args, const fs::path& out, double& seconds) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The peak resident size of one run, in bytes, or 0. Taken through GNU time: a child
// spawned from this process would count this process's own peak, which the kernel
// carries over into the child's when it starts the program.
inline long peak_resident_bytes(std::vector<std::string> args, const fs::path& out, const fs::path& report) {
  args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", report.string()});
  double seconds = 0;
  if (!run(args, out, seconds)) return 0;
  std::ifstream in(report);
  long kilobytes = 0;
  in >> kilobytes;
  return kilobytes * 1024L;
}

}  // namespace quillmark::bench
