#include "app/HCaption.h"

#include <QFont>

HCaption::HCaption(QWidget* parent) : QLabel(parent)
{
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    setText(Text(0, 0));
}

QString HCaption::Text(long users, time_t lastChat)
{
    int h = 0, m = 0, s = 0;
    if (lastChat != 0) {
        struct tm local {};
        localtime_r(&lastChat, &local);
        h = local.tm_hour;
        m = local.tm_min;
        s = local.tm_sec;
    }
    return QString::asprintf("Last chat: %.2d:%.2d:%.2d   %ld %s", h, m, s, users,
                             users == 1 ? "user" : "users");
}

void HCaption::SetCaption(long users, time_t lastChat)
{
    m_users = users;
    m_lastChat = lastChat;
    setText(Text(m_users, m_lastChat));
}

void HCaption::SetTime(time_t lastChat) { SetCaption(m_users, lastChat); }

void HCaption::Pulse(long users)
{
    if (users != m_users) SetCaption(users, m_lastChat);
}
