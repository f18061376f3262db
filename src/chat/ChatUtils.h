#pragma once

#include "kit/Geometry.h"
#include "kit/Message.h"
#include "kit/Messenger.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QKeySequence>
#include <QSize>
#include <QString>

#include <ctime>
#include <functional>
#include <initializer_list>
#include <string>

class ChatLogView;
class HPrefs;
class QPushButton;
class QWidget;

// Small helpers that the message and private chat windows share.
class ChatUtils {
    Q_DECLARE_TR_FUNCTIONS(ChatUtils)

public:
    static QString Utf8(const std::string& text);
    // A chat line typed as "/me waves" is an action: true, and text becomes "waves".
    static bool TakeEmote(QString& text);

    // "%.2d:%.2d:%.2d" in local time; "00:00:00" for 0.
    static QString ClockText(time_t when);
    // "[%.2d:%.2d]" of the local time now, the stamp of a chat line.
    static std::string StampText();

    static QColor ToQColor(const kit::Color& colour);

    // Sizes the window and puts it in the middle of its screen.
    static void Centre(QWidget& window, QSize size);
    // Command-/ (Ctrl here) maximises the window or puts it back.
    static void AddZoomShortcut(QWidget& window);
    // A push button that posts `what` to target when clicked; never the default button, so
    // Enter stays with the text.
    static QPushButton* MessageButton(QWidget& parent, const kit::Messenger& target,
                                      const QString& label, const char* name, uint32_t what);
    // "Close", which closes window.
    static QPushButton* CloseButton(QWidget& window);
    // Runs action for any of the keys while the window (or any of its children) has the focus.
    static void AddShortcuts(QWidget& window, std::initializer_list<QKeySequence> keys,
                             const std::function<void()>& action);

    // The chat font; a family that is not installed gives the desktop's fixed-width font.
    static QFont ChatFont(const QString& family, const QString& style, int size);
    // The chat log look: "font_family", "font_style", "font_size" on all text (colours of text
    // already shown stay), "back_color" behind it, "font_color" for new text. Each is taken
    // from style when it carries it ('MSEF'), else from the settings.
    // The input beside the log, when given, takes the same font.
    static void ApplyChatLook(ChatLogView& log, const HPrefs& prefs,
                              const kit::Message* style = nullptr, QWidget* input = nullptr);
    // A colour of the look ("font_color", "nick_color", "back_color"), as above.
    static kit::Color LookColor(const HPrefs& prefs, const kit::Message* style, const char* key);
};
