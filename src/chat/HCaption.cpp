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
    // No line yet: nothing to say about it.
    const QString count = tr("%n user(s)", "", int(users));
    if (lastChat == 0) return count;
    return tr("Last chat: %1   %2").arg(ChatUtils::ClockText(lastChat), count);
}

void HCaption::SetCaption(long users, time_t lastChat)
{
    m_users = users;
    m_lastChat = lastChat;
    if (m_countsUsers)
        setText(Text(m_users, m_lastChat));
    else
        setText(m_lastChat == 0 ? QString()
                                : tr("Last line: %1").arg(ChatUtils::ClockText(m_lastChat)));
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
