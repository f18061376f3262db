#pragma once

#include <QTreeWidgetItem>

#include <cstdint>
#include <ctime>
#include <string>

// One article of a category: subject, sender and date.
class HArticleItem : public QTreeWidgetItem {
public:
    enum Column { kSubjectColumn = 0, kSenderColumn = 1, kDateColumn = 2 };

    // subjectShown and senderShown are already converted for display.
    HArticleItem(const std::string& subject, const QString& subjectShown,
                 const QString& senderShown, uint32_t time, uint32_t parent, uint16_t index);

    const std::string& Subject() const { return m_subject; }
    uint32_t ParentId() const { return m_parent; }
    uint16_t Index() const { return m_index; }
    uint32_t Time() const { return m_time; }

    // Date column: the later article first; text columns: without regard to case.
    bool operator<(const QTreeWidgetItem& other) const override;

    // "MM/DD hh:mm:ss YYYY" in local time.
    static QString DateText(time_t when);

private:
    std::string m_subject;
    uint32_t m_parent;
    uint16_t m_index;
    uint32_t m_time;
};
