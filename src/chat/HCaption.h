#pragma once

#include <QLabel>

#include <ctime>

// The main window's status line: time of the last chat line and the number of users.
class HCaption : public QLabel {
    Q_OBJECT
public:
    explicit HCaption(QWidget* parent = nullptr);

    void SetCaption(long users, time_t lastChat);
    void SetTime(time_t lastChat);
    // Called on every pulse with the current user count; redraws only when something changed.
    void Pulse(long users);

    static QString Text(long users, time_t lastChat);
    // Without users (a conversation has none to count): the time of the last line only.
    void SetCountsUsers(bool counts);

private:
    bool m_countsUsers = true;
    long m_users = 0;
    time_t m_lastChat = 0;
};
