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

// Makes items 0 .. count-1 with make(state, k, item) on up to `threads` workers,
// each with a State of its own, and hands them to take(k, item) in order, each
// once. An item is made into a slot that held an earlier item, so buffers it owns
// are used again. Returns false, having made nothing, when fewer than two workers
// would run: the caller then works in order itself.
template <class State, class Item, class Make, class Take>
bool run_ordered_pipeline(std::size_t count, unsigned threads, Make&& make, Take&& take) {
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
  if (threads < 2) return false;

  // Items are small, so that each stays in its core's cache, and there are many of
  // them: the flags are read without the lock, which is taken only to sleep and to
  // wake a sleeper. (Not std::atomic::wait: this compiler's library can lose its
  // wake-ups on systems without futexes, Windows among them.)
  struct Slot {
    Item item{};
    std::atomic<bool> done{false};
  };
  // Made items wait for take: at most this many ahead of the one take waits for.
  // Enough that a worker the system holds up for a moment does not stall the
  // others at once.
  const std::size_t window = std::min<std::size_t>(count, 4 * std::size_t{threads});
  std::unique_ptr<Slot[]> slots(new Slot[window]);
  std::atomic<std::size_t> next{0};  // the next item to make
  std::mutex mutex;
  std::size_t taken = 0;                // items handed to take; guarded by the mutex
  std::condition_variable item_done;   // take sleeps on this
  std::condition_variable item_taken;  // workers with no free slot sleep on this
  bool taker_sleeping = false;
  std::size_t workers_sleeping = 0;

  const auto work = [&] {
    State state{};
    for (;;) {
      const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
      if (k >= count) return;
      {
        std::unique_lock lock(mutex);
        // The item's slot is free once the item a window before it has been taken.
        if (k >= taken + window) {
          ++workers_sleeping;
          item_taken.wait(lock, [&] { return k < taken + window; });
          --workers_sleeping;
        }
      }
      Slot& slot = slots[k % window];
      make(state, k, slot.item);
      bool wake = false;
      {
        std::lock_guard lock(mutex);
        slot.done.store(true, std::memory_order_release);
        wake = taker_sleeping;
      }
      if (wake) item_done.notify_one();
    }
  };

  std::vector<std::thread> workers;
  try {
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: those started carry the work.
  }
  if (workers.empty()) return false;

  for (std::size_t k = 0; k < count; ++k) {
    Slot& slot = slots[k % window];
    if (!slot.done.load(std::memory_order_acquire)) {
      std::unique_lock lock(mutex);
      taker_sleeping = true;
      item_done.wait(lock, [&] { return slot.done.load(std::memory_order_acquire); });
      taker_sleeping = false;
    }
    take(k, slot.item);
    bool wake = false;
    {
      std::lock_guard lock(mutex);
      slot.done.store(false, std::memory_order_relaxed);
      taken = k + 1;
      wake = workers_sleeping != 0;
    }
    if (wake) item_taken.notify_all();
  }
  for (std::thread& t : workers) t.join();
  return true;
}

}  // namespace quillmark
