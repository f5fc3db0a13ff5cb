#include "hook/hook_controller.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "hook/win32_hook.hpp"

namespace quillmark {
namespace {

// One test: the session is process-wide, so the order of these steps matters.
TEST(HookController, SharedSessionThroughTheController) {
  HookController controller;
  const auto initial = controller.get_config();
  ASSERT_TRUE(initial.has_value());
  EXPECT_EQ(*initial, (TypingConfig{false, InputLayout::Phonetic, FontEncoding::Unicode, true}));

  EXPECT_EQ(&global_session(), &global_session());

  // Toggling empties the word each time.
  auto compose = [] {
    std::lock_guard lock(global_session().mutex);
    global_session().session.process_char(U'k');
    return global_session().session.raw_buffer;
  };
  EXPECT_EQ(controller.toggle_enabled().value_or(false), true);
  EXPECT_EQ(compose(), "k");
  EXPECT_EQ(controller.toggle_enabled().value_or(true), false);
  EXPECT_EQ(std::get<0>(*controller.get_live_candidates()), "");
  EXPECT_EQ(controller.toggle_enabled().value_or(false), true);
  EXPECT_EQ(std::get<0>(*controller.get_live_candidates()), "");

  // Mid-word configuration change empties the word.
  EXPECT_EQ(compose(), "k");
  const auto live = controller.get_live_candidates();
  ASSERT_TRUE(live.has_value());
  EXPECT_EQ(std::get<0>(*live), "k");
  EXPECT_FALSE(std::get<1>(*live).empty());
  const TypingConfig remington{true, InputLayout::Remington, FontEncoding::Akruti06, false};
  ASSERT_TRUE(controller.update_config(remington).has_value());
  EXPECT_EQ(*controller.get_config(), remington);
  EXPECT_EQ(*controller.get_live_candidates(), (LiveCandidates{"", {}, 0}));

  // A copy is the same handle.
  HookController copy = controller;
  EXPECT_EQ(copy.running, controller.running);
  EXPECT_EQ(copy.get_config(), controller.get_config());
  ASSERT_TRUE(controller.update_config(TypingConfig{}).has_value());
}

TEST(HookController, StartCreatesTheThreadOnceAcrossCopies) {
  HookController controller;
  HookController copy = controller;
  EXPECT_FALSE(controller.running->value);
  std::vector<std::thread> callers;
  for (int i = 0; i < 8; ++i) callers.emplace_back([&, i] { EXPECT_TRUE((i % 2 ? copy : controller).start()); });
  for (auto& t : callers) t.join();
  EXPECT_TRUE(controller.running->value);
  EXPECT_TRUE(copy.start().has_value());
  // A separate controller has a flag of its own.
  EXPECT_FALSE(HookController().running->value);
}

TEST(HookController, ControllerCallsDoNotWaitOnEachOther) {
  HookController controller;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      for (int n = 0; n < 200; ++n) {
        EXPECT_TRUE(controller.toggle_enabled().has_value());
        EXPECT_TRUE(controller.get_live_candidates().has_value());
      }
    });
  for (auto& t : threads) t.join();
  // An even number of toggles from off leaves typing off.
  EXPECT_FALSE(controller.get_config()->enabled);
}

}  // namespace
}  // namespace quillmark
