#include "chat/HPrvChatCaption.h"

#include "chat/ChatUtils.h"
#include "widgets/HUserList.h"

HPrvChatCaption::HPrvChatCaption(const HUserList* members, QWidget* parent)
    : QLabel(parent), m_members(members)
{
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Redraw();
}

QString HPrvChatCaption::Text(const QString& topic, long count, time_t lastChat)
{
    return tr("Topic: %1       Last chat: %2   %3")
        .arg(topic, ChatUtils::ClockText(lastChat), tr("%n user(s)", "", int(count)));
}

void HPrvChatCaption::Redraw()
{
    setText(Text(m_topic, m_shownCount.value_or(0), m_lastChat));
}

void HPrvChatCaption::SetTopic(const QString& topic)
{
    if (topic == m_topic) return;
    m_topic = topic;
    Redraw();
}

void HPrvChatCaption::SetTime(time_t lastChat)
{
    m_lastChat = lastChat;
    Redraw();
}

void HPrvChatCaption::SetCaption(long count, time_t lastChat)
{
    m_shownCount = count;
    m_lastChat = lastChat;
    Redraw();
}

void HPrvChatCaption::Pulse()
{
    const long count = m_members ? m_members->CountItems() : 0;
    if (m_shownCount != count) SetCaption(count, m_lastChat);
}
