#pragma once

// Four-character codes of the preferences window, its tabs, the icon chooser's gathering
// thread and whoever follows its progress.

#include "kit/FourCC.h"

#include <cstdint>

namespace setmsg {

constexpr uint32_t kApply = kit::FourCC("MAPL");
constexpr uint32_t kRestoreDefaults = kit::FourCC("MDEF");
constexpr uint32_t kSocks5Changed = kit::FourCC("MSO5");
constexpr uint32_t kAuthChanged = kit::FourCC("AURQ");
constexpr uint32_t kFontSelected = kit::FourCC("FSel");  // "family", "style"
constexpr uint32_t kSelectFolder = kit::FourCC("MBOT");
constexpr uint32_t kKeepAliveChanged = kit::FourCC("MKAC");
constexpr uint32_t kConfigureSounds = kit::FourCC("MSIG");
constexpr uint32_t kGatherIcons = kit::FourCC("MGIM");
constexpr uint32_t kIconChosen = kit::FourCC("MLIC");
constexpr uint32_t kAddIcons = kit::FourCC("MADI");  // "icon" int16, one or more
constexpr uint32_t kGatherEnded = kit::FourCC("MEND");

// To whoever follows the gathering's progress.
constexpr uint32_t kProgressTotal = kit::FourCC("MSEM");  // "value" int32

// To a colour swatch: "color" int32 0x00RRGGBB.
constexpr uint32_t kColorChosen = 59;

}  // namespace setmsg
