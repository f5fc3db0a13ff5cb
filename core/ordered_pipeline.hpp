#pragma once
// Items made on several threads and taken in order on the calling thread, while
// later items are still being made; only a few items are held at a time.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quillmark {
namespace detail {

// The slots, the workers and the taker of one run. Items up to `fed` have their input
// in their slot (all of them at once when the count is known); workers make them in
// turn and the calling thread takes them in order.
template <class State, class Item, class Make, class Take>
class OrderedRun {
 public:
  OrderedRun(std::size_t window, std::size_t fed, bool closed, Make& make, Take& take)
      : window_(window), slots_(new Slot[window]), fed_(fed), closed_(closed), make_(make), take_(take) {}
  OrderedRun(const OrderedRun&) = delete;
  OrderedRun& operator=(const OrderedRun&) = delete;
  ~OrderedRun() { finish(); }

  // Starts the workers; fewer than asked for when the system has no more to give.
  std::size_t start(unsigned threads) {
    try {
      for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // Those started carry the work.
    }
    return workers_.size();
  }

  // The next item's input, set by fill(item) once its slot is free: the calling thread
  // takes the items before it as far as it must to free one.
  template <class Fill>
  void feed(Fill&& fill) {
    const std::size_t k = fed_;
    while (k >= taken_ + window_) take_next();
    fill(slots_[k % window_].item);
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      fed_ = k + 1;
      wake = workers_sleeping_ != 0;
    }
    if (wake) worker_wake_.notify_all();
  }

  // No more items: the rest are taken as they are made, and the workers end.
  void finish() {
    if (workers_.empty()) return;
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    worker_wake_.notify_all();
    while (taken_ < fed_) take_next();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
  }

 private:
  // Items are small, so that each stays in its core's cache, and there are many of
  // them: the flags are read without the lock, which is taken only to sleep and to
  // wake a sleeper. (Not std::atomic::wait: this compiler's library can lose its
  // wake-ups on systems without futexes, Windows among them.)
  struct Slot {
    Item item{};
    std::atomic<bool> done{false};
  };

  void work() {
    State state{};
    for (;;) {
      const std::size_t k = next_.fetch_add(1, std::memory_order_relaxed);
      {
        std::unique_lock lock(mutex_);
        // The item is there to make once it is fed and its slot is free, that is once
        // the item a window before it has been taken.
        const auto ready = [&] { return k < fed_ && k < taken_ + window_; };
        if (!ready()) {
          ++workers_sleeping_;
          worker_wake_.wait(lock, [&] { return ready() || (closed_ && k >= fed_); });
          --workers_sleeping_;
        }
        if (k >= fed_) return;
      }
      Slot& slot = slots_[k % window_];
      make_(state, k, slot.item);
      bool wake = false;
      {
        std::lock_guard lock(mutex_);
        slot.done.store(true, std::memory_order_release);
        wake = taker_sleeping_;
      }
      if (wake) item_done_.notify_one();
    }
  }

  void take_next() {
    const std::size_t k = taken_;
    Slot& slot = slots_[k % window_];
    if (!slot.done.load(std::memory_order_acquire)) {
      std::unique_lock lock(mutex_);
      taker_sleeping_ = true;
      item_done_.wait(lock, [&] { return slot.done.load(std::memory_order_acquire); });
      taker_sleeping_ = false;
    }
    take_(k, slot.item);
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      slot.done.store(false, std::memory_order_relaxed);
      taken_ = k + 1;
      wake = workers_sleeping_ != 0;
    }
    if (wake) worker_wake_.notify_all();
  }

  const std::size_t window_;
  std::unique_ptr<Slot[]> slots_;
  std::atomic<std::size_t> next_{0};  // the next item a worker makes
  std::mutex mutex_;
  // Written under the mutex by the calling thread alone, which reads them without it.
  std::size_t fed_;        // items whose input is in their slot
  std::size_t taken_ = 0;  // items handed to take
  bool closed_;            // no more items will be fed
  std::condition_variable item_done_;    // the taker sleeps on this
  std::condition_variable worker_wake_;  // workers with no item or no free slot sleep on this
  bool taker_sleeping_ = false;
  std::size_t workers_sleeping_ = 0;
  std::vector<std::thread> workers_;
  Make& make_;
  Take& take_;
};

}  // namespace detail

// Makes items 0 .. count-1 with make(state, k, item) on up to `threads` workers,
// each with a State of its own, and hands them to take(k, item) in order, each
// once. An item is made into a slot that held an earlier item, so buffers it owns
// are used again. At most `window` made items wait for take (by default four for
// each worker: enough that a worker the system holds up for a moment does not stall
// the others at once). Returns false, having made nothing, when fewer than two
// workers would run: the caller then works in order itself.
template <class State, class Item, class Make, class Take>
bool run_ordered_pipeline(std::size_t count, unsigned threads, Make&& make, Take&& take, std::size_t window = 0) {
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
  if (threads < 2) return false;
  if (window == 0) window = 4 * std::size_t{threads};
  detail::OrderedRun<State, Item, Make, Take> run(std::min(count, window), count, true, make, take);
  if (run.start(threads) == 0) return false;
  run.finish();
  return true;
}

// The same for items whose count is not known ahead: feed(push) runs on the calling
// thread and calls push(fill) for each item in turn, fill(item) setting its input;
// make(state, k, item) runs on the workers and take(k, item) on the calling thread, in
// order, inside push as slots are needed and after feed returns. With fewer than two
// workers each item is made and taken at once on the calling thread.
template <class State, class Item, class Feed, class Make, class Take>
void run_ordered_stream(unsigned threads, std::size_t window, Feed&& feed, Make&& make, Take&& take) {
  if (threads >= 2) {
    detail::OrderedRun<State, Item, Make, Take> run(std::max<std::size_t>(window, 1), 0, false, make, take);
    if (run.start(threads) != 0) {
      feed([&](auto&& fill) { run.feed(fill); });
      run.finish();
      return;
    }
  }
  State state{};
  Item item{};
  std::size_t k = 0;
  feed([&](auto&& fill) {
    fill(item);
    make(state, k, item);
    take(k, item);
    ++k;
  });
}

}  // namespace quillmark
