#pragma once

#include "engine/AccessBits.h"
#include "kit/Geometry.h"
#include "kit/Messenger.h"

#include <functional>

class HPrefs;
class QSize;
class QWidget;

// What the news windows need from the program: the settings, where their requests go (the
// application; the engine for creating and deleting), the main window that hears when they
// close, the frame store and the user's rights. Tests give their own.
struct NewsContext {
    HPrefs& prefs;
    kit::Messenger application;
    kit::Messenger engine;
    kit::Messenger owner;
    std::function<bool(const char* key, kit::Rect* frame)> loadRect;
    std::function<void(const char* key, const kit::Rect& frame)> saveRect;
    // What the server lets the user do; null: everything (servers that report no rights).
    std::function<bool(AccessBits::Bit)> allowed;

    bool Allowed(AccessBits::Bit right) const { return !allowed || allowed(right); }
    // The window's frame from the store, when there is a usable one.
    bool LoadFrame(const char* key, QWidget& window) const;
    // The frame the user left the window in (wholly on the screen), else firstSize cascaded
    // from the window the user works in.
    void PlaceFrame(const char* key, QWidget& window, QSize firstSize) const;
    void SaveFrame(const char* key, const QWidget& window) const;
};
