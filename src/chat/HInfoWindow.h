#pragma once

#include <QWidget>

#include <string_view>

class CTextView;
class HPrefs;

// A read-only text window with what the server says about a user or a file. Any number may be
// open; each deletes itself when it closes.
class HInfoWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 300;

    // Shows text (UTF-8) as it is, kWidth by kHeight, centred.
    HInfoWindow(const QString& title, const QString& text, QWidget* parent = nullptr);

    // "User Info: " and the nick; nick and info are UTF-8.
    static HInfoWindow* UserInfo(std::string_view nick, std::string_view info,
                                 QWidget* parent = nullptr);
    // "File information"; text is the whole information text in the wire encoding.
    static HInfoWindow* FileInfo(const HPrefs& prefs, std::string_view text,
                                 QWidget* parent = nullptr);

    // Wire text as UTF-8: CR becomes LF, then the text is converted as "encoding" says.
    static QString FromWire(const HPrefs& prefs, std::string_view text);

    CTextView* View() const { return m_view; }

private:
    CTextView* m_view;
};
