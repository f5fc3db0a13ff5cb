#include "core/ordered_pipeline.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace quillmark {
namespace {

// What a run saw: the items taken in order, and the most that were made and not yet taken.
struct Seen {
  std::vector<std::size_t> taken;
  std::atomic<std::size_t> made{0};
  std::size_t most_waiting = 0;
};

struct Item {
  std::size_t k = 0;
  std::string text;  // made from the input, so that a slot's earlier item would show
};

// Workers are held up now and then so that later items are made before earlier ones.
void make_item(Seen& seen, std::size_t k, Item& item) {
  if (k % 7 == 3) std::this_thread::yield();
  item.text = std::to_string(item.k * 10);
  seen.made.fetch_add(1);
}

void take_item(Seen& seen, std::size_t k, const Item& item) {
  seen.taken.push_back(k);
  EXPECT_EQ(item.k, k);
  EXPECT_EQ(item.text, std::to_string(k * 10)) << k;
  const std::size_t waiting = seen.made.load() - seen.taken.size() + 1;
  if (waiting > seen.most_waiting) seen.most_waiting = waiting;
}

std::vector<std::size_t> in_order(std::size_t count) {
  std::vector<std::size_t> all(count);
  for (std::size_t k = 0; k < count; ++k) all[k] = k;
  return all;
}

struct Case {
  std::size_t count;
  unsigned threads;
  std::size_t window;  // 0: the default for the known count
};
constexpr Case CASES[] = {{0, 4, 3}, {1, 4, 3}, {2, 2, 1}, {5, 8, 2}, {1000, 4, 0}, {1000, 3, 5}, {257, 16, 16}};

TEST(OrderedPipeline, TakesEveryItemOnceInOrderWithinTheWindow) {
  for (const Case& c : CASES) {
    Seen seen;
    const bool parallel = run_ordered_pipeline<int, Item>(
        c.count, c.threads,
        [&](int&, std::size_t k, Item& item) {
          item.k = k;
          make_item(seen, k, item);
        },
        [&](std::size_t k, Item& item) { take_item(seen, k, item); }, c.window);
    const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(c.threads, c.count));
    ASSERT_EQ(parallel, workers >= 2) << c.count;
    if (!parallel) {
      EXPECT_TRUE(seen.taken.empty()) << "made nothing: the caller works in order";
      continue;
    }
    EXPECT_EQ(seen.taken, in_order(c.count)) << c.count;
    EXPECT_LE(seen.most_waiting, c.window ? c.window : 4 * std::size_t{workers}) << c.count;
  }
}

// Fed one by one on the calling thread, as a reader finds them; with one thread each item
// is made and taken before the next is fed.
TEST(OrderedPipeline, AStreamTakesEveryFedItemOnceInOrderWithinTheWindow) {
  for (const Case& c : CASES) {
    Seen seen;
    std::size_t fed = 0;
    run_ordered_stream<int, Item>(
        c.threads, c.window,
        [&](auto&& push) {
          for (; fed < c.count; ++fed) {
            if (c.threads < 2) {
              EXPECT_EQ(seen.taken.size(), fed) << "made and taken at once";
            }
            push([&](Item& item) { item.k = fed; });
          }
        },
        [&](int&, std::size_t k, Item& item) { make_item(seen, k, item); },
        [&](std::size_t k, Item& item) { take_item(seen, k, item); });
    EXPECT_EQ(seen.taken, in_order(c.count)) << c.count << " items on " << c.threads;
    EXPECT_LE(seen.most_waiting, std::max<std::size_t>(c.window, 1)) << c.count;
  }
  // One thread: no worker is started.
  Seen seen;
  const std::thread::id caller = std::this_thread::get_id();
  run_ordered_stream<int, Item>(
      1, 4, [&](auto&& push) { for (std::size_t k = 0; k < 3; ++k) push([&](Item& item) { item.k = k; }); },
      [&](int&, std::size_t k, Item& item) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        make_item(seen, k, item);
      },
      [&](std::size_t k, Item& item) { take_item(seen, k, item); });
  EXPECT_EQ(seen.taken, in_order(3));
}

}  // namespace
}  // namespace quillmark
