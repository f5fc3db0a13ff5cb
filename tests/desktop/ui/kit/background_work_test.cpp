/*
 * Checks that start_work runs one job at a time per WorkSlot and hands the result over through the
 * poster, on the thread that runs the posted tasks. The slot stays claimed from the start of the
 * job until the delivery has run, or until the job fails or its result is refused.
 */
#include "desktop/ui/kit/background_work.hpp"

#include <gtest/gtest.h>

#include "tests/desktop/ui/kit/posted_tasks.hpp"

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>

namespace quillmark {
namespace {

using namespace std::chrono_literals;

using WindowsThread = testing_support::PostedTasks;

// The slot is released on another thread, so its state is polled, for at most 1000 waits of 10 ms,
// about ten seconds. A slot that stays claimed then fails the test instead of hanging it.
bool released_within(const WorkSlot& slot) {
  for (int i = 0; i < 1000 && slot.busy(); ++i) std::this_thread::sleep_for(10ms);
  return !slot.busy();
}

TEST(BackgroundWork, OneJobAtATimeAndTheResultOnlyOnTheWindowsThread) {
  // Static storage keeps the slot alive beyond the test body, whatever a worker thread still does
  // with it.
  static WorkSlot slot;
  WindowsThread windows;
  std::promise<void> go;
  std::shared_future<void> gate = go.get_future().share();
  std::string delivered;

  // The gate holds the first job until go is set, so the second start is certain to find the slot
  // claimed. It stays open afterwards, and "third" runs straight through.
  const auto start = [&](std::string result) {
    return start_work<std::string>(
        slot,
        [gate, result] {
          gate.wait();
          return result;
        },
        [&delivered](std::string r) { delivered = std::move(r); }, windows.poster());
  };
  EXPECT_EQ(start("first"), WorkStart::Started);
  EXPECT_EQ(start("second"), WorkStart::Busy) << "never two at once";
  EXPECT_TRUE(slot.busy());
  go.set_value();
  ASSERT_TRUE(windows.run_next());
  EXPECT_EQ(delivered, "first");
  EXPECT_FALSE(slot.busy()) << "free once the result was handed over";

  // The slot stays claimed while the result waits in the queue.
  EXPECT_EQ(start("third"), WorkStart::Started);
  ASSERT_TRUE(windows.wait_for_one());
  EXPECT_TRUE(slot.busy());
  EXPECT_EQ(delivered, "first") << "nothing changes before the windows' thread runs the task";
  ASSERT_TRUE(windows.run_next());
  EXPECT_EQ(delivered, "third");
}

TEST(BackgroundWork, ANoBarOrAFailedJobFreesTheSlotWithoutADelivery) {
  static WorkSlot slot;
  WindowsThread windows;
  windows.accepts = false;
  bool delivered = false;
  EXPECT_EQ(start_work<int>(slot, [] { return 1; }, [&](int) { delivered = true; }, windows.poster()),
            WorkStart::Started);
  EXPECT_TRUE(released_within(slot)) << "the bar has gone: the result is dropped";

  windows.accepts = true;
  EXPECT_EQ(start_work<int>(
                slot, []() -> int { throw std::runtime_error("out of memory"); }, [&](int) { delivered = true; },
                windows.poster()),
            WorkStart::Started);
  EXPECT_TRUE(released_within(slot));
  EXPECT_FALSE(delivered);
  EXPECT_TRUE(windows.tasks.empty());
}

}  // namespace
}  // namespace quillmark
