#include "chat/HCaption.h"

#include "chat/ChatUtils.h"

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
    return QStringLiteral("Last chat: ") + ChatUtils::ClockText(lastChat) +
           QString::asprintf("   %ld %s", users, users == 1 ? "user" : "users");
}

void HCaption::SetCaption(long users, time_t lastChat)
{
    m_users = users;
    m_lastChat = lastChat;
    setText(m_countsUsers ? Text(m_users, m_lastChat)
                          : QStringLiteral("Last line: ") + ChatUtils::ClockText(m_lastChat));
}

void HCaption::SetCountsUsers(bool counts)
{
    m_countsUsers = counts;
    SetCaption(m_users, m_lastChat);
}

void HCaption::SetTime(time_t lastChat)
{
    SetCaption(m_users, lastChat);
}

void HCaption::Pulse(long users)
{
    if (users != m_users) SetCaption(users, m_lastChat);
}
