/*
 * Checks the stored appearance record from three sides: the opacity computed from it, its JSON
 * form, and how a change travels to memory, disk and listener. The state tests point APPDATA at a
 * scratch folder, set a record, then compare the stored copy with the file under Quillmark. Saves
 * asked for with AppearanceSave::Soon finish in the background, so a test waits for them before it
 * reads the file or lets go of what a save uses. The record, the listener and the write hook
 * outlive a single test, so tests that install a listener or hook take it out again.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include <vector>
#include "desktop/settings/persistence.hpp"
#include "tests/desktop/scoped_env.hpp"

namespace quillmark {
namespace {

using testing_support::read_file;
using testing_support::ScopedEnv;
using testing_support::ScratchDir;

// Three rules are pinned in order: a window that is not transparent is 1.0 whatever its
// percentage; a hovered one with opaque_on_hover is also 1.0; otherwise the percentage is held
// between 35 and 96 and divided by 100. So 82 gives 0.82, 10 gives 0.35 and 255 gives 0.96.
TEST(TargetOpacity, FollowsTransparencyHoverAndClamp) {
  const struct {
    bool transparent;
    std::uint8_t pct;
    bool opaque_on_hover;
    bool hovered;
    float expected;
  } cases[] = {
      {false, 0, false, false, 1.0f},   {false, 82, false, true, 1.0f},  {false, 255, true, false, 1.0f},
      {true, 10, false, false, 0.35f},  {true, 10, false, true, 0.35f},  {true, 82, false, false, 0.82f},
      {true, 82, false, true, 0.82f},   {true, 100, false, false, 0.96f}, {true, 100, false, true, 0.96f},
      {true, 255, false, false, 0.96f}, {true, 0, false, false, 0.35f},  {true, 35, false, false, 0.35f},
      {true, 96, false, false, 0.96f},  {true, 82, true, true, 1.0f},    {true, 82, true, false, 0.82f},
      {true, 10, true, false, 0.35f},
  };
  for (const auto& c : cases) {
    UiAppearanceConfig cfg;
    cfg.transparent = c.transparent;
    cfg.opacity_percent = c.pct;
    cfg.opaque_on_hover = c.opaque_on_hover;
    EXPECT_FLOAT_EQ(target_opacity_for(cfg, c.hovered), c.expected)
        << c.transparent << " " << int(c.pct) << " " << c.opaque_on_hover << " " << c.hovered;
  }
}

TEST(AppearanceJson, PrettyFormIsSevenLinesWithoutFinalLineFeed) {
  // The literal fixes the default values as well as the member order and the two-space indent, so
  // changing a default breaks this test too.
  EXPECT_EQ(appearance_to_pretty_json(UiAppearanceConfig{}),
            "{\n"
            "  \"mode\": \"dark\",\n"
            "  \"color_theme\": \"charcoal\",\n"
            "  \"transparent\": false,\n"
            "  \"opacity_percent\": 82,\n"
            "  \"opaque_on_hover\": true\n"
            "}");
  // Quotes, a backslash and multi-byte text must survive writing and reading back. Six line feeds
  // make seven lines, so no value may add a line of its own.
  UiAppearanceConfig odd{"Light \"x\"\\", "ଓଡ଼ିଆ", true, 255, false};
  const std::string text = appearance_to_pretty_json(odd);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
  EXPECT_NE(text.back(), '\n');
  EXPECT_EQ(parse_ui_appearance_config(text), odd);
}

// mode, color_theme and transparent are required; opacity_percent and opaque_on_hover fall back to
// 82 and true when absent. Unknown members are skipped, but a repeated one is refused, as are a
// wrong type and a percentage outside 0 to 255. Reading does not clamp: 0 and 255 come back
// unchanged, and the 35 to 96 limits apply only when the opacity is computed.
TEST(AppearanceJson, ReadingRules) {
  const struct {
    const char* text;
    std::optional<UiAppearanceConfig> expected;  // none: an error naming `member`
    const char* member;
  } cases[] = {
      {R"({"mode":"light","color_theme":"ocean","transparent":true})", UiAppearanceConfig{"light", "ocean", true, 82, true}, ""},
      {R"({"mode":"dark","color_theme":"rose","transparent":false,"opacity_percent":0,"opaque_on_hover":false})",
       UiAppearanceConfig{"dark", "rose", false, 0, false}, ""},
      {R"({"mode":"x","color_theme":"y","transparent":true,"opacity_percent":255,"extra":[1,{"a":2}],"z":null})",
       UiAppearanceConfig{"x", "y", true, 255, true}, ""},
      {R"({"mode":"light","color_theme":"ocean"})", std::nullopt, "transparent"},
      {R"({"color_theme":"ocean","transparent":true})", std::nullopt, "mode"},
      {R"({"mode":"light","transparent":true})", std::nullopt, "color_theme"},
      {R"({"mode":"light","color_theme":"ocean","transparent":true,"opacity_percent":300})", std::nullopt, "opacity_percent"},
      {R"({"mode":"light","color_theme":"ocean","transparent":true,"opacity_percent":-1})", std::nullopt, "opacity_percent"},
      {R"({"mode":"light","color_theme":"ocean","transparent":true,"opacity_percent":"82"})", std::nullopt, "opacity_percent"},
      {R"({"mode":"light","color_theme":7,"transparent":true})", std::nullopt, "color_theme"},
      {R"({"mode":"light","color_theme":"ocean","transparent":"yes"})", std::nullopt, "transparent"},
      {R"({"mode":"light","color_theme":"ocean","transparent":true,"opaque_on_hover":1})", std::nullopt, "opaque_on_hover"},
      {R"({"mode":"light","mode":"dark","color_theme":"ocean","transparent":true})", std::nullopt, "mode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = parse_ui_appearance_config(c.text);
    if (c.expected) {
      // ASSERT rather than EXPECT, because the next line dereferences the result, which is
      // undefined when it holds an error.
      ASSERT_TRUE(got.has_value()) << got.error();
      EXPECT_EQ(*got, *c.expected);
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_NE(got.error().find(c.member), std::string::npos) << got.error();
    }
  }
  // Empty text, an unclosed array, a trailing comma, a bare null and a byte order mark before the
  // object are each refused.
  for (const char* bad : {"", "[", "{\"mode\":\"dark\",}", "null", "\xEF\xBB\xBF{}"}) {
    EXPECT_FALSE(parse_ui_appearance_config(bad).has_value()) << bad;
  }
}

// The names are stored, saved and sent with every state reply: a name longer than any
// real one is refused, naming the member, whether it comes from the API or the file.
TEST(AppearanceJson, NamesLongerThanTheCapAreRefused) {
  const std::string at_cap(MAX_APPEARANCE_NAME_BYTES, 'm');
  const std::string over(MAX_APPEARANCE_NAME_BYTES + 1, 'm');
  // 4 MiB, far past the cap. The messages below print only the first 200 bytes of an error, so a
  // failure stays readable even if the error quoted the name.
  const std::string huge(4u << 20, 'm');
  auto record = [](const std::string& mode, const std::string& theme) {
    return R"({"mode":")" + mode + R"(","color_theme":")" + theme + R"(","transparent":true})";
  };
  const struct {
    // Owned strings, since record() returns temporaries that a plain pointer would outlive.
    std::string text;
    const char* member;  // empty: accepted
  } cases[] = {
      {record(at_cap, at_cap), ""},
      {record(over, "ocean"), "\"mode\""},
      {record("dark", over), "\"color_theme\""},
      {record(huge, "ocean"), "\"mode\""},
      {record("dark", huge), "\"color_theme\""},
  };
  for (const auto& c : cases) {
    auto got = parse_ui_appearance_config(c.text);
    if (*c.member == '\0') {
      ASSERT_TRUE(got.has_value()) << got.error();
      EXPECT_EQ(got->mode, at_cap);
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_NE(got.error().find(c.member), std::string::npos) << got.error().substr(0, 200);
      // The number is spelled out, so raising MAX_APPEARANCE_NAME_BYTES means changing this text
      // as well.
      EXPECT_NE(got.error().find("longer than 32"), std::string::npos) << got.error().substr(0, 200);
    }
  }
}

TEST(AppearanceState, SetStoresSavesAndRepaintsNothingHeadless) {
  ScratchDir dir;
  // Declared after dir, so it is destroyed first, while the scratch folder object still exists.
  ScopedEnv env("APPDATA", dir.utf8());
  UiAppearanceConfig cfg{"light", "emerald", true, 40, false};
  (void)save_and_set_appearance(cfg, AppearanceSave::Soon);
  EXPECT_EQ(get_appearance(), cfg);
  // The record in memory is new as soon as the call returns, but the file may not be, so it is
  // read only after this wait.
  wait_for_appearance_saves();
  EXPECT_EQ(read_file(dir.path() / "Quillmark" / "ui_appearance.json"), appearance_to_pretty_json(cfg));
  EXPECT_FLOAT_EQ(compute_target_opacity(false), 0.40f);
  // Hovering changes nothing here because opaque_on_hover is false; 40 lies within the limits and
  // gives 0.40 both times.
  EXPECT_FLOAT_EQ(compute_target_opacity(true), 0.40f);
  EXPECT_EQ(load_saved_appearance(), cfg);
}

TEST(AppearanceState, SavesOnAThreadOfItsOwnAndTheNewestRecordLast) {
  ScratchDir dir;
  ScopedEnv env("APPDATA", dir.utf8());
  // A disk that takes as long as the test wants (a scanner holding the file, say).
  std::mutex m;
  std::condition_variable cv;
  bool disk_free = false;
  int saves = 0;
  set_write_fault_hook_for_testing([&](WriteStage stage) -> std::expected<void, WriteFailure> {
    // Acting at one stage only makes the counter go up once per save instead of once per stage.
    if (stage != WriteStage::PartWritten) return {};
    std::unique_lock lock(m);
    ++saves;
    cv.notify_all();
    // Waiting releases the mutex, which lets the test read the counter and set disk_free while the
    // save is held.
    cv.wait(lock, [&] { return disk_free; });
    return {};
  });
  const UiAppearanceConfig a{"light", "ocean", false, 82, true};
  const UiAppearanceConfig b{"dark", "rose", true, 50, true};
  const UiAppearanceConfig c{"dark", "royal", true, 60, false};
  const UiAppearanceConfig d{"light", "sunset", false, 70, true};

  (void)save_and_set_appearance(a, AppearanceSave::Soon);
  {
    std::unique_lock lock(m);
    // Save a must already be under way before b and c are asked for; otherwise it could fold
    // together with them and the count of three would not hold.
    cv.wait(lock, [&] { return saves == 1; });
  }
  // The first save hangs on the disk; the caller never waits for it.
  (void)save_and_set_appearance(b, AppearanceSave::Soon);
  (void)save_and_set_appearance(c, AppearanceSave::Soon);
  EXPECT_EQ(get_appearance(), c);
  // A caller that reports its own save (the page's route) queues behind it.
  std::expected<void, std::string> reported;
  std::thread route([&] { reported = save_and_set_appearance(d); });
  {
    // disk_free changes under the mutex, so the held save cannot miss the wake-up between checking
    // the flag and going to sleep.
    std::lock_guard lock(m);
    EXPECT_EQ(saves, 1);
    disk_free = true;
  }
  cv.notify_all();
  // The join comes before reported is read, since the other thread writes it.
  route.join();
  wait_for_appearance_saves();
  // The hook refers to locals of this test, so it is removed once no save can still be running in
  // it.
  set_write_fault_hook_for_testing({});

  EXPECT_TRUE(reported.has_value());
  // One save for a, one for b and c together, one for d.
  EXPECT_EQ(saves, 3) << "b and c were folded into one save";
  EXPECT_EQ(get_appearance(), d);
  EXPECT_EQ(load_saved_appearance(), d);
}

TEST(AppearanceState, UnwritableFolderStillChangesTheRecord) {
  ScratchDir dir;
  // A plain file where the application data folder should be: nothing can be created.
  const auto blocker = dir.path() / "not-a-folder";
  std::ofstream(blocker) << "x";
  ScopedEnv env("APPDATA", testing_support::path_utf8(blocker));
  UiAppearanceConfig cfg{"dark", "sunset", true, 90, true};
  (void)save_and_set_appearance(cfg, AppearanceSave::Soon);
  EXPECT_EQ(get_appearance(), cfg);
  wait_for_appearance_saves();
  // The direct save hands the failure back, while the background one above left the new record in
  // place in memory.
  EXPECT_FALSE(save_appearance_to_disk(cfg).has_value());
  EXPECT_TRUE(std::filesystem::is_regular_file(blocker));
}

TEST(AppearanceState, InitReplacesWithoutWritingOrTelling) {
  ScratchDir dir;
  ScopedEnv env("APPDATA", dir.utf8());
  int told = 0;
  set_appearance_listener([&](const UiAppearanceConfig&) { ++told; });
  // The odd mode spelling must be kept as given, and 200 percent has no effect on the opacity
  // because transparent is false.
  UiAppearanceConfig cfg{"LIGHT", "crimson", false, 200, true};
  init_appearance(cfg);
  set_appearance_listener({});
  EXPECT_EQ(get_appearance(), cfg);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Quillmark" / "ui_appearance.json"));
  EXPECT_FLOAT_EQ(compute_target_opacity(false), 1.0f);
  EXPECT_EQ(told, 0);
}

TEST(AppearanceState, TheListenerIsToldOncePerChangeWithTheStoredRecord) {
  ScratchDir dir;
  ScopedEnv env("APPDATA", dir.utf8());
  struct Told {
    UiAppearanceConfig config;
    // Read from inside the listener, which shows that the record is already replaced when the
    // listener runs and that calling get_appearance there does not deadlock.
    UiAppearanceConfig stored_then;
    bool file_written;
  };
  std::vector<Told> told;
  const auto file = dir.path() / "Quillmark" / "ui_appearance.json";
  set_appearance_listener([&](const UiAppearanceConfig& c) {
    told.push_back({c, get_appearance(), std::filesystem::exists(file)});
  });
  const UiAppearanceConfig now{"light", "ocean", true, 50, false};
  const UiAppearanceConfig soon{"dark", "rose", false, 82, true};
  ASSERT_TRUE(save_and_set_appearance(now).has_value());
  (void)save_and_set_appearance(soon, AppearanceSave::Soon);
  wait_for_appearance_saves();
  set_appearance_listener({});
  (void)save_and_set_appearance(now);  // nobody listens any more

  // Two entries for three changes: the last came after the listener was cleared. The size is
  // asserted because the lines below index into the vector.
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].config, now);
  EXPECT_EQ(told[0].stored_then, now);
  EXPECT_TRUE(told[0].file_written) << "a save made now is on disk before anyone is told";
  // file_written is not checked for this entry, since the file from the first save is already
  // there and would prove nothing.
  EXPECT_EQ(told[1].config, soon);
  EXPECT_EQ(told[1].stored_then, soon);
}

}  // namespace
}  // namespace quillmark
