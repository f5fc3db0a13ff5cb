#include "desktop/settings/coalescing_worker.hpp"

#include <system_error>
#include <utility>

namespace quillmark {

CoalescingWorker::CoalescingWorker(std::function<void()> job) : job_(std::move(job)) {}

CoalescingWorker::~CoalescingWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void CoalescingWorker::request() {
  bool run_here = false;
  {
    std::lock_guard lock(mutex_);
    pending_ = true;
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { loop(); });
      } catch (const std::system_error&) {
        pending_ = false;
        run_here = true;
      }
    }
  }
  // No thread to be had: the caller waits this once rather than the run being lost.
  if (run_here) job_();
  changed_.notify_all();
}

void CoalescingWorker::wait_idle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !pending_ && !running_; });
}

void CoalescingWorker::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ || stopping_; });
    if (!pending_) return;  // stopping with nothing left to do
    pending_ = false;
    running_ = true;
    lock.unlock();
    job_();
    lock.lock();
    running_ = false;
    changed_.notify_all();
  }
}

}  // namespace quillmark
