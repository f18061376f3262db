#pragma once

#include "store/HSetting.h"

#include <optional>
#include <string>
#include <string_view>

// The program's settings: every preference key with its type and default.
class HPrefs : public HSetting {
public:
    static constexpr const char* kFileName = "Kobaltrine-Prefs";

    // Defaults that depend on the desktop rather than on this program. The core cannot ask
    // Qt, so the GUI (or the terminal client) says what they are.
    struct Environment {
        std::string fixedFontFamily = "Monospace";
        std::string fixedFontStyle = "Regular";
        std::string downloadPath;  // empty: the user's download folder
        // The chat colours (0x00RRGGBB): the GUI gives its desktop palette's, so that a light
        // or a dark theme gets text it can read.
        int32_t backColor = 0x000000;
        int32_t fontColor = 0x00FF00;
        int32_t nickColor = 0x62A0EA;  // a blue that reads on the black
        int32_t urlColor = 0x0000FF;
    };

    enum class FirstStore { kAtOnce, kLater };
    // kLater: see StoreFirstStartLater.
    HPrefs(std::string fileName, std::string folderName, Environment environment,
           std::filesystem::path settingsDir = {}, FirstStore firstStore = FirstStore::kAtOnce);

    void MakeDefault() override;

    // The frame a window key starts with before the user moves the window ("file_rect" ...);
    // a stored frame equal to it was never chosen. Empty for keys without one.
    static std::optional<kit::Rect> DefaultFrame(std::string_view key);

private:
    Environment m_environment;
};
