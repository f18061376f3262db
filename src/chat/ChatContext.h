#pragma once

#include "engine/AccessBits.h"
#include "kit/Geometry.h"
#include "kit/Messenger.h"
#include "widgets/HUserItem.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class HPrefs;
class QSize;
class QString;
class QWidget;

// What the message and private chat windows need from the program: the settings, where their
// requests go (the application, and the engine for the few that go straight to it) and the
// user icons. Tests give their own messengers; the application builds the real one.
struct ChatContext {
    HPrefs& prefs;
    kit::Messenger application;
    kit::Messenger engine;
    HUserItem::IconProvider icons;
    bool iconSetIsDataFile = false;
    // The user's access bits as the server last sent them; unset or nullopt: all is allowed.
    std::function<std::optional<AccessBits>()> access;
    // The chat kept on disk: a line of a conversation (the other user's nick) to keep, and the
    // last lines kept of one. Either may be empty: nothing is kept.
    std::function<void(const std::string& conversation, const std::string& line)> keep{};
    std::function<std::vector<std::string>(const std::string& conversation)> history{};
    // The kept lines of a conversation written before `before` ("YYYY-MM-DD HH:MM:SS", local
    // time) that hold `needle`, newest first, at most `limit`.
    std::function<std::vector<std::string>(const std::string& conversation, const QString& needle,
                                           const std::string& before, size_t limit)>
        searchHistory{};

    // Now as the history's lines write it, for `before` above.
    static std::string HistoryTime();

    // The picture of an icon number, or a null pixmap.
    QPixmap Icon(int number) const { return icons ? icons(number) : QPixmap(); }
    // Writes a window frame and stores the settings at once, as every closing window does.
    void SaveFrame(const char* key, const QWidget& window) const;
    // The frame stored under key, when there is one.
    bool LoadFrame(const char* key, QWidget& window) const;
    // The frame the user left the window in (wholly on the screen), else firstSize cascaded
    // from the window the user works in; never right over another window of its kind.
    void PlaceFrame(const char* key, QWidget& window, QSize firstSize) const;
};
