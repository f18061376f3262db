#pragma once

#include <QDialog>

#include <string_view>

class HPrefs;
class QPushButton;
class URLTextView;

// A read-only text window for what the server says once: its agreement after login, or a
// message from the server itself. Links in the text open when clicked. "OK" (also Enter)
// closes it; there is no close box. It deletes itself when it closes.
class HAgreeWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 200;
    static constexpr int kMinHeight = 100;

    // text is in the wire encoding; prefs' "encoding" says how to show it.
    HAgreeWindow(const HPrefs& prefs, const QString& title, std::string_view text, QSize size,
                 QWidget* parent = nullptr);

    // "Agreement", 350 by 300, centred.
    static HAgreeWindow* Agreement(const HPrefs& prefs, std::string_view text,
                                   QWidget* parent = nullptr);
    // "Administrator message", 300 by 200, centred.
    static HAgreeWindow* AdminMessage(const HPrefs& prefs, std::string_view text,
                                      QWidget* parent = nullptr);

    // Appends wire text: CR becomes LF, the text is converted to UTF-8, then one LF follows.
    void InsertAgreeMessage(std::string_view text);

    URLTextView* View() const { return m_view; }

private:
    const HPrefs& m_prefs;
    URLTextView* m_view;
    QPushButton* m_ok;
};
