#include "hook/hook_controller.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/lexicon.hpp"
#include "core/suggest.hpp"
#include "hook/win32_hook.hpp"

namespace quillmark {
namespace {

// One test: the session is process-wide, so the order of these steps matters.
TEST(HookController, SharedSessionThroughTheController) {
  HookController controller;
  EXPECT_EQ(controller.get_config(), (TypingConfig{false, InputLayout::Phonetic, FontEncoding::Unicode, true}));

  EXPECT_EQ(&global_session(), &global_session());

  // Toggling empties the word each time.
  auto compose = [] {
    std::lock_guard lock(global_session().mutex);
    global_session().session.process_char(U'k');
    return global_session().session.raw_buffer;
  };
  EXPECT_TRUE(controller.toggle_enabled());
  EXPECT_EQ(compose(), "k");
  EXPECT_FALSE(controller.toggle_enabled());
  EXPECT_EQ(controller.get_live_candidates().raw_word, "");
  EXPECT_TRUE(controller.toggle_enabled());
  EXPECT_EQ(controller.get_live_candidates().raw_word, "");

  // Mid-word configuration change empties the word.
  EXPECT_EQ(compose(), "k");
  const auto live = controller.get_live_candidates();
  EXPECT_EQ(live.raw_word, "k");
  EXPECT_FALSE(live.candidates.empty());
  const TypingConfig remington{true, InputLayout::Remington, FontEncoding::Akruti06, false};
  controller.update_config(remington);
  EXPECT_EQ(controller.get_config(), remington);
  EXPECT_EQ(controller.get_live_candidates(), (LiveCandidates{"", {}, 0, {}}));

  // A change reads and writes the configuration at once, and also empties the word.
  EXPECT_EQ(compose(), "k");
  controller.change_config([](TypingConfig& c) { c.odia_numerals = true; });
  EXPECT_EQ(controller.snapshot(),
            (SessionSnapshot{{true, InputLayout::Remington, FontEncoding::Akruti06, true}, LiveCandidates{}}));
  EXPECT_EQ(compose(), "k");
  EXPECT_EQ(controller.snapshot().word, controller.get_live_candidates());
  EXPECT_EQ(controller.snapshot().config, controller.get_config());

  // A copy is the same handle.
  HookController copy = controller;
  EXPECT_EQ(copy.running, controller.running);
  EXPECT_EQ(copy.get_config(), controller.get_config());
  controller.update_config(TypingConfig{});
}

// "Suggest words" on: the lexicon is read off the caller's thread, a word typed before
// it is handed to the session goes without its words instead of waiting, and then the
// session suggests from it. Nothing else in these tests reads the shipped lexicon.
TEST(HookController, SuggestionsReadTheLexiconWithoutAKeyWaiting) {
  HookController controller;
  const TypingConfig before = controller.get_config();
  controller.update_config({true, InputLayout::Phonetic, FontEncoding::Unicode, true});
  SharedSession& shared = global_session();
  const std::string word = "bhasa";
  auto type_word = [&] {  // with the session held
    shared.session.reset();
    for (char c : word) shared.session.process_char(static_cast<char32_t>(c));
    return shared.session.candidates_unicode;
  };
  auto session_lexicon = [&] {
    std::lock_guard lock(shared.mutex);
    return shared.session.lexicon;
  };
  ASSERT_EQ(shipped_lexicon_if_read(), nullptr);

  // Learning alone needs no lexicon.
  controller.update_suggest_settings({false, true, false});
  EXPECT_EQ(session_lexicon(), nullptr);

  const SuggestSettings on{true, false, false};
  controller.update_suggest_settings(on);
  {
    // Held, the session cannot be handed the lexicon meanwhile; unless it was read
    // before, the word's key must not read it.
    std::lock_guard lock(shared.mutex);
    const bool read_before = shipped_lexicon_if_read() != nullptr;
    const auto first = type_word();
    if (!read_before) {
      EXPECT_EQ(first, suggested_candidates(word, true, on, Lexicon{}, shared.session.user_words));
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (session_lexicon() != nullptr) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the lexicon never reached the session";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_NE(shipped_lexicon_if_read(), nullptr);
  {
    std::lock_guard lock(shared.mutex);
    const auto with_words = suggested_candidates(word, true, on, shipped_lexicon(), shared.session.user_words);
    EXPECT_NE(with_words, suggested_candidates(word, true, on, Lexicon{}, shared.session.user_words));
    EXPECT_EQ(type_word(), with_words);
  }
  // Read once: switched off and on again, the session goes straight to it.
  controller.update_suggest_settings({});
  controller.update_suggest_settings(on);
  EXPECT_EQ(session_lexicon(), nullptr);
  controller.update_suggest_settings({});
  controller.update_config(before);
}

// The listener is a plain function: what it saw is kept here.
struct ToldOfChanges {
  static inline int told = 0;
  // Never cleared, so a single call made with the session locked is still seen by the check at the
  // end of the test.
  static inline bool locked_when_told = false;
  static void listen() {
    ++told;
    if (global_session().mutex.try_lock()) {
      global_session().mutex.unlock();
    } else {
      locked_when_told = true;
    }
  }
};

TEST(HookController, ChangesAreToldOnceEachWithTheSessionFree) {
  HookController controller;
  const TypingConfig before = controller.get_config();
  set_session_listener(&ToldOfChanges::listen);
  ToldOfChanges::told = 0;
  (void)controller.get_config();
  (void)controller.get_live_candidates();
  (void)controller.snapshot();
  EXPECT_EQ(ToldOfChanges::told, 0) << "reading changes nothing";
  (void)controller.toggle_enabled();
  EXPECT_EQ(ToldOfChanges::told, 1);
  controller.update_config(before);
  EXPECT_EQ(ToldOfChanges::told, 2);
  controller.change_config([](TypingConfig&) {});
  EXPECT_EQ(ToldOfChanges::told, 3);
  set_session_listener(nullptr);
  (void)controller.toggle_enabled();
  controller.update_config(before);
  EXPECT_EQ(ToldOfChanges::told, 3);
  EXPECT_FALSE(ToldOfChanges::locked_when_told);
}

TEST(HookController, StartCreatesTheThreadOnceAcrossCopies) {
  HookController controller;
  HookController copy = controller;
  EXPECT_FALSE(controller.running->value);
  std::vector<std::thread> callers;
  // Odd callers use the copy and even ones the original. i is captured by value because the loop
  // goes on changing it while the threads run.
  for (int i = 0; i < 8; ++i) callers.emplace_back([&, i] { EXPECT_TRUE((i % 2 ? copy : controller).start()); });
  for (auto& t : callers) t.join();
  EXPECT_TRUE(controller.running->value);
  EXPECT_TRUE(copy.start().has_value());
  // A separate controller has a flag of its own.
  EXPECT_FALSE(HookController().running->value);
}

// start's answer is the hook thread's: installed, the reason it was not, or
// that it did not answer in time.
TEST(HookController, StartAnswersWhatTheHookThreadReports) {
  using namespace std::chrono_literals;
  // Holds the thread that does not answer in time; it outlives this test.
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  // Shared ownership keeps the gate alive for the thread still waiting on it after the test's own
  // reference is gone.
  auto gate = std::make_shared<Gate>();
  struct Case {
    const char* name;
    std::function<void(HookStartSignal&)> body;
    std::expected<void, std::string> answer;
    // Also true when the answer comes too late: that thread still exists, so a second start must
    // not add another.
    bool counted_as_started;
  };
  const Case cases[] = {
      {"installed", [](HookStartSignal& s) { s.report({}); }, {}, true},
      {"installed, then the loop ends", [](HookStartSignal& s) {
         // The first report decides the answer; the later error must not replace it.
         s.report({});
         s.report(std::unexpected(std::string("late")));
       }, {}, true},
      {"refused", [](HookStartSignal& s) { s.report(std::unexpected(std::string("SetWindowsHookExW failed (error 5)"))); },
       std::unexpected(std::string("SetWindowsHookExW failed (error 5)")), false},
      {"ended without a word", [](HookStartSignal&) {},
       std::unexpected(std::string("Keyboard hook thread ended without installing the hook")), false},
      {"threw", [](HookStartSignal&) { throw std::runtime_error("no desktop"); },
       std::unexpected(std::string("Keyboard hook thread failed: no desktop")), false},
      {"no answer in time", [gate](HookStartSignal& s) {
         std::unique_lock lock(gate->mutex);
         gate->opened.wait(lock, [&] { return gate->open; });
         s.report({});
       }, std::unexpected(std::string("Keyboard hook not installed after 50 ms")), true},
  };
  for (const Case& c : cases) {
    HookController::RunningFlag running;
    // The counter is shared and captured by value because the unanswering thread can outlast this
    // round of the loop.
    auto runs = std::make_shared<std::atomic<int>>(0);
    auto body = [runs, inner = c.body](HookStartSignal& s) {
      ++*runs;
      inner(s);
    };
    EXPECT_EQ(start_hook_thread(running, body, 50ms), c.answer) << c.name;
    EXPECT_EQ(running.value, c.counted_as_started) << c.name;
    // A started thread is never started twice; a failed one is tried again.
    (void)start_hook_thread(running, body, 50ms);
    // At most 1, not exactly 1: after a timeout the thread may not have reached the counter yet.
    if (c.counted_as_started) {
      EXPECT_LE(runs->load(), 1) << c.name;
    } else {
      // A failure leaves the flag false, so both calls run the body.
      EXPECT_EQ(runs->load(), 2) << c.name;
    }
  }
  {
    // Set under the mutex so the waiting thread cannot miss the change between testing open and
    // going to sleep.
    std::lock_guard lock(gate->mutex);
    gate->open = true;
  }
  gate->opened.notify_all();
}

TEST(HookController, ControllerCallsDoNotWaitOnEachOther) {
  HookController controller;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      for (int n = 0; n < 200; ++n) {
        (void)controller.toggle_enabled();
        (void)controller.get_live_candidates();
      }
    });
  for (auto& t : threads) t.join();
  // An even number of toggles from off leaves typing off.
  EXPECT_FALSE(controller.get_config().enabled);
}

}  // namespace
}  // namespace quillmark
