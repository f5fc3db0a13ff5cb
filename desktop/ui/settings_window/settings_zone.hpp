#pragma once
// The native settings window's clickable areas. The window's own state keeps the one
// under the pointer and the one pressed (settings_window_state.hpp); the settings window (settings_zones.hpp) places them.
#include <cstdint>

namespace quillmark {

// A zone is a kind plus, for the colour swatches only, the swatch's index: two zones
// are equal when their kinds are equal and, for swatches, their indexes too.
struct SettingsZone {
  enum class Kind : std::uint8_t {
    None,
    TabTyping,
    TabAppearance,
    TabConverter,
    TabInfo,
    TabWords,  // the tabs' kinds stay consecutive: a tab's index is its distance from TabTyping
    BtnToggleHook,
    BtnQuickTheme,
    BtnMinimize,
    BtnClose,
    CmbLayout,
    CmbEncoding,
    CmbSystemFont,
    BtnRescanFonts,
    ChkAutoApplyFont,
    ChkOdiaNumerals,
    BtnOpenKbdViewer,
    BtnModeDark,
    BtnModeLight,
    Swatch,
    ChkTransparent,
    BtnOpacityDown,
    BtnOpacityBar,
    BtnOpacityUp,
    ChkOpaqueHover,
    BtnConvSource,
    BtnConvSwap,
    BtnConvTarget,
    BtnConvPaste,
    BtnConvCopy,
    BtnSampleAkruti,
    BtnSampleUnicode,
    BtnConvDocument,
    ChkSuggestWords,
    ChkLearnChoices,
    ChkBestFirst,
    BtnLearnWords,
    BtnEditWords,
    ChkRememberTyping,
    ChkStartOn,
    ChkPauseFullScreen,
    BtnToggleKey,
    BtnOffInFront,
  };

  Kind kind = Kind::None;
  std::uint8_t index = 0;  // Swatch only; 0 for every other kind

  constexpr SettingsZone() = default;
  constexpr explicit SettingsZone(Kind k) : kind(k) {}
  static constexpr SettingsZone Swatch(std::uint8_t i) {
    SettingsZone z(Kind::Swatch);
    z.index = i;
    return z;
  }

  friend constexpr bool operator==(SettingsZone a, SettingsZone b) {
    return a.kind == b.kind && (a.kind != Kind::Swatch || a.index == b.index);
  }

  static const SettingsZone None, TabTyping, TabAppearance, TabConverter, TabInfo, BtnToggleHook, BtnQuickTheme,
      BtnMinimize, BtnClose, CmbLayout, CmbEncoding, CmbSystemFont, BtnRescanFonts, ChkAutoApplyFont,
      ChkOdiaNumerals, BtnOpenKbdViewer, BtnModeDark, BtnModeLight, ChkTransparent, BtnOpacityDown, BtnOpacityBar,
      BtnOpacityUp, ChkOpaqueHover, BtnConvSource, BtnConvSwap, BtnConvTarget, BtnConvPaste, BtnConvCopy,
      BtnSampleAkruti, BtnSampleUnicode, BtnConvDocument, TabWords, ChkSuggestWords, ChkLearnChoices, ChkBestFirst,
      BtnLearnWords, BtnEditWords,
      ChkRememberTyping, ChkStartOn, ChkPauseFullScreen, BtnToggleKey, BtnOffInFront;
};

inline constexpr SettingsZone SettingsZone::None{Kind::None};
inline constexpr SettingsZone SettingsZone::TabTyping{Kind::TabTyping};
inline constexpr SettingsZone SettingsZone::TabAppearance{Kind::TabAppearance};
inline constexpr SettingsZone SettingsZone::TabConverter{Kind::TabConverter};
inline constexpr SettingsZone SettingsZone::TabInfo{Kind::TabInfo};
inline constexpr SettingsZone SettingsZone::BtnToggleHook{Kind::BtnToggleHook};
inline constexpr SettingsZone SettingsZone::BtnQuickTheme{Kind::BtnQuickTheme};
inline constexpr SettingsZone SettingsZone::BtnMinimize{Kind::BtnMinimize};
inline constexpr SettingsZone SettingsZone::BtnClose{Kind::BtnClose};
inline constexpr SettingsZone SettingsZone::CmbLayout{Kind::CmbLayout};
inline constexpr SettingsZone SettingsZone::CmbEncoding{Kind::CmbEncoding};
inline constexpr SettingsZone SettingsZone::CmbSystemFont{Kind::CmbSystemFont};
inline constexpr SettingsZone SettingsZone::BtnRescanFonts{Kind::BtnRescanFonts};
inline constexpr SettingsZone SettingsZone::ChkAutoApplyFont{Kind::ChkAutoApplyFont};
inline constexpr SettingsZone SettingsZone::ChkOdiaNumerals{Kind::ChkOdiaNumerals};
inline constexpr SettingsZone SettingsZone::BtnOpenKbdViewer{Kind::BtnOpenKbdViewer};
inline constexpr SettingsZone SettingsZone::BtnModeDark{Kind::BtnModeDark};
inline constexpr SettingsZone SettingsZone::BtnModeLight{Kind::BtnModeLight};
inline constexpr SettingsZone SettingsZone::ChkTransparent{Kind::ChkTransparent};
inline constexpr SettingsZone SettingsZone::BtnOpacityDown{Kind::BtnOpacityDown};
inline constexpr SettingsZone SettingsZone::BtnOpacityBar{Kind::BtnOpacityBar};
inline constexpr SettingsZone SettingsZone::BtnOpacityUp{Kind::BtnOpacityUp};
inline constexpr SettingsZone SettingsZone::ChkOpaqueHover{Kind::ChkOpaqueHover};
inline constexpr SettingsZone SettingsZone::BtnConvSource{Kind::BtnConvSource};
inline constexpr SettingsZone SettingsZone::BtnConvSwap{Kind::BtnConvSwap};
inline constexpr SettingsZone SettingsZone::BtnConvTarget{Kind::BtnConvTarget};
inline constexpr SettingsZone SettingsZone::BtnConvPaste{Kind::BtnConvPaste};
inline constexpr SettingsZone SettingsZone::BtnConvCopy{Kind::BtnConvCopy};
inline constexpr SettingsZone SettingsZone::BtnSampleAkruti{Kind::BtnSampleAkruti};
inline constexpr SettingsZone SettingsZone::BtnSampleUnicode{Kind::BtnSampleUnicode};
inline constexpr SettingsZone SettingsZone::BtnConvDocument{Kind::BtnConvDocument};
inline constexpr SettingsZone SettingsZone::TabWords{Kind::TabWords};
inline constexpr SettingsZone SettingsZone::ChkSuggestWords{Kind::ChkSuggestWords};
inline constexpr SettingsZone SettingsZone::ChkLearnChoices{Kind::ChkLearnChoices};
inline constexpr SettingsZone SettingsZone::ChkBestFirst{Kind::ChkBestFirst};
inline constexpr SettingsZone SettingsZone::BtnLearnWords{Kind::BtnLearnWords};
inline constexpr SettingsZone SettingsZone::BtnEditWords{Kind::BtnEditWords};
inline constexpr SettingsZone SettingsZone::ChkRememberTyping{Kind::ChkRememberTyping};
inline constexpr SettingsZone SettingsZone::ChkStartOn{Kind::ChkStartOn};
inline constexpr SettingsZone SettingsZone::ChkPauseFullScreen{Kind::ChkPauseFullScreen};
inline constexpr SettingsZone SettingsZone::BtnToggleKey{Kind::BtnToggleKey};
inline constexpr SettingsZone SettingsZone::BtnOffInFront{Kind::BtnOffInFront};

}  // namespace quillmark
