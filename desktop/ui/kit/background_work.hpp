#pragma once
// Long work the windows start (a document conversion, a font rescan) runs on a worker of
// its own, so that the bar thread, which runs every window, the tray and the menus, keeps
// answering. The worker never touches a window: its result comes back as a task posted to
// the bar thread, which alone changes window state and paints. One job of a kind at a
// time. Workers are detached: ending the program (--exit, the end of the session) never
// waits for one, and a result posted to a bar that has gone is dropped.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace quillmark {

// Hands a task to the thread that owns the windows; false when it cannot (no bar).
using PostToWindows = std::function<bool(std::function<void()>)>;

// Whether a job of one kind runs. Held from the start until its result was handed over.
class WorkSlot {
 public:
  bool busy() const { return busy_.load(std::memory_order_acquire); }
  bool claim() { return !busy_.exchange(true, std::memory_order_acq_rel); }
  void release() { busy_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> busy_{false};
};

enum class WorkStart : std::uint8_t { Started, Busy, NoThread };

// Runs work() on a detached worker and posts done(result) to the windows' thread when it
// ends. The slot (which must outlive the worker: a static) stays claimed until done has
// run, or until the post failed. Busy when a job of the slot runs: nothing starts.
template <class Result>
WorkStart start_work(WorkSlot& slot, std::function<Result()> work, std::function<void(Result)> done,
                     PostToWindows post) {
  if (!slot.claim()) return WorkStart::Busy;
  try {
    std::thread([&slot, work = std::move(work), done = std::move(done), post = std::move(post)]() mutable {
      std::shared_ptr<Result> result;
      try {
        result = std::make_shared<Result>(work());
      } catch (...) {
        // Out of memory, say: no result to hand over, and the next start may try again.
        slot.release();
        return;
      }
      const bool posted = post && post([&slot, done = std::move(done), result] {
        slot.release();
        if (done) done(std::move(*result));
      });
      if (!posted) slot.release();
    }).detach();
  } catch (const std::system_error&) {
    slot.release();
    return WorkStart::NoThread;
  }
  return WorkStart::Started;
}

}  // namespace quillmark
