#pragma once
// A job run on a thread of its own whenever it is asked for, so the asker never waits
// for it. Requests made while a run is under way fold into one more run: the job reads
// the newest state itself, so skipped runs lose nothing.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace quillmark {

class CoalescingWorker {
 public:
  explicit CoalescingWorker(std::function<void()> job);
  // Finishes what was asked for, then stops the thread.
  ~CoalescingWorker();
  CoalescingWorker(const CoalescingWorker&) = delete;
  CoalescingWorker& operator=(const CoalescingWorker&) = delete;

  // Asks for a run after every request made so far. The thread starts on the first
  // request; where no thread can be had, the job runs in the caller.
  void request();
  // Returns once nothing is asked for or running.
  void wait_idle();

 private:
  void loop();

  std::function<void()> job_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool pending_ = false;
  bool running_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace quillmark
