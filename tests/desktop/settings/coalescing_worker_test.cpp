#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "desktop/settings/coalescing_worker.hpp"

namespace quillmark {
namespace {

// A job that runs only when the test lets it, counting its runs.
struct GatedJob {
  std::mutex m;
  std::condition_variable cv;
  int started = 0;
  int finished = 0;
  int allowed = 0;  // runs allowed to finish

  void run() {
    std::unique_lock lock(m);
    ++started;
    cv.notify_all();
    cv.wait(lock, [&] { return finished < allowed; });
    ++finished;
    cv.notify_all();
  }
  void allow(int n) {
    std::lock_guard lock(m);
    allowed = n;
    cv.notify_all();
  }
  void wait_started(int n) {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return started >= n; });
  }
};

TEST(CoalescingWorker, RequestsDuringARunFoldIntoOneMore) {
  GatedJob job;
  CoalescingWorker worker([&] { job.run(); });
  worker.request();
  job.wait_started(1);
  // The run is held: requests return at once and fold together.
  for (int i = 0; i < 5; ++i) worker.request();
  job.allow(100);
  worker.wait_idle();
  std::lock_guard lock(job.m);
  EXPECT_EQ(job.started, 2);
  EXPECT_EQ(job.finished, 2);
}

TEST(CoalescingWorker, EveryRequestIsFollowedByARun) {
  int runs = 0;
  CoalescingWorker worker([&] { ++runs; });
  worker.wait_idle();  // nothing asked: returns at once
  EXPECT_EQ(runs, 0);
  for (int i = 1; i <= 3; ++i) {
    worker.request();
    worker.wait_idle();
    EXPECT_EQ(runs, i);
  }
}

TEST(CoalescingWorker, StoppingFinishesWhatWasAskedFor) {
  GatedJob job;
  {
    CoalescingWorker worker([&] { job.run(); });
    worker.request();
    job.wait_started(1);
    worker.request();
    job.allow(2);
  }
  std::lock_guard lock(job.m);
  EXPECT_EQ(job.finished, 2);
}

}  // namespace
}  // namespace quillmark
