#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "desktop/settings/program_status.hpp"

namespace quillmark {
namespace {

int told = 0;
void count_told() { ++told; }

TEST(ProgramStatus, ChangesAreToldOnceAndRepeatsAreNot) {
  told = 0;
  set_program_status_listener(count_told);
  set_service_port(0);
  set_hook_health(HookHealth::Running);
  const int before = told;
  set_service_port(8765);
  set_service_port(8765);
  EXPECT_EQ(service_port(), std::optional<std::uint16_t>(8765));
  set_hook_health(HookHealth::Failed);
  set_hook_health(HookHealth::Failed);
  EXPECT_EQ(hook_health(), HookHealth::Failed);
  EXPECT_EQ(told - before, 2);
  set_program_status_listener(nullptr);
  set_service_port(0);
  set_hook_health(HookHealth::Running);
  EXPECT_EQ(service_port(), std::nullopt);
  EXPECT_EQ(told - before, 2);
}

TEST(ProgramStatus, Texts) {
  EXPECT_EQ(settings_page_line(std::nullopt), "Settings page unavailable");
  EXPECT_EQ(settings_page_line(8765), "Settings Page:  http://127.0.0.1:8765");
  EXPECT_EQ(hook_health_name(HookHealth::Running), "running");
  EXPECT_EQ(hook_health_name(HookHealth::Failed), "failed");
}

TEST(ProgramStatus, WithoutAPortAnInteractiveStartTypesOnAndOnlyAHeadlessOneEnds) {
  EXPECT_EQ(no_port_start(false), NoPortStart::TypeAndRetry);
  EXPECT_EQ(no_port_start(true), NoPortStart::EndQuietly);
}

struct FakeBinder {
  std::vector<std::optional<int>> binds;  // what each try gives; none after the list
  int tries = 0, waits = 0, keep = 1000;
  std::optional<int> bind_any() {
    const std::size_t i = static_cast<std::size_t>(tries++);
    return i < binds.size() ? binds[i] : std::nullopt;
  }
  void wait_retry() { ++waits; }
  bool keep_trying() { return keep-- > 0; }
};

TEST(ProgramStatus, TheBindLoopWaitsBetweenTriesUntilAPortFrees) {
  FakeBinder at_once{{7}};
  EXPECT_EQ(bind_service_retrying(at_once), 7);
  EXPECT_EQ(at_once.tries, 1);
  EXPECT_EQ(at_once.waits, 0);

  FakeBinder later{{std::nullopt, std::nullopt, 9}};
  EXPECT_EQ(bind_service_retrying(later), 9);
  EXPECT_EQ(later.tries, 3);
  EXPECT_EQ(later.waits, 2);  // a wait before every try but the first

  FakeBinder never{{}, 0, 0, 3};
  EXPECT_EQ(bind_service_retrying(never), std::nullopt);
  EXPECT_EQ(never.tries, 4);
  EXPECT_EQ(never.waits, 3);
}

}  // namespace
}  // namespace quillmark
