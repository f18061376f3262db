#pragma once

#include "kit/Messenger.h"
#include "widgets/HUserItem.h"

#include <filesystem>
#include <functional>

class HIconSet;
class HPrefs;

// What the preferences window needs from the program: the settings, the application's
// messenger ('MSTC', 'MSEF', 'MRES'), the user icons and the set they come from, the sound
// switch and the shipped sounds. Tests give their own; the application builds the real one.
struct SettingContext {
    HPrefs& prefs;
    kit::Messenger application;
    HUserItem::IconProvider icons;
    // Null when there is no icon set: the chooser then stays empty.
    HIconSet* iconSet = nullptr;
    bool iconSetIsDataFile = false;
    std::function<void(bool on)> setSoundOn;
    std::filesystem::path soundDir;
};
