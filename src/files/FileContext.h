#pragma once

#include "kit/Messenger.h"

#include <cstdint>
#include <functional>

class HPrefs;

// What a file window needs from the program: the settings ("encoding", "download_path",
// "file_rect", "file_column_width"), where its requests go (listings to the application,
// everything else straight to the engine), the main window it reports its closing to, and
// which commands the user's access rights allow. Tests give their own messengers.
struct FileContext {
    HPrefs& prefs;
    kit::Messenger application;
    kit::Messenger engine;
    kit::Messenger owner;
    // Takes a window command ('FMKF', 'FPFM', 'FICM', 'FDTO', 'FDEL', ...); empty allows all.
    std::function<bool(uint32_t what)> allowed;
};
