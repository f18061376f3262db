#pragma once

#include "engine/AccessBits.h"
#include "kit/Messenger.h"

#include <functional>
#include <optional>

class HPrefs;

// What a file window needs from the program: the settings ("encoding", "download_path",
// "file_rect", "file_column_width"), where its requests go (listings to the application,
// everything else straight to the engine), the main window it reports its closing to, and
// the user's access bits as the server last sent them. Tests give their own.
struct FileContext {
    HPrefs& prefs;
    kit::Messenger application;
    kit::Messenger engine;
    kit::Messenger owner;
    // nullopt (or empty) while the server has sent none: every command is offered.
    std::function<std::optional<AccessBits>()> access;
};
