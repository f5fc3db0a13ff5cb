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

constexpr Rgb rgb(std::uint32_t v) {
  return Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

struct PaletteRow {
  const char* theme;
  std::uint32_t dark_bg, dark_hover, dark_keycap, dark_border, dark_accent;
  std::uint32_t light_bg, light_hover, light_border, light_accent;
};

// Typed in from the design table, independently of the implementation.
const PaletteRow ROWS[] = {
    {"charcoal", 0x1E2024, 0x2E3238, 0x26292E, 0x3E424A, 0xF97316, 0xF8F9FB, 0xE9ECF0, 0xD4D8DE, 0xEA580C},
    {"midnight", 0x111827, 0x222F44, 0x1A2436, 0x334155, 0x38BDF8, 0xF1F5F9, 0xE0F2FE, 0xBAE6FD, 0x0284C7},
    {"emerald", 0x0F1D19, 0x1C342D, 0x152823, 0x2A4D43, 0x10B981, 0xECFDF5, 0xD1FAE5, 0xA7F3D0, 0x059669},
    {"royal", 0x181226, 0x2A1F42, 0x211834, 0x3F2F60, 0xA855F7, 0xF5F3FF, 0xEDE9FE, 0xDDD6FE, 0x7C3AED},
    {"crimson", 0x1F1014, 0x361C23, 0x2A161B, 0x4F2933, 0xF43F5E, 0xFFF1F2, 0xFFE4E6, 0xFECDD3, 0xE11D48},
    {"sunset", 0x1F160F, 0x36261A, 0x2A1E14, 0x4F3827, 0xF59E0B, 0xFFFBEB, 0xFEF3C7, 0xFDE68A, 0xD97706},
    {"ocean", 0x0E1C22, 0x1A313B, 0x14272F, 0x274A59, 0x06B6D4, 0xECFEFF, 0xCFFAFE, 0xA5F3FC, 0x0891B2},
    {"rose", 0x1F101C, 0x361C31, 0x2A1626, 0x4F2A48, 0xEC4899, 0xFDF2F8, 0xFCE7F3, 0xFBCFE8, 0xDB2777},
};

ThemeColors expected_dark(const PaletteRow& r) {
  return ThemeColors{rgb(r.dark_bg),     rgb(r.dark_hover), rgb(r.dark_keycap), rgb(r.dark_border), rgb(r.dark_border),
                     rgb(0xF3F4F6),      rgb(0x9CA3AF),     rgb(r.dark_accent), rgb(0x4ADE80)};
}
ThemeColors expected_light(const PaletteRow& r) {
  return ThemeColors{rgb(r.light_bg),    rgb(r.light_hover), rgb(0xFFFFFF), rgb(r.light_border), rgb(r.light_border),
                     rgb(0x111827),      rgb(0x6B7280),      rgb(r.light_accent), rgb(0x16A34A)};
}

TEST(ThemePalette, EveryThemeInBothModes) {
  for (const PaletteRow& row : ROWS) {
    SCOPED_TRACE(row.theme);
    EXPECT_EQ(resolve_theme_colors("dark", row.theme), expected_dark(row));
    EXPECT_EQ(resolve_theme_colors("light", row.theme), expected_light(row));
  }
}

TEST(ThemePalette, ModeIsLightOnlyForLightInAnyAsciiCase) {
  const struct {
    const char* mode;
    bool light;
  } cases[] = {{"light", true}, {"LIGHT", true}, {"Light", true}, {"lIgHt", true}, {"", false},
               {"dark", false}, {"Dark", false}, {"lite", false}, {"light ", false}, {" light", false},
               {"lights", false}, {"anything", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(resolve_theme_colors(c.mode, "ocean"), c.light ? expected_light(ROWS[6]) : expected_dark(ROWS[6]));
  }
}

TEST(ThemePalette, UnknownOrMiscasedThemeFallsBackToCharcoal) {
  for (const char* theme : {"Ocean", "MIDNIGHT", "midnight ", " rose", "", "purple", "Charcoal"}) {
    SCOPED_TRACE(theme);
    EXPECT_EQ(resolve_theme_colors("dark", theme), expected_dark(ROWS[0]));
    EXPECT_EQ(resolve_theme_colors("light", theme), expected_light(ROWS[0]));
  }
}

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
  EXPECT_EQ(appearance_to_pretty_json(UiAppearanceConfig{}),
            "{\n"
            "  \"mode\": \"dark\",\n"
            "  \"color_theme\": \"charcoal\",\n"
            "  \"transparent\": false,\n"
            "  \"opacity_percent\": 82,\n"
            "  \"opaque_on_hover\": true\n"
            "}");
  UiAppearanceConfig odd{"Light \"x\"\\", "ଓଡ଼ିଆ", true, 255, false};
  const std::string text = appearance_to_pretty_json(odd);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
  EXPECT_NE(text.back(), '\n');
  EXPECT_EQ(parse_ui_appearance_config(text), odd);
}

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
      ASSERT_TRUE(got.has_value()) << got.error();
      EXPECT_EQ(*got, *c.expected);
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_NE(got.error().find(c.member), std::string::npos) << got.error();
    }
  }
  for (const char* bad : {"", "[", "{\"mode\":\"dark\",}", "null", "\xEF\xBB\xBF{}"}) {
    EXPECT_FALSE(parse_ui_appearance_config(bad).has_value()) << bad;
  }
}

// The names are stored, saved and sent with every state reply: a name longer than any
// real one is refused, naming the member, whether it comes from the API or the file.
TEST(AppearanceJson, NamesLongerThanTheCapAreRefused) {
  const std::string at_cap(MAX_APPEARANCE_NAME_BYTES, 'm');
  const std::string over(MAX_APPEARANCE_NAME_BYTES + 1, 'm');
  const std::string huge(4u << 20, 'm');
  auto record = [](const std::string& mode, const std::string& theme) {
    return R"({"mode":")" + mode + R"(","color_theme":")" + theme + R"(","transparent":true})";
  };
  const struct {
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
      EXPECT_NE(got.error().find("longer than 32"), std::string::npos) << got.error().substr(0, 200);
    }
  }
}

TEST(AppearanceState, SetStoresSavesAndRepaintsNothingHeadless) {
  ScratchDir dir;
  ScopedEnv env("APPDATA", dir.utf8());
  UiAppearanceConfig cfg{"light", "emerald", true, 40, false};
  (void)save_and_set_appearance(cfg, AppearanceSave::Soon);
  EXPECT_EQ(get_appearance(), cfg);
  wait_for_appearance_saves();
  EXPECT_EQ(read_file(dir.path() / "Quillmark" / "ui_appearance.json"), appearance_to_pretty_json(cfg));
  EXPECT_FLOAT_EQ(compute_target_opacity(false), 0.40f);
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
    if (stage != WriteStage::PartWritten) return {};
    std::unique_lock lock(m);
    ++saves;
    cv.notify_all();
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
    std::lock_guard lock(m);
    EXPECT_EQ(saves, 1);
    disk_free = true;
  }
  cv.notify_all();
  route.join();
  wait_for_appearance_saves();
  set_write_fault_hook_for_testing({});

  EXPECT_TRUE(reported.has_value());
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
  EXPECT_FALSE(save_appearance_to_disk(cfg).has_value());
  EXPECT_TRUE(std::filesystem::is_regular_file(blocker));
}

TEST(AppearanceState, InitReplacesWithoutWritingOrTelling) {
  ScratchDir dir;
  ScopedEnv env("APPDATA", dir.utf8());
  int told = 0;
  set_appearance_listener([&](const UiAppearanceConfig&) { ++told; });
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

  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].config, now);
  EXPECT_EQ(told[0].stored_then, now);
  EXPECT_TRUE(told[0].file_written) << "a save made now is on disk before anyone is told";
  EXPECT_EQ(told[1].config, soon);
  EXPECT_EQ(told[1].stored_then, soon);
}

}  // namespace
}  // namespace quillmark
