#include "news/HArticleItem.h"

#include "widgets/Pictures.h"

#include <QCoreApplication>

HArticleItem::HArticleItem(const std::string& subject, const QString& subjectShown,
                           const QString& senderShown, uint32_t time, uint32_t parent,
                           uint16_t index)
    : m_subject(subject), m_parent(parent), m_index(index), m_time(time)
{
    setIcon(kSubjectColumn, Pictures::Icon("BMP:POST"));
    setText(kSubjectColumn, subjectShown);
    setText(kSenderColumn, senderShown);
    setText(kDateColumn, DateText(time_t(time)));
    setData(kSubjectColumn, Qt::AccessibleDescriptionRole,
            QCoreApplication::translate("HArticleList", "Article by %1, %2")
                .arg(senderShown, text(kDateColumn)));
}

QString HArticleItem::DateText(time_t when)
{
    struct tm local {};
    localtime_r(&when, &local);
    return QString::asprintf("%d-%.2d-%.2d %.2d:%.2d", local.tm_year + 1900, local.tm_mon + 1,
                             local.tm_mday, local.tm_hour, local.tm_min);
}

bool HArticleItem::operator<(const QTreeWidgetItem& other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : kSenderColumn;
    const auto* article = dynamic_cast<const HArticleItem*>(&other);
    if (!article) return false;
    if (column == kDateColumn) return m_time > article->m_time;
    if (column == kSubjectColumn || column == kSenderColumn)
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    return false;
}
