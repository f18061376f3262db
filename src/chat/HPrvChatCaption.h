#pragma once

#include <QLabel>
#include <QString>

#include <ctime>
#include <optional>

class HUserList;

// The status line of a private chat window: the room's topic, the time of the last line and
// the number of members, right-aligned.
class HPrvChatCaption : public QLabel {
    Q_OBJECT
public:
    // members: counted on every pulse.
    explicit HPrvChatCaption(const HUserList* members, QWidget* parent = nullptr);

    // Redraws only when the topic is another one.
    void SetTopic(const QString& topic);
    void SetTime(time_t lastChat);
    void SetCaption(long count, time_t lastChat);
    // Redraws when the member count differs from the one shown (always on the first pulse).
    void Pulse();

    const QString& Topic() const { return m_topic; }
    time_t LastChat() const { return m_lastChat; }

    static QString Text(const QString& topic, long count, time_t lastChat);

private:
    void Redraw();

    const HUserList* m_members;
    QString m_topic = tr("None");
    time_t m_lastChat = 0;
    std::optional<long> m_shownCount;
};
