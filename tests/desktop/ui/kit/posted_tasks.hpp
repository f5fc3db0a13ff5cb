#pragma once
// A stand-in for the bar thread in tests: tasks that workers post queue here and run on
// the test's thread when it says, as the bar runs WM_APP_RUN_TASK.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "desktop/ui/kit/background_work.hpp"

namespace quillmark::testing_support {

struct PostedTasks {
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<std::function<void()>> tasks;
  bool accepts = true;  // false: as with no bar, every post fails

  PostToWindows poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex);
      if (!accepts) return false;
      tasks.push_back(std::move(task));
      arrived.notify_all();
      return true;
    };
  }
  // Waits (bounded) until a task is queued; false when none came.
  bool wait_for_one(std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, limit, [this] { return !tasks.empty(); });
  }
  // Waits for the next task and runs it here; false when none came.
  bool run_next() {
    if (!wait_for_one()) return false;
    std::function<void()> task;
    {
      std::lock_guard lock(mutex);
      task = std::move(tasks.front());
      tasks.pop_front();
    }
    task();
    return true;
  }
};

}  // namespace quillmark::testing_support
