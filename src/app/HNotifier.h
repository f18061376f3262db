#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class HPrefs;
class NotificationSink;

// Decides when something said to the user becomes a desktop notification: a private message,
// a private chat invitation, or a public chat line that names the user's nick, and only while
// the user is looking elsewhere and "notify" is on. A click brings forward the window it is about.
class HNotifier {
    Q_DECLARE_TR_FUNCTIONS(HNotifier)

public:
    static constexpr int kMaxBodyChars = 200;
    // At most this many notifications in any such period: a flood of messages raises a few.
    static constexpr size_t kMaxBurst = 5;
    static constexpr std::chrono::seconds kBurstPeriod{10};

    HNotifier(const HPrefs& prefs, std::unique_ptr<NotificationSink> sink);
    ~HNotifier();

    // The window a click opens, found when the click comes: the one about the notification
    // may not exist yet when it is raised. Null: nothing to open.
    using Target = std::function<QWidget*()>;

    // Texts in UTF-8.
    void PrivateMessage(const std::string& nick, const std::string& text, Target target);
    void Invitation(const std::string& nick, Target target);
    void NickNamed(const std::string& line, QWidget* window);

    void SetSink(std::unique_ptr<NotificationSink> sink);
    // True while one of the program's windows is active; by default, Qt's active window.
    void SetActiveCheck(std::function<bool()> active) { m_active = std::move(active); }

    // Brings a window forward with the keyboard in it.
    static void BringForward(QWidget* window);

private:
    void Notify(const QString& summary, const std::string& body, Target target);

    const HPrefs& m_prefs;
    std::unique_ptr<NotificationSink> m_sink;
    std::function<bool()> m_active;
    std::deque<std::chrono::steady_clock::time_point> m_recent;  // the last ones shown
};
